// Every file of the qpdf test corpus the loader reads: a middle range of pages deleted, a layer
// drawn on every page that is left, and the rest saved, as the remove mode and the watermark do
// it. Nothing may crash or hang; each output of a file qpdf checks clean is clean too, with qpdf's
// page count of the source less the range.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

struct Edited {
  fs::path source;
  fs::path saved;
  bool loaded = false;
  bool sourceClean = false;
  int sourcePages = -1;  // qpdf's
  int treePages = 0;     // the engine's, before the deletion
  int deleted = 0;
  bool savedOk = false;
  std::string check;  // qpdf --check of the output when it warned or failed
  int savedPages = -2;
};

bool QpdfClean(const fs::path& file, std::string* output = nullptr) {
  const auto check = testenv::RunCommand({"qpdf", "--check", file.string()});
  if (output != nullptr) *output = check.output;
  return check.exitCode == 0 && check.output.find("WARNING") == std::string::npos;
}

// The pages qpdf finds walking the tree (a /Count that lies is not taken at its word).
int Pages(const fs::path& file) {
  try {
    return static_cast<int>(pdforacle::QpdfObjectView(file, {"pages"}).PageObjects().size());
  } catch (const std::exception&) {
    return -1;
  }
}

void Edit(Edited& e) {
  TPDFDocument doc;
  e.loaded = doc.LoadFromFile(e.source.u16string(), u"") == TVRXLoadResult::lrOkay;
  if (!e.loaded) return;
  TPDFPageTree& tree = doc.PageTree();
  e.treePages = tree.PageCount();
  e.deleted = doc.DeletePages(e.treePages / 3 + 1, e.treePages / 3);
  for (int p = 1; p <= tree.PageCount(); ++p) {
    tree.SetPage(p);
    if (!tree.CanDraw()) continue;
    tree.Painter().SetFillColor(1, 0, 0);
    tree.Painter().Rectangle(10, tree.PageHeight() - 10, 20, 20, true, false);
  }
  e.savedOk = doc.SaveToFile(e.saved.u16string());
  if (!e.savedOk) return;
  e.sourceClean = QpdfClean(e.source);
  if (!e.sourceClean) return;
  std::string output;
  if (!QpdfClean(e.saved, &output)) e.check = output.substr(0, 400);
  e.sourcePages = Pages(e.source);
  e.savedPages = Pages(e.saved);
}

TEST(PageDeleteCorpusTest, MiddleRangeDeletedAndEveryPageDrawnOnSavesClean) {
  REQUIRE_CORPUS();
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  std::vector<Edited> results;
  for (const auto& entry : fs::recursive_directory_iterator(testenv::CorpusDir() / "qpdf-qtest"))
    if (entry.is_regular_file() && entry.path().extension() == ".pdf")
      results.emplace_back().source = entry.path();
  ASSERT_FALSE(results.empty());
  std::sort(results.begin(), results.end(), [](const auto& a, const auto& b) { return a.source < b.source; });
  for (size_t i = 0; i < results.size(); ++i) results[i].saved = dir / (std::to_string(i) + ".pdf");

  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (size_t i = next++; i < results.size(); i = next++) Edit(results[i]);
    });
  for (auto& worker : workers) worker.join();

  size_t edited = 0;
  for (const Edited& e : results) {
    if (!e.loaded) continue;
    const std::string name = e.source.filename().string();
    EXPECT_EQ(e.deleted, e.treePages / 3) << name;
    EXPECT_TRUE(e.savedOk) << name;
    if (!e.sourceClean) continue;
    ++edited;
    EXPECT_TRUE(e.check.empty()) << name << ": " << e.check;
    EXPECT_EQ(e.savedPages, e.sourcePages - e.deleted) << name;
  }
  EXPECT_GT(edited, 100u);
}

}  // namespace
}  // namespace zenta
