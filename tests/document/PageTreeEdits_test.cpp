// Layer edits, tree edits, links, outlines and object numbering after a deletion, on small
// hand-made files; clones are checked against their source pages by render.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPdfBuilder.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

// Wraps data as a stream body whose /Length is the data's byte count, so each hand-made stream
// parses by its length; for example, data "a" with no entries gives "<<  /Length 1 >>" followed by
// stream, a and endstream.
std::string StreamBody(const std::string& entries, const std::string& data) {
  return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Pages 3, 4, 5 under root 2 (its /Count entry as given); page 3 holds two plain layers "a" (6)
// and "b" (7) and an engine layer "c" (8). Extra objects are appended after.
std::string ThreePages(const std::vector<std::pair<int, std::string>>& extra = {},
                       const std::string& catalogExtra = "", const std::string& countEntry = "/Count 3") {
  testpdf::TestPdf pdf;
  pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>");
  pdf.Object(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] " + countEntry + " >>");
  pdf.Object(3, "<< /Type /Page /Parent 2 0 R /Contents [6 0 R 7 0 R 8 0 R] >>");
  pdf.Object(4, "<< /Type /Page /Parent 2 0 R >>");
  pdf.Object(5, "<< /Type /Page /Parent 2 0 R >>");
  pdf.Object(6, StreamBody("", "a"));
  pdf.Object(7, StreamBody("", "b"));
  pdf.Object(8, StreamBody("/LC /aLVM", "c"));
  // Objects 1 to 8 are always written, so /Size starts at 9; an extra object raises it to its
  // number plus one, so extra object 41 gives /Size 42.
  int size = 9;
  for (const auto& [number, body] : extra) {
    pdf.Object(number, body);
    size = std::max(size, number + 1);
  }
  pdf.StartXRef(pdf.ClassicSection(pdf.InUseRows(), "/Size " + std::to_string(size) + " /Root 1 0 R"));
  return pdf.bytes;
}

// Resolves each /Contents entry of the selected page to its stream and decodes it, so layers are
// compared by their data rather than by object number; it expects every entry to be a reference to
// a stream.
std::vector<std::string> LayerData(TPDFPageTree& tree) {
  std::vector<std::string> data;
  auto* contents = PDFCast<TPDFArray>(tree.ThisPage()->FindValueByKeyName("Contents", true));
  for (TPDFObject* item : contents->Items())
    data.push_back(PDFCast<TPDFStream>(PDFCast<TPDFIndRef>(item)->Obj())->GetDecodedStream());
  return data;
}

std::string Decoded(TPDFDocument& doc, int number) {
  return PDFCast<TPDFStream>(doc.FindObj(number)->Obj())->GetDecodedStream();
}

// The three layers "a", "b" and "c" of page 1 are expected to become one layer holding them joined
// by spaces inside q and Q, with the layer marked /LC /aLVM included like the others.
TEST(LayerEdits, CombineJoinsIntoANewStreamAndLeavesTheOldOnes) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ThreePages(), u""), TVRXLoadResult::lrOkay);
  TPDFPageTree& tree = doc.PageTree();
  tree.SetPage(1);
  ASSERT_EQ(tree.LayerCount(), 3);
  ASSERT_TRUE(tree.CombineLayers());
  EXPECT_EQ(LayerData(tree), std::vector<std::string>{"q\n a b c\nQ\n"});
  EXPECT_EQ(tree.Layer(), 1);
  EXPECT_EQ(PDFCast<TPDFArray>(tree.ThisPage()->FindValueByKeyName("Contents", true))->Count(), 1);
  // Objects 6, 7 and 8 still decode to their first data: combining writes a new stream and only
  // changes the page's /Contents array.
  for (const auto& [number, data] : {std::pair{6, "a"}, {7, "b"}, {8, "c"}})
    EXPECT_EQ(Decoded(doc, number), data);
}

// Layer 2 ("b") is selected before deletion, so the expected result is "a" and "c", with layer 1
// selected and ExtractContent returning that layer's data.
TEST(LayerEdits, DeleteDropsTheEntryOnlyAndSelectsTheLayerBefore) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ThreePages(), u""), TVRXLoadResult::lrOkay);
  TPDFPageTree& tree = doc.PageTree();
  tree.SetPage(1);
  tree.SetLayer(2);
  ASSERT_TRUE(tree.DeleteLayer());
  EXPECT_EQ(LayerData(tree), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(tree.Layer(), 1);
  EXPECT_EQ(tree.ExtractContent(), "a");
  // Object 7 stays in the document after its entry is dropped from /Contents.
  EXPECT_EQ(Decoded(doc, 7), "b");
}

TEST(TreeEdits, NewPagesGoWhereAskedAndCountsFollow) {
  struct {
    int start, count;
    std::vector<int> newPages;  // positions of the new pages
  } cases[] = {{1, 2, {1, 2}}, {4, 1, {4}}, {2, 1, {2}}};
  for (const auto& c : cases) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(ThreePages(), u""), TVRXLoadResult::lrOkay);
    TPDFPageTree& tree = doc.PageTree();
    tree.NewPages(c.start, c.count, 300, 400);
    ASSERT_EQ(tree.PageCount(), 3 + c.count);
    // The root's /Count must follow the new page count as well as PageCount(), and the selected
    // page becomes the first new one.
    EXPECT_EQ(tree.PagesDict()->IntValue("Count", 0), 3 + c.count);
    EXPECT_EQ(tree.Page(), c.start);
    for (int p = 1; p <= tree.PageCount(); ++p) {
      const bool isNew = std::find(c.newPages.begin(), c.newPages.end(), p) != c.newPages.end();
      // Only the new pages carry the 300 by 400 MediaBox, so a page at the wrong position fails at
      // both its new place and its expected place.
      EXPECT_EQ(tree.GetPage(p)->StringValue("MediaBox") == "[ 0 0 300 400 ]", isNew) << c.start << " " << p;
    }
  }
}

// SetPageCount writes the count it is given, through a reference too (a root read without one has
// been given a true one by then); the file saved with a count the tree disagrees with reads again
// with its three pages, and is saved again with a true /Count.
TEST(TreeEdits, SetPageCountWritesWhatItIsAskedAndAReadMendsIt) {
  REQUIRE_TOOL("qpdf");
  struct Case {
    const char* countEntry;
    std::vector<std::pair<int, std::string>> extra;
    const char* written;  // the root's /Count in the saved file, resolved
  };
  // The root's /Count is given directly, through object 9, and not at all; in every case the saved
  // value resolves to 7 while the tree still counts 3 pages.
  const Case cases[] = {
      {"/Count 3", {}, "7"},
      {"/Count 9 0 R", {{9, "3"}}, "7"},
      {"", {}, "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.countEntry);
    testenv::ScratchDir dir;
    const fs::path lying = dir / "lying.pdf";
    {
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadFromString(ThreePages(c.extra, "", c.countEntry), u""), TVRXLoadResult::lrOkay);
      TPDFPageTree& tree = doc.PageTree();
      tree.SetPageCount(7);
      EXPECT_EQ(tree.PageCount(), 3);
      ASSERT_TRUE(doc.SaveToFile(lying.u16string()));
    }
    // Reads the catalog's /Pages /Count from the file as qpdf parses it and returns an empty
    // string when the key is absent, so a missing count fails the comparison with "7".
    const auto rootCount = [](const fs::path& file) {
      pdforacle::QpdfObjectView view(file, {"qpdf"});
      const testjson::Json* count = view.Get(view.Get(view.Catalog(), "/Pages"), "/Count");
      return count == nullptr ? std::string() : count->text;
    };
    EXPECT_EQ(rootCount(lying), c.written);

    TPDFDocument again;
    ASSERT_EQ(again.LoadFromFile(lying.u16string(), u""), TVRXLoadResult::lrOkay);
    EXPECT_EQ(again.PageTree().PageCount(), 3);
    const fs::path mended = dir / "mended.pdf";
    ASSERT_TRUE(again.SaveToFile(mended.u16string()));
    // Loading again and saving again must write the true count 3, and qpdf must agree on the page
    // count and find the file valid.
    EXPECT_EQ(rootCount(mended), "3");
    EXPECT_EQ(pdforacle::PageCount(mended), 3);
    EXPECT_TRUE(pdforacle::QpdfCheck(mended).ok);
  }
}

TEST(TreeEdits, ClonesRenderAsTheirSourcesWithoutTheirAnnotations) {
  REQUIRE_FIXTURE_TOOLS();
  testenv::ScratchDir dir;
  pdffixture::PdfOptions options;
  options.name = "Clone";
  options.pages = 4;
  options.deepTree = true;
  options.mixedSizes = true;
  options.linksPerPage = 1;
  const fs::path source = dir / "source.pdf";
  const fs::path output = dir / "cloned.pdf";
  pdffixture::WritePdf(options, source);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
  // After the call the document is expected to have 8 pages, four more than the fixture's 4.
  doc.PageTree().ClonePages(2, 3, 2);
  ASSERT_EQ(doc.PageTree().PageCount(), 8);
  ASSERT_TRUE(doc.SaveToFile(output.u16string()));
  EXPECT_TRUE(pdforacle::QpdfCheck(output).ok);
  const auto geometry = pdforacle::PageGeometries(source);
  const auto cloned = pdforacle::PageGeometries(output);
  const auto links = pdforacle::LinkTargets(output);
  for (int p = 5; p <= 8; ++p) {
    // The four new pages alternate between source pages 2 and 3: p = 5 gives 2, 6 gives 3, 7 gives
    // 2 and 8 gives 3.
    const int from = 2 + (p - 5) % 2;
    EXPECT_EQ(cloned[static_cast<size_t>(p) - 1], geometry[static_cast<size_t>(from) - 1]) << p;
    EXPECT_TRUE(pdforacle::SamePage(output, p, source, from)) << p;
    // Each source page has one link, but its clones are expected to have none.
    EXPECT_TRUE(links[static_cast<size_t>(p) - 1].empty()) << p;
  }
}

TEST(TreeEdits, CloneResourcesWithoutAnyBoxGivesTheDefaultToAllFive) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ThreePages(), u""), TVRXLoadResult::lrOkay);
  TPDFPageTree& tree = doc.PageTree();
  tree.SetPage(2);
  // Page 2 has no boxes and no /Rotate, so every value checked here comes from the defaults.
  tree.CloneResources(true);
  TPDFDictionary* page = tree.ThisPage();
  TPDFObject* media = page->FindValueByKeyName("MediaBox", false);
  EXPECT_EQ(media->Output(), "[ 0 0 612 792 ]");
  for (const char* key : {"CropBox", "BleedBox", "TrimBox", "ArtBox"})
    EXPECT_EQ(page->FindValueByKeyName(key, false), media) << key;
  EXPECT_EQ(page->IntValue("Rotate", -1), 0);
}

TEST(TreeEdits, LinksCarryTheirBorderAndTarget) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ThreePages(), u""), TVRXLoadResult::lrOkay);
  TPDFPageTree& tree = doc.PageTree();
  tree.SetPage(2);
  // With x 10, y 100, width 50 and height 20, the expected Rect is [ 10 100 60 80 ]: 10 + 50 = 60
  // and 100 - 20 = 80.
  tree.AddLinkToWeb(10, 100, 50, 20, "https://example.org/", 1);
  tree.AddLinkToPage(10, 50, 50, 20, 3, 700, 0);
  auto* annots = PDFCast<TPDFArray>(tree.ThisPage()->FindValueByKeyName("Annots", true));
  ASSERT_EQ(annots->Count(), 2);
  auto* web = PDFCast<TPDFDictionary>(PDFCast<TPDFIndRef>(annots->GetItem(0))->Obj());
  auto* link = PDFCast<TPDFDictionary>(PDFCast<TPDFIndRef>(annots->GetItem(1))->Obj());
  EXPECT_EQ(web->StringValue("Border"), "[ 0 0 1 ]");
  EXPECT_EQ(web->StringValue("Rect"), "[ 10 100 60 80 ]");
  EXPECT_EQ(link->StringValue("Border"), "[ 0 0 0 ]");
  auto* action = PDFCast<TPDFDictionary>(link->FindValueByKeyName("A", true));
  // Page 3 of the tree is object 5, so the action's destination names 5 0 R at height 700.
  EXPECT_EQ(action->StringValue("D"), "[ 5 0 R /XYZ 0 700 0 ]");
  // Annots() sees the same two annotations that the page's /Annots array holds.
  EXPECT_EQ(tree.Annots().Count(), 2);
}

TEST(DeletedPages, NewObjectsNumberOnPastEveryNumberHeld) {
  // Object 41 is used only by page 2; deleting it frees 41, and the next object is still 42.
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ThreePages({{41, StreamBody("", "0 0 m")}}), u""), TVRXLoadResult::lrOkay);
  // Gives page 2 (object 4) object 41 as its content, so deleting the page also frees object 41.
  PDFCast<TPDFDictionary>(doc.FindObj(4)->Obj())->Add("Contents", doc.Structure().NewIndirectRef(41, 0));
  std::vector<std::pair<int32_t, int32_t>> fired;
  doc.OnDeleteObj = [&](int32_t Number, int32_t Generation) { fired.emplace_back(Number, Generation); };
  ASSERT_EQ(doc.DeletePages(2, 1), 1);
  // The callback fires first for the page and then for its content.
  EXPECT_EQ(fired, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}, {41, 0}}));
  EXPECT_EQ(doc.FindObj(41), nullptr);
  TPDFIndRef* added = doc.NewEmptyDictRef();
  // Number 41 is free again, but the next new object still gets 42.
  EXPECT_EQ(added->ObjNum, 42);
  doc.GetRootDict()->Add("Added", added);  // a save writes only what the trailer reaches
  // Written: the catalog, the tree, pages 1 and 3, the three layers of page 1 and the new object,
  // numbered 1..8; neither the deleted page nor its content.
  const std::string saved = doc.SaveToString();
  EXPECT_EQ(saved.find("0 0 m"), std::string::npos);
  TPDFDocument reloaded;
  ASSERT_EQ(reloaded.LoadFromString(saved, u""), TVRXLoadResult::lrOkay);
  // On save the eight reachable objects are numbered 1 to 8, so the reloaded trailer's /Size is 9.
  EXPECT_EQ(reloaded.Trailer()->IntValue("Size", 0), 9);
  EXPECT_EQ(reloaded.PageTree().PageCount(), 2);
  EXPECT_EQ(reloaded.GetObjCount(), 8);
}

TEST(Outlines, RootCountIndexAndNewItems) {
  // Root 20 typed /Outline; items 21 (child 23, closed: /Count -1) and 22; 22's /Next loops to 21.
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ThreePages({{20, "<< /Type /Outline /First 21 0 R /Last 22 0 R /Count 2 >>"},
                                           {21,
                                            "<< /Title (a) /Parent 20 0 R /Next 22 0 R /First 23 0 R "
                                            "/Last 23 0 R /Count -1 /Dest [4 0 R /Fit] >>"},
                                           {22,
                                            "<< /Title (b) /Parent 20 0 R /Prev 21 0 R /Next 21 0 R "
                                            "/A << /S /GoTo /D [5 0 R /Fit] >> >>"},
                                           {23, "<< /Title (c) /Parent 21 0 R /Dest [3 0 R /Fit] >>"}},
                                          "/Outlines 20 0 R"),
                               u""),
            TVRXLoadResult::lrOkay);
  EXPECT_EQ(doc.GetOutlinesRef()->ObjNum, 20);
  // The root's /Type /Outline is expected to be rewritten as Outlines.
  EXPECT_EQ(PDFCast<TPDFDictionary>(doc.FindObj(20)->Obj())->DictType(), "Outlines");
  EXPECT_EQ(doc.OutlineCount(), 3);
  const int order[] = {21, 23, 22};
  // Indexes start at 1 and follow the tree depth first (21, its child 23, then 22); 22's /Next
  // back to 21 adds no further item.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(doc.GetOutlineFromIndex(i)->ObjNum, order[i - 1]);
  EXPECT_EQ(doc.GetOutlineFromIndex(4), nullptr);
  EXPECT_EQ(doc.GetOutlineFromIndex(0), nullptr);

  // Adds item "d" under item 1 (object 21) for page 2 at height 500.
  TPDFIndRef* added = doc.NewOutline(doc.GetOutlineFromIndex(1), u"d", 2, 500);
  ASSERT_NE(added, nullptr);
  // Object 21 stays closed with /Count -2, the root's /Count becomes 3, and 23 gets no /Next, so
  // "d" is not linked after 23.
  EXPECT_EQ(PDFCast<TPDFDictionary>(doc.FindObj(21)->Obj())->IntValue("Count", 0), -2);
  EXPECT_EQ(PDFCast<TPDFDictionary>(doc.FindObj(20)->Obj())->IntValue("Count", 0), 3);
  EXPECT_EQ(PDFCast<TPDFDictionary>(doc.FindObj(23)->Obj())->StringValue("Next"), "");
  EXPECT_EQ(doc.OutlineCount(), 4);

  doc.UnlinkOutlineFromPageList(doc.GetOutlineFromIndex(1), {doc.PageTree().GetPageRef(2)});
  // Index 4 is still object 22, so "d" falls before it in order; 21's /Dest names page 2 and 22's
  // /GoTo names page 3, so each call removes one destination.
  doc.UnlinkOutlineFromPageList(doc.GetOutlineFromIndex(4), {doc.PageTree().GetPageRef(3)});
  EXPECT_LT(PDFCast<TPDFDictionary>(doc.FindObj(21)->Obj())->FindIndexByKeyName("Dest"), 0);
  EXPECT_LT(PDFCast<TPDFDictionary>(doc.FindObj(22)->Obj())->FindIndexByKeyName("A"), 0);
}

TEST(Outlines, ADirectRootOrOneOfAnotherTypeKeepsItsItems) {
  for (const std::string& outlines :
       {std::string("/Outlines << /First 21 0 R /Last 21 0 R >>"), std::string("/Outlines 20 0 R")}) {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(ThreePages({{20, "<< /Type /Bookmarks /First 21 0 R /Last 21 0 R >>"},
                                             {21, "<< /Title (a) /Parent 20 0 R /Dest [3 0 R /Fit] >>"}},
                                            outlines),
                                 u""),
              TVRXLoadResult::lrOkay);
    EXPECT_EQ(doc.OutlineCount(), 1) << outlines;
    // GetOutlinesRef returns a reference even when the catalog held the root directly.
    auto* root = PDFCast<TPDFDictionary>(doc.GetOutlinesRef()->Obj());
    EXPECT_EQ(root->DictType(), "Outlines");
  }
  // No outlines: counting adds an empty root.
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(ThreePages(), u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(doc.OutlineCount(), 0);
  EXPECT_NE(doc.GetRootDict()->FindValueByKeyName("Outlines", true), nullptr);
}

}  // namespace
}  // namespace zenta
