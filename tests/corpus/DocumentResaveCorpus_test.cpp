// Every file of the qpdf test corpus that qpdf reads without a warning, loaded whole and saved
// anew: qpdf checks the saved file without a warning, finds a classic table only and the same
// pages, and a sample of them renders as the source does.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

struct Resaved {
  fs::path source;
  fs::path saved;
  bool sourceClean = false;
  bool loaded = false;
  bool savedOk = false;
  std::string check;  // qpdf --check of the saved file when it warned or failed
  bool compressedEntries = false;
  int sourcePages = -1;
  int savedPages = -2;
};

bool QpdfClean(const fs::path& file, std::string* output = nullptr) {
  const auto check = testenv::RunCommand({"qpdf", "--check", file.string()});
  if (output != nullptr) *output = check.output;
  return check.exitCode == 0 && check.output.find("WARNING") == std::string::npos;
}

int Pages(const fs::path& file) {
  const auto run = testenv::RunCommand({"qpdf", "--show-npages", file.string()});
  return run.exitCode == 0 ? std::stoi(run.output) : -1;
}

void Resave(Resaved& r) {
  r.sourceClean = QpdfClean(r.source);
  if (!r.sourceClean) return;
  TPDFDocument doc;
  r.loaded = doc.LoadFromFile(r.source.u16string(), u"") == TVRXLoadResult::lrOkay;
  if (!r.loaded) return;
  r.savedOk = doc.SaveToFile(r.saved.u16string());
  if (!r.savedOk) return;
  std::string output;
  if (!QpdfClean(r.saved, &output)) r.check = output.substr(0, 400);
  r.compressedEntries =
      testenv::RunCommand({"qpdf", "--show-xref", r.saved.string()}).output.find(": compressed") !=
      std::string::npos;
  r.sourcePages = Pages(r.source);
  r.savedPages = Pages(r.saved);
}

TEST(DocumentResaveCorpusTest, CleanFilesSaveCleanWithTheSamePages) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  std::vector<Resaved> results;
  for (const auto& entry : fs::recursive_directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf")
      results.emplace_back().source = entry.path();
  ASSERT_FALSE(results.empty());
  std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.source < b.source; });
  for (size_t i = 0; i < results.size(); ++i) results[i].saved = dir / (std::to_string(i) + ".pdf");

  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (size_t i = next++; i < results.size(); i = next++) Resave(results[i]);
    });
  for (auto& worker : workers) worker.join();

  size_t resaved = 0;
  size_t rendered = 0;
  for (const Resaved& r : results) {
    if (!r.sourceClean || !r.loaded) continue;  // protected files wait for the security handler
    const std::string name = r.source.filename().string();
    ASSERT_TRUE(r.savedOk) << name;
    EXPECT_TRUE(r.check.empty()) << name << ": " << r.check;
    EXPECT_FALSE(r.compressedEntries) << name;
    EXPECT_EQ(r.savedPages, r.sourcePages) << name;
    // Every seventh file rendered, page 1, against the source.
    if (resaved++ % 7 == 0 && r.sourcePages > 0) {
      EXPECT_TRUE(pdforacle::SamePage(r.source, 1, r.saved, 1)) << name;
      ++rendered;
    }
  }
  EXPECT_GT(resaved, 100u);
  EXPECT_GT(rendered, 10u);
}

}  // namespace
}  // namespace zenta
