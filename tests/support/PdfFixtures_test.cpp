// The test file factory keeps its promises: labelled pages from every producer, inheritance the
// pages really depend on, hybrid files that need their /XRefStm, damage that needs repair.
#include "tests/support/PdfFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfJson.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace pdffixture;
using namespace pdforacle;
namespace fs = std::filesystem;
using qpdfjson::Json;

// Checks the page count by qpdf, then pdftotext's text of each page: page k must contain "<label>
// p<k>", e.g. label J03 with k = 2 needs "J03 p2". The ASSERTs return from this helper only, so
// the calling test keeps running after a failed count.
void ExpectLabelledPages(const fs::path& file, const std::string& label, int pages, const std::string& what) {
  ASSERT_EQ(PageCount(file), pages) << what;
  const auto texts = PageTexts(file);
  ASSERT_EQ(texts.size(), static_cast<size_t>(pages)) << what;
  for (int k = 1; k <= pages; ++k)
    EXPECT_NE(texts[k - 1].find(label + " p" + std::to_string(k)), std::string::npos)
        << what << " page " << k << ": " << texts[k - 1];
}

// All twenty files must pass QpdfCheck and show their labels on the stated number of pages, and no
// two may share a label.
TEST(PdfFixtures, ProducerSetHoldsTwentyCleanLabelledFiles) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  const auto files = MakeProducerSet(dir.Path());
  ASSERT_EQ(files.size(), 20u);
  std::set<std::string> labels;
  for (const auto& file : files) {
    labels.insert(file.label);
    const auto check = QpdfCheck(file.file);
    EXPECT_TRUE(check.ok) << file.producer << ": " << check.output;
    ExpectLabelledPages(file.file, file.label, file.pages, file.producer);
  }
  EXPECT_EQ(labels.size(), files.size());
}

// The page-tree object that gives a page an attribute: the page itself or the nearest node up
// its /Parent chain that has the key; "" when none has it.
std::string Holder(const Json& objects, std::string at, const std::string& key, const Json** value) {
  // The depth bound stops the walk on a /Parent chain that loops. Each step looks the object up by
  // its reference text, because qpdf's JSON keys objects as "obj:" plus the reference, e.g.
  // "obj:12 0 R".
  for (int depth = 0; depth < 64; ++depth) {
    const Json* object = objects.Find("obj:" + at);
    const Json* dictionary = object != nullptr ? object->Find("value") : nullptr;
    if (dictionary == nullptr) return "";
    if ((*value = dictionary->Find(key)) != nullptr) return at;
    const Json* parent = dictionary->Find("/Parent");
    if (parent == nullptr) return "";
    at = parent->text;
  }
  return "";
}

// Uses nine pages in a deep tree. Each of the four inheritable keys must come from an ancestor
// node rather than the page itself, and from at least two distinct nodes across the pages. The
// pages must also show at least three distinct rotations.
TEST(PdfFixtures, DeepTreePagesInheritEverythingFromDifferentNodes) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  const fs::path file = dir / "deep.pdf";
  WritePdf({.name = "Deep", .pages = 9, .deepTree = true}, file);
  const Json objects = qpdfjson::QpdfObjects(file);
  const auto result = testenv::RunCommand({"qpdf", "--json=2", "--json-key=pages", file.string()});
  const Json pages = qpdfjson::JsonReader(result.output).Read();
  const auto geometry = PageGeometries(file);
  ASSERT_EQ(geometry.size(), 9u);
  const std::string keys[] = {"/MediaBox", "/CropBox", "/Rotate", "/Resources"};
  std::set<std::string> holders[4];
  std::set<int> rotations;
  for (size_t k = 0; k < geometry.size(); ++k) {
    // qpdf lists pages in document order, so item k is the object of the page that pdfinfo reports
    // as k + 1.
    const std::string page = pages.Find("pages")->items[k].Find("object")->text;
    for (int i = 0; i < 4; ++i) {
      const Json* value = nullptr;
      const std::string holder = Holder(objects, page, keys[i], &value);
      ASSERT_FALSE(holder.empty()) << "page " << k + 1 << " has no " << keys[i];
      EXPECT_NE(holder, page) << "page " << k + 1 << " has its own " << keys[i];
      holders[i].insert(holder);
      // What pdfinfo reports is what the nodes hold.
      if (keys[i] == "/Rotate") {
        EXPECT_EQ(std::to_string(geometry[k].rotate), value->text) << "page " << k + 1;
      } else if (keys[i] == "/MediaBox") {
        // pdfinfo's top edge, truncated to an integer, must read the same as the fourth MediaBox
        // number, e.g. 792 against "792".
        EXPECT_EQ(std::to_string(static_cast<int>(geometry[k].mediaBox.top)), value->items[3].text)
            << "page " << k + 1;
      }
    }
    rotations.insert(geometry[k].rotate);
  }
  for (int i = 0; i < 4; ++i)
    EXPECT_GE(holders[i].size(), 2u) << keys[i] << " comes from one node for every page";
  EXPECT_GE(rotations.size(), 3u);
}

TEST(PdfFixtures, HybridFileNeedsItsCrossReferenceStream) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  WritePdf({.name = "H", .pages = 4, .deepTree = true, .outlines = 2}, dir / "source.pdf");
  MakeVariant(dir / "source.pdf", Variant::Hybrid, dir / "hybrid.pdf");
  EXPECT_TRUE(QpdfCheck(dir / "hybrid.pdf").ok) << QpdfCheck(dir / "hybrid.pdf").output;
  ExpectLabelledPages(dir / "hybrid.pdf", "H", 4, "hybrid");
  // A reader that ignores /XRefStm finds no page at all.
  std::string bytes = testenv::ReadFile(dir / "hybrid.pdf");
  const size_t at = bytes.rfind("/XRefStm");
  ASSERT_NE(at, std::string::npos);
  // The replacement has the same eight bytes, so every offset in the file stays valid and only the
  // /XRefStm key is lost.
  bytes.replace(at, 8, "/XRefOff");
  testenv::WriteFile(dir / "blind.pdf", bytes);
  EXPECT_EQ(PageCount(dir / "blind.pdf"), 0);
}

TEST(PdfFixtures, DamagedCopiesNeedRepairOrRefusal) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  WritePdf({.name = "R", .pages = 3, .outlines = 1}, dir / "source.pdf");
  // Repair makes qpdf exit 3 with warnings, so warnings are allowed. The output must say the table
  // was reconstructed, and page 3 must render exactly as in the source.
  for (const auto variant : {Variant::DamagedNoXref, Variant::DamagedShifted}) {
    const fs::path file = dir / (VariantName(variant) + ".pdf");
    MakeVariant(dir / "source.pdf", variant, file);
    const auto check = QpdfCheck(file, true);
    EXPECT_TRUE(check.ok) << VariantName(variant) << ": " << check.output;
    EXPECT_NE(check.output.find("reconstruct"), std::string::npos)
        << VariantName(variant) << ": " << check.output;
    ExpectLabelledPages(file, "R", 3, VariantName(variant));
    EXPECT_TRUE(SamePage(dir / "source.pdf", 3, file, 3));
  }
  MakeVariant(dir / "source.pdf", Variant::Truncated, dir / "truncated.pdf");
  // A cut file must fail the check even when warnings are allowed.
  EXPECT_FALSE(QpdfCheck(dir / "truncated.pdf", true).ok);
}

TEST(PdfFixtures, BenchmarkFileHasEveryLabel) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  // Writes two hundred pages under the default name, labelled "Big p1" to "Big p200".
  LabelledPages(dir / "big.pdf", 200);
  EXPECT_TRUE(QpdfCheck(dir / "big.pdf").ok);
  ExpectLabelledPages(dir / "big.pdf", "Big", 200, "labelled pages");
}

}  // namespace
