// Every file of the qpdf test corpus merged behind a blank page and saved, then its TrueType fonts
// turned into standard fonts and saved again: files qpdf reads without a warning give files qpdf
// reads without a warning, the merged one with one page more than the tree held and the source's
// first page drawn as before; every other file the loader reads goes through the same steps
// without a crash.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

struct Merged {
  fs::path source;
  fs::path saved;
  fs::path replaced;
  bool sourceClean = false;
  bool loaded = false;
  bool merged = false;
  bool savedOk = false;
  std::string check;  // qpdf --check of the saved file when it warned or failed
  std::string replacedCheck;
  int sourcePages = -1;
  int walkedPages = -1;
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

void Merge(Merged& m) {
  m.sourceClean = QpdfClean(m.source);
  TPDFDocument next;
  m.loaded = next.LoadFromFile(m.source.u16string(), u"") == TVRXLoadResult::lrOkay;
  if (!m.loaded) return;
  m.walkedPages = next.PageTree().PageCount();
  TPDFDocument doc;
  doc.CreateBlank();
  m.merged = doc.Merge(next);
  if (!m.sourceClean) {
    doc.SaveToString();
    doc.ReplaceFonts();
    doc.SaveToString();
    return;
  }
  m.savedOk = doc.SaveToFile(m.saved.u16string());
  if (!m.savedOk) return;
  std::string output;
  if (!QpdfClean(m.saved, &output)) m.check = output.substr(0, 400);
  m.sourcePages = Pages(m.source);
  m.savedPages = Pages(m.saved);
  doc.ReplaceFonts();
  if (!doc.SaveToFile(m.replaced.u16string()) || !QpdfClean(m.replaced, &output))
    m.replacedCheck = output.substr(0, 400);
}

TEST(MergeCorpusTest, EveryReadableFileMergesBehindABlankPage) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  std::vector<Merged> results;
  for (const auto& entry : fs::recursive_directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf")
      results.emplace_back().source = entry.path();
  ASSERT_FALSE(results.empty());
  std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.source < b.source; });
  for (size_t i = 0; i < results.size(); ++i) {
    results[i].saved = dir / (std::to_string(i) + ".pdf");
    results[i].replaced = dir / (std::to_string(i) + "-fonts.pdf");
  }

  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (size_t i = next++; i < results.size(); i = next++) Merge(results[i]);
    });
  for (auto& worker : workers) worker.join();

  size_t merged = 0;
  size_t rendered = 0;
  for (const Merged& m : results) {
    if (!m.sourceClean || !m.loaded) continue;  // protected files wait for the security handler
    const std::string name = m.source.filename().string();
    ASSERT_TRUE(m.merged) << name;
    ASSERT_TRUE(m.savedOk) << name;
    EXPECT_TRUE(m.check.empty()) << name << ": " << m.check;
    EXPECT_TRUE(m.replacedCheck.empty()) << name << ": " << m.replacedCheck;
    // The tree's walk may count a page qpdf does not (a placeholder for a broken kid).
    EXPECT_EQ(m.savedPages, m.walkedPages + 1) << name;
    // Every seventh file rendered: its first page, now the second.
    if (merged++ % 7 == 0 && m.sourcePages > 0 && m.walkedPages == m.sourcePages) {
      EXPECT_TRUE(pdforacle::SamePage(m.source, 1, m.saved, 2)) << name;
      ++rendered;
    }
  }
  EXPECT_GT(merged, 100u);
  EXPECT_GT(rendered, 10u);
}

}  // namespace
}  // namespace zenta
