// The cross-reference reader and the repair scan over the real-world corpus: every file is read
// without a crash, and where qpdf reads a file without a warning, the reader's entries agree
// with qpdf's.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/xref/TVRXRawAnalyser.h"
#include "tests/xref/XRefTestSupport.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Files whose classic entries carry extra text after the kind letter: qpdf reads them line by
// line, while the reader takes entries at fixed widths (as the table format defines them).
const std::set<std::string> kFixedWidthMisfits = {"bad-xref.pdf"};

TEST(XRefCorpus, EveryFileIsReadAndRepaired) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  const std::vector<fs::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  int compared = 0;
  std::vector<std::string> disagreeing;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = testenv::ReadFile(file);
    const xreftest::Recording rec = xreftest::Read(bytes);
    for (const xreftest::Item& item : rec.items) ASSERT_GE(item.O, 0);

    TMemoryStream stream(bytes);
    TVRXRawAnalyser analyser;
    analyser.LoadFromStream(stream);
    for (int32_t i = 0; i < analyser.ObjectCount(); ++i) {
      ASSERT_GE(analyser.GetObjNum(i), 0);
      ASSERT_LT(analyser.GetLocation(i), static_cast<int64_t>(bytes.size()));
      if (i > 0) {
        ASSERT_GT(analyser.GetLocation(i), analyser.GetLocation(i - 1));
      }
    }

    bool clean = false;
    const std::map<int32_t, std::string> qpdf = xreftest::QpdfView(file, clean);
    if (!clean || kFixedWidthMisfits.count(file.filename().string()) != 0) continue;
    EXPECT_TRUE(rec.ok);
    ++compared;
    if (xreftest::InUseView(rec.items) != qpdf) disagreeing.push_back(file.filename().string());
  }
  EXPECT_TRUE(disagreeing.empty()) << ::testing::PrintToString(disagreeing);
  EXPECT_GT(compared, 0);
}

}  // namespace
}  // namespace zenta
