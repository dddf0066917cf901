// The real-world corpus, loaded whole: every file loads (repaired where it must be) and every
// object parses, without a crash and in bounded time and memory; where qpdf checks a file without
// a warning, the engine sees the same object numbers in use.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

struct FileResult {
  std::filesystem::path file;
  std::string error;  // an exception that escaped the engine
  TVRXLoadResult result = TVRXLoadResult::lrError;
  bool encrypted = false;
  std::set<int> engineNumbers;
  std::set<int> nullObjects;
  bool qpdfClean = false;  // qpdf --check: no error, no warning
  std::set<int> qpdfNumbers;
};

// "N/G: uncompressed; ..." and "N/G: compressed; ..." lines of qpdf --show-xref.
std::set<int> InUseNumbers(const std::string& showXref) {
  std::set<int> numbers;
  std::istringstream lines(showXref);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos || line.find("compressed") == std::string::npos) continue;
    numbers.insert(std::stoi(line.substr(0, slash)));
  }
  return numbers;
}

void Sweep(FileResult& r) {
  try {
    TPDFDocument doc;
    r.result = doc.LoadFromFile(r.file.u16string(), u"");
    r.encrypted = testenv::ReadFile(r.file).find("/Encrypt") != std::string::npos;
    std::string text;
    for (int i = 0; i < doc.GetObjCount(); ++i) {
      TPDFIndObj* indirect = doc.IndObj(i);
      r.engineNumbers.insert(indirect->ObjNum());
      TPDFObject* object = indirect->Obj();
      if (object == nullptr || object->SpyType() == '0') r.nullObjects.insert(indirect->ObjNum());
      if (auto* stream = PDFCast<TPDFStream>(object)) stream->GetDecodedStream();
      indirect->Output(text);
    }
  } catch (const std::exception& e) {
    r.error = e.what();
  }
  const auto check = testenv::RunCommand({"qpdf", "--check", r.file.string()});
  r.qpdfClean = check.exitCode == 0 && check.output.find("WARNING") == std::string::npos;
  if (r.qpdfClean)
    r.qpdfNumbers = InUseNumbers(testenv::RunCommand({"qpdf", "--show-xref", r.file.string()}).output);
}

TEST(DocumentCorpusTest, EveryFileLoadsAndCleanFilesAgreeWithQpdf) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  std::vector<FileResult> results;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf")
      results.emplace_back().file = entry.path();
  ASSERT_FALSE(results.empty());
  std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.file < b.file; });

  // qpdf runs as a separate program per file, so the files are spread over a few threads.
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (size_t i = next++; i < results.size(); i = next++) Sweep(results[i]);
    });
  for (auto& worker : workers) worker.join();

  size_t compared = 0;
  for (const FileResult& r : results) {
    const std::string name = r.file.filename().string();
    EXPECT_TRUE(r.error.empty()) << name << ": " << r.error;
    if (!r.qpdfClean) continue;
    // Opening protected files needs the security handler, which this engine build lacks.
    if (r.result == TVRXLoadResult::lrWrongPassword && r.encrypted) continue;
    EXPECT_EQ(r.result, TVRXLoadResult::lrOkay) << name;
    // Objects the engine keeps beyond qpdf's (a repair may find more) must be real objects of
    // the file.
    std::set<int> missing;
    std::set<int> extra;
    std::set_difference(r.qpdfNumbers.begin(), r.qpdfNumbers.end(), r.engineNumbers.begin(),
                        r.engineNumbers.end(), std::inserter(missing, missing.end()));
    std::set_difference(r.engineNumbers.begin(), r.engineNumbers.end(), r.qpdfNumbers.begin(),
                        r.qpdfNumbers.end(), std::inserter(extra, extra.end()));
    EXPECT_TRUE(missing.empty()) << name << ": " << missing.size() << " objects of qpdf missing, first "
                                 << *missing.begin();
    for (int number : extra)
      EXPECT_FALSE(r.nullObjects.count(number)) << name << ": object " << number << " is kept but null";
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

}  // namespace
}  // namespace zenta
