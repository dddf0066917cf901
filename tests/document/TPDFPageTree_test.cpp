// The page tree on small hand-made files: the walk that indexes pages (and mends what it meets),
// selection with its engine layer, sizes and inherited attributes, resource registration.
#include "engine/document/TPDFPageTree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/document/ContentNesting.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"

namespace zenta {
namespace {

using doctest::ClassicPdf;
using doctest::Obj;
using doctest::Plain;

// A page that names itself with /Tag (tag) and inherits the rest.
std::string PageBody(int parent, const std::string& tag, const std::string& extra = "") {
  return "<< /Type /Page /Parent " + std::to_string(parent) + " 0 R /Tag (" + tag + ") " + extra + " >>";
}

void Load(TPDFDocument& doc, const std::vector<doctest::Entry>& entries) {
  ASSERT_EQ(doc.LoadFromString(ClassicPdf(entries, "/Root 1 0 R"), u""), TVRXLoadResult::lrOkay);
}

std::vector<std::string> Tags(TPDFPageTree& tree) {
  std::vector<std::string> tags;
  for (int p = 1; p <= tree.PageCount(); ++p) tags.push_back(tree.GetPage(p)->StringValue("Tag"));
  return tags;
}

struct TreeCase {
  const char* name;
  std::vector<doctest::Entry> entries;
  std::vector<std::string> tags;  // pages in order; "" for a placeholder page
};

std::vector<TreeCase> TreeCases() {
  const auto catalog = Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>"));
  return {
      {"mixed kids",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>")),
        Plain(3, Obj(3, PageBody(2, "a"))),
        Plain(4, Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [6 0 R 7 0 R] /Count 2 >>")),
        Plain(5, Obj(5, PageBody(2, "d"))), Plain(6, Obj(6, PageBody(4, "b"))),
        Plain(7, Obj(7, PageBody(4, "c")))},
       {"a", "b", "c", "d"}},
      {"kids cycle and huge count",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2147483647 >>")),
        Plain(3, Obj(3, PageBody(2, "a"))),
        Plain(4, Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R 4 0 R] /Count -5 >>")),
        Plain(5, Obj(5, PageBody(4, "b")))},
       {"a", "b"}},
      {"missing and wrong counts, parent cycle",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Parent 4 0 R /Kids [4 0 R 3 0 R] >>")),
        Plain(3, Obj(3, PageBody(3, "c"))),
        Plain(4, Obj(4, "<< /Type /Pages /Parent 4 0 R /Kids [5 0 R 6 0 R] /Count 1 >>")),
        Plain(5, Obj(5, PageBody(2, "a"))), Plain(6, Obj(6, PageBody(5, "b")))},
       {"a", "b", "c"}},
      {"missing kid keeps its place",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 9 0 R 4 0 R] /Count 3 >>")),
        Plain(3, Obj(3, PageBody(2, "a"))), Plain(4, Obj(4, PageBody(2, "b")))},
       {"a", "", "b"}},
      {"page listed twice counts twice",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 1 >>")),
        Plain(3, Obj(3, PageBody(2, "a")))},
       {"a", "a"}},
  };
}

TEST(PageTreeWalk, IndexesPagesInOrderAndMendsTheTree) {
  for (const TreeCase& c : TreeCases()) {
    SCOPED_TRACE(c.name);
    TPDFDocument doc;
    Load(doc, c.entries);
    TPDFPageTree& tree = doc.PageTree();
    EXPECT_EQ(Tags(tree), c.tags);
    // Every node counts what it holds, and every page names the node holding it.
    EXPECT_EQ(tree.PagesDict()->IntValue("Count", -1), static_cast<int>(c.tags.size()));
    for (int p = 1; p <= tree.PageCount(); ++p) {
      const auto& slot = *tree.Slot(p);
      const auto* parent = PDFCast<TPDFIndRef>(slot.Page->FindValueByKeyName("Parent", false));
      ASSERT_NE(parent, nullptr);
      EXPECT_EQ(parent->ObjNum, slot.Parent->IndObjNum());
      EXPECT_EQ(tree.FindPage(slot.Kid), tree.FindPage(tree.GetPageRef(p)));
      // A page object listed again is known by the first page that shows it.
      int first = 1;
      while (tree.GetPage(first) != slot.Page) ++first;
      EXPECT_EQ(tree.FirstListing(p), first) << p;
    }
    EXPECT_EQ(tree.FirstListing(0), 0);
    EXPECT_EQ(tree.FirstListing(tree.PageCount() + 1), 0);
    // Walking the mended tree again finds the same pages.
    tree.ForgetPages();
    EXPECT_EQ(Tags(tree), c.tags);
  }
}

TEST(PageTreeWalk, DeepChainIsWalkedWithoutRecursion) {
  std::vector<doctest::Entry> entries{Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>"))};
  const int depth = 5000;
  for (int node = 2; node < 2 + depth; ++node)
    entries.push_back(
        Plain(node, Obj(node, "<< /Type /Pages /Kids [" + std::to_string(node + 1) +
                                  " 0 R] /Count 1 /Parent " + std::to_string(node - 1) + " 0 R >>")));
  entries.push_back(Plain(2 + depth, Obj(2 + depth, PageBody(1 + depth, "deep"))));
  entries[1].text = Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 300 400] /Rotate 90 >>");
  TPDFDocument doc;
  Load(doc, entries);
  TPDFPageTree& tree = doc.PageTree();
  ASSERT_EQ(tree.PageCount(), 1);
  EXPECT_EQ(tree.GetPage(1)->StringValue("Tag"), "deep");
  // What the root holds, the page shows.
  double box[4] = {};
  ASSERT_TRUE(tree.PageBox(1, "MediaBox", box));
  EXPECT_EQ(box[2], 300);
  EXPECT_EQ(box[3], 400);
  EXPECT_EQ(tree.PageRotation(1), 90);
}

// A page listed under two nodes shows, in each place, what the nodes above that place hold, as
// readers walking the tree show it; the /Parent it names decides nothing.
TEST(PageTreeWalk, APageListedTwiceInheritsInEachPlaceFromItsOwnNodes) {
  TPDFDocument doc;
  Load(doc, {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
             Plain(2, Obj(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 /Rotate 180 >>")),
             Plain(4, Obj(4,
                          "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 /Rotate 90 "
                          "/MediaBox [0 0 100 50] >>")),
             Plain(5, Obj(5, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>")),
             Plain(3, Obj(3, PageBody(4, "a")))});
  TPDFPageTree& tree = doc.PageTree();
  ASSERT_EQ(Tags(tree), (std::vector<std::string>{"a", "a"}));
  EXPECT_EQ(tree.PageRotation(1), 90);
  EXPECT_EQ(tree.PageRotation(2), 180);
  double box[4] = {};
  EXPECT_TRUE(tree.PageBox(1, "MediaBox", box));
  EXPECT_FALSE(tree.PageBox(2, "MediaBox", box));
}

// A name registered for a page reaches the resources it inherits at every place the tree lists
// it: drawn once, its content shows in each.
TEST(PageTreeWalk, ANameRegisteredForAPageListedTwiceReachesBothPlaces) {
  TPDFDocument doc;
  Load(doc, {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
             Plain(2, Obj(2, "<< /Type /Pages /Kids [4 0 R 5 0 R] /Count 2 >>")),
             Plain(4, Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 /Resources << >> >>")),
             Plain(5, Obj(5, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 /Resources 6 0 R >>")),
             Plain(6, Obj(6, "<< /Font << >> >>")), Plain(3, Obj(3, PageBody(4, "a", "/Resources null")))});
  TPDFPageTree& tree = doc.PageTree();
  ASSERT_EQ(Tags(tree), (std::vector<std::string>{"a", "a"}));
  tree.SetPage(2);
  TPDFIndRef* font = doc.NewEmptyDictRef();
  tree.UseResource("Font", "W1", font);
  EXPECT_LT(tree.GetPage(1)->FindIndexByKeyName("Resources"), 0);
  for (int page = 1; page <= 2; ++page) {
    auto* resources = PDFCast<TPDFDictionary>(tree.InheritedValue(page, "Resources"));
    ASSERT_NE(resources, nullptr) << page;
    auto* fonts = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("Font", true));
    ASSERT_NE(fonts, nullptr) << page;
    EXPECT_EQ(PDFCast<TPDFIndRef>(fonts->FindValueByKeyName("W1", false))->ObjNum, font->ObjNum) << page;
  }
}

class SelectedPage : public ::testing::Test {
 protected:
  void LoadPage(const std::string& pageExtra, const std::vector<doctest::Entry>& more = {},
                const std::string& nodeExtra = "") {
    std::vector<doctest::Entry> entries{
        Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
        Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 " + nodeExtra + " >>")),
        Plain(3, Obj(3, PageBody(2, "a", pageExtra)))};
    entries.insert(entries.end(), more.begin(), more.end());
    Load(doc, entries);
    tree = &doc.PageTree();
  }
  std::vector<std::string> ContentsData() {
    std::vector<std::string> data;
    auto* contents = PDFCast<TPDFArray>(tree->ThisPage()->FindValueByKeyName("Contents", true));
    for (TPDFObject* item : contents->Items())
      data.push_back(PDFCast<TPDFStream>(PDFCast<TPDFIndRef>(item)->Obj())->GetDecodedStream());
    return data;
  }
  TPDFDocument doc;
  TPDFPageTree* tree = nullptr;
};

TEST_F(SelectedPage, OneStreamGetsASaveStreamAndALayerThatRestoresTheInitialState) {
  LoadPage("/Contents 4 0 R",
           {Plain(4, Obj(4, "<< /Length 25 >>\nstream\nq q 2 0 0 2 0 0 cm (q) Tj\nendstream"))});
  tree->SetPage(1);
  ASSERT_TRUE(tree->CanDraw());
  // Selecting alone leaves the page as it is.
  EXPECT_EQ(tree->ThisPage()->FindValueByKeyName("Contents", false)->Output(), "4 0 R");
  // Asking for the layers readies them: "q", the page's stream (two levels left open), the layer;
  // three restores bring the state back.
  EXPECT_EQ(tree->LayerCount(), 3);
  EXPECT_EQ(ContentsData(), (std::vector<std::string>{"q\n", "q q 2 0 0 2 0 0 cm (q) Tj", "Q\nQ\nQ\n"}));
  tree->Painter().Rectangle(10, 20, 30, 40, true, false);
  EXPECT_EQ(ContentsData().back().rfind("Q\nQ\nQ\n", 0), 0u);
  EXPECT_NE(ContentsData().back().find(" re"), std::string::npos);
  // A second selection reuses the engine layer.
  tree->SetPage(1);
  EXPECT_EQ(tree->LayerCount(), 3);
}

TEST_F(SelectedPage, EngineLayerIsReusedUntilItGrowsTooLarge) {
  for (const size_t bytes : {size_t{100}, size_t{600000}}) {
    SCOPED_TRACE(bytes);
    const std::string data(bytes, ' ');
    LoadPage("/Contents [4 0 R]", {Plain(4, Obj(4, "<< /LC /aLVM /Length " + std::to_string(bytes) +
                                                       " >>\nstream\n" + data + "\nendstream"))});
    tree->SetPage(1);
    EXPECT_EQ(tree->LayerCount(), bytes < TPDFPageTree::kMaxLayerBytes ? 1 : 3);
  }
}

TEST_F(SelectedPage, OutOfRangeSelectionKeepsThePage) {
  LoadPage("");
  tree->SetPage(1);
  for (int page : {0, 2, -7}) {
    tree->SetPage(page);
    EXPECT_EQ(tree->Page(), 1);
    EXPECT_TRUE(tree->CanDraw());
  }
  // Without /Contents, one empty engine layer once something is drawn.
  EXPECT_EQ(tree->ThisPage()->FindValueByKeyName("Contents", false), nullptr);
  tree->Painter().Rectangle(1, 2, 3, 4, true, false);
  ASSERT_EQ(ContentsData().size(), 1u);
  EXPECT_NE(ContentsData()[0].find(" re"), std::string::npos) << ContentsData()[0];
}

TEST_F(SelectedPage, SizesComeFromTheNearestMediaBox) {
  struct SizeCase {
    const char* page;
    const char* node;
    double width, height;
  } cases[] = {
      {"/MediaBox [612 792 0 0]", "", 612, 792},
      {"", "/MediaBox [0 0 595 842]", 595, 842},
      {"/MediaBox [10 20 110 220]", "/MediaBox [0 0 595 842]", 100, 200},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.page);
    LoadPage(c.page, {}, c.node);
    tree->SetPage(1);
    EXPECT_EQ(tree->PageWidth(), c.width);
    EXPECT_EQ(tree->PageHeight(), c.height);
  }
  // Nothing anywhere: the default size, which the page then holds.
  LoadPage("");
  tree->SetPage(1);
  EXPECT_EQ(tree->PageWidth(), 612);
  EXPECT_EQ(tree->ThisPage()->StringValue("MediaBox"), "[ 0 0 612 792 ]");
}

TEST_F(SelectedPage, ResourcesAreRegisteredWhereThePageInheritsThem) {
  // The page takes /Resources from its grandparent: a null of its own, or a reference to an
  // object the file does not hold, is no value.
  for (const char* own : {"", "/Resources null", "/Resources 99 0 R"}) {
    SCOPED_TRACE(own);
    std::vector<doctest::Entry> entries{
        Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>")),
        Plain(2, Obj(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 /Resources << /Font << /F1 9 0 R >> >> >>")),
        Plain(4, Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 1 >>")),
        Plain(3, Obj(3, PageBody(4, "a", own))), Plain(9, Obj(9, "<< /Type /Font >>"))};
    Load(doc, entries);
    tree = &doc.PageTree();
    tree->SetPage(1);
    TPDFDictionary* resources = tree->GetResources();
    auto* root = PDFCast<TPDFDictionary>(doc.FindObj(2)->Obj());
    ASSERT_EQ(resources, root->FindValueByKeyName("Resources", true));
    // A value of the page's own that names nothing goes, so that every reader inherits as well.
    EXPECT_LT(tree->ThisPage()->FindIndexByKeyName("Resources"), 0);
    TPDFIndRef* gs = doc.NewEmptyDictRef();
    tree->UseGS("GS1", gs);
    TPDFIndRef* other = doc.NewEmptyDictRef();
    tree->UseResource("Font", "F1", other);  // another object under a name in use replaces it
    tree->UseResource("Font", "F1", other);  // the same one again adds nothing
    const auto* states = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("ExtGState", true));
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(PDFCast<TPDFIndRef>(states->FindValueByKeyName("GS1", false))->ObjNum, gs->ObjNum);
    const auto* fonts = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("Font", true));
    ASSERT_EQ(fonts->Count(), 1);
    EXPECT_EQ(PDFCast<TPDFIndRef>(fonts->FindValueByKeyName("F1", false))->ObjNum, other->ObjNum);
  }
}

// Copies of what a page inherits take the place of nulls and references to nothing of its own;
// a value of its own stays.
TEST_F(SelectedPage, InheritedAttributesAreCopiedOverValuesThatNameNothing) {
  LoadPage("/Resources null /MediaBox 99 0 R /Rotate null /CropBox [0 0 50 60]",
           {Plain(9, Obj(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"))},
           "/Resources << /Font << /F1 9 0 R >> >> /MediaBox [0 0 200 300] /Rotate 90 /CropBox [0 0 1 1]");
  tree->SetPage(1);
  tree->CloneResources(false);
  TPDFDictionary* page = tree->ThisPage();
  const auto* resources = PDFCast<TPDFDictionary>(page->FindValueByKeyName("Resources", false));
  ASSERT_NE(resources, nullptr);
  const auto* fonts = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("Font", false));
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->FindValueByKeyName("F1", false)->Output(), "9 0 R");
  EXPECT_EQ(page->FindValueByKeyName("MediaBox", false)->Output(), "[ 0 0 200 300 ]");
  EXPECT_EQ(page->IntValue("Rotate", -1), 90);
  EXPECT_EQ(page->FindValueByKeyName("CropBox", false)->Output(), "[ 0 0 50 60 ]");
  EXPECT_EQ(tree->PageWidth(), 200);
}

TEST(ContentNesting, CountsOnlyOperatorsOutsideStringsCommentsAndImages) {
  struct {
    const char* text;
    int open;
  } cases[] = {
      {"q q Q", 1},
      {"Q Q q", 1},
      {"(q \\) q) Tj % q q\n q", 1},
      {"<< /q 1 >> BDC <71> Tj q", 1},
      {"BI /W 1 /H 1 ID qqq q EI q", 1},
      {"1 0 0 1 0 0 cm", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(OpenLevelsAfter(c.text), c.open) << c.text;
}

}  // namespace
}  // namespace zenta
