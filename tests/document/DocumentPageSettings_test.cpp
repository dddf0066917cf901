// Settings and edits that go through the page tree: the open action's destination, page actions
// and rotation, compression, font resources, TrueType fonts replaced by standard fonts, opacity on
// many pages, HTML fonts, and merging a second document. Saved files are read back by qpdf,
// pdfinfo, pdffonts, pdftotext and pdftoppm.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/QpdfObjectView.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;
using doctest::Obj;
using doctest::Plain;
using testjson::Json;

// Builds a stream object whose /Length is the byte count of the text alone; the newline added
// before endstream is not counted, so "0 g" gives /Length 3.
std::string Content(const std::string& text) {
  return "<< /Length " + std::to_string(text.size()) + " >>\nstream\n" + text + "\nendstream";
}

// Pages of 200 x 100 points, each with a black square at its own place.
std::string SquarePages(int first, int count, const std::string& extraPage = "") {
  std::string kids;
  std::vector<doctest::Entry> entries = {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>"))};
  for (int i = 0; i < count; ++i) {
    // Page i is object 3 + 2i and its content stream is 4 + 2i, so two pages are objects 3 and 5.
    // The square's x is 10 + 20 * (first + i), so a larger first places the squares further right.
    const int page = 3 + 2 * i;
    kids += std::to_string(page) + " 0 R ";
    entries.push_back(
        Plain(page, Obj(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents " +
                                  std::to_string(page + 1) + " 0 R " + extraPage + " >>")));
    entries.push_back(Plain(
        page + 1, Obj(page + 1, Content("0 g " + std::to_string(10 + 20 * (first + i)) + " 10 15 15 re f"))));
  }
  // The /Pages object is numbered 2 though it is added last; its /Kids list the page numbers
  // collected above, in order.
  entries.push_back(
      Plain(2, Obj(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>")));
  return doctest::ClassicPdf(entries, "/Root 1 0 R");
}

std::string Output(const TPDFObject* Object) {
  std::string text = Object != nullptr ? Object->Output() : "<none>";
  std::string compact;
  for (char c : text) compact += c == '\n' ? ' ' : c;
  return compact;
}

// Each case picks a page of the two-page file, a zoom and a rotation given to every page, and
// expects the text that follows "[N 0 R" in /D.
TEST(DocumentPageSettings, OpenActionDestinations) {
  struct Case {
    int page;
    int zoom;
    int rotate;
    std::string destination;  // after "[N 0 R"
  };
  // Traced from the cases: the /XYZ corner follows the rotation: 0 gives (0, 100), 90 gives (0,
  // 0), 180 gives (200, 0), and 270 or -90 gives (200, 100). The zoom is divided by 100, so 250
  // gives 2.5. A zoom of -1 gives /Fit and -2 gives /FitH at the page top, 100. Zooms of 1601 and
  // -3 leave only the page reference.
  const Case cases[] = {
      {1, 100, 0, " /XYZ 0 100 1 ]"},
      {1, 250, 90, " /XYZ 0 0 2.5 ]"},
      {2, 0, 180, " /XYZ 200 0 0 ]"},
      {2, 1600, 270, " /XYZ 200 100 16 ]"},
      {1, -1, 0, " /Fit ]"},
      {2, -2, 0, " /FitH 100 ]"},
      {1, 1601, 0, " ]"},
      {1, -3, 0, " ]"},
      {2, 100, -90, " /XYZ 200 100 1 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.zoom) + " " + std::to_string(c.rotate));
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(SquarePages(0, 2, "/Rotate " + std::to_string(c.rotate)), u""),
              TVRXLoadResult::lrOkay);
    // Page numbers 0 and 3 lie outside the two-page file, so both calls return 0 and the catalog
    // gets no /OpenAction, as the next line checks.
    EXPECT_EQ(doc.SetOpenActionDestination(0, 100), 0);
    EXPECT_EQ(doc.SetOpenActionDestination(3, 100), 0);
    EXPECT_EQ(doc.GetRootDict()->FindIndexByKeyName("OpenAction"), -1);
    ASSERT_EQ(doc.SetOpenActionDestination(c.page, c.zoom), 1);
    const auto* action = PDFCast<TPDFDictionary>(doc.GetRootDict()->FindValueByKeyName("OpenAction", true));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->StringValue("S"), "GoTo");
    // The reference names object 1 + 2 * page, so page 2 is object 5.
    EXPECT_EQ(Output(action->FindValueByKeyName("D", false)),
              "[ " + std::to_string(1 + 2 * c.page) + " 0 R" + c.destination);
  }
}

TEST(DocumentPageSettings, OpenActionLeadsToThePageQpdfSees) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(SquarePages(0, 3), u""), TVRXLoadResult::lrOkay);
  // qpdf resolves the /D reference to a page index, and that index must be the 2 that was asked
  // for out of 3 pages.
  ASSERT_EQ(doc.SetOpenActionDestination(2, 100), 1);
  const fs::path file = dir / "open.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  const pdforacle::QpdfObjectView view(file, {"qpdf", "pages"});
  const Json* action = view.Get(view.Catalog(), "/OpenAction");
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(view.TargetPage(view.Get(action, "/D")), 2);
}

TEST(DocumentPageSettings, RotationPageActionsAndCompression) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdfinfo");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  // An unchanged copy is written out so the untouched first page can be rendered against it later.
  testenv::WriteFile(dir / "in.pdf", SquarePages(0, 2));
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(SquarePages(0, 2), u""), TVRXLoadResult::lrOkay);
  // An angle of 45 is refused, and nothing is rotated.
  EXPECT_FALSE(doc.RotatePage(45));
  doc.PageTree().SetPage(2);
  // After SetPage(2) the rotation goes to the second page only. The -90 is stored as 270, as the
  // Rotations check below shows.
  EXPECT_TRUE(doc.RotatePage(-90));
  EXPECT_TRUE(doc.SetPageActionMenu("FullScreen"));
  std::vector<int> progress;
  doc.OnProgress = [&](int Percent) { progress.push_back(Percent); };
  // With two pages the progress callback gets exactly 50 and then 100.
  EXPECT_TRUE(doc.Compress());
  EXPECT_EQ(progress, (std::vector<int>{50, 100}));

  const fs::path file = dir / "out.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  EXPECT_EQ(pdforacle::Rotations(file), (std::vector<int>{0, 270}));
  // Page 1 is neither rotated nor given an action, so after compression it must still render the
  // same as the input at 72 dpi.
  EXPECT_TRUE(pdforacle::SamePage(dir / "in.pdf", 1, file, 1, 72));
  const pdforacle::QpdfObjectView view(file, {"qpdf", "pages"});
  const Json* page2 = view.Object(view.PageObjects()[1]);
  // The page's /AA /O entry is read as the action run when the page opens, and its /N must name
  // FullScreen.
  const Json* open = view.Get(view.Get(page2, "/AA"), "/O");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(view.Get(open, "/N")->text, "/FullScreen");
  // Every stream of the pages' content is compressed now; pages nothing was drawn on keep their
  // /Contents as it was, a stream or an array of them.
  for (const std::string& pageRef : view.PageObjects()) {
    const Json* contents = view.Get(view.Object(pageRef), "/Contents");
    ASSERT_NE(contents, nullptr);
    // A lone stream reference is wrapped in a one-element vector so one loop checks both shapes of
    // /Contents.
    const std::vector<Json> streams =
        contents->type == Json::jArray ? contents->items : std::vector<Json>{*contents};
    for (const Json& item : streams) {
      const Json* dict = view.Resolve(&item);  // a stream's dictionary
      ASSERT_NE(dict, nullptr);
      ASSERT_NE(dict->Find("/Filter"), nullptr) << pageRef;
      EXPECT_EQ(dict->Find("/Filter")->text, "/FlateDecode");
    }
  }
}

// Objects 4 and 5 are written into every case's file, but only the "own by reference" page points
// to them. So in the other cases, font dictionaries that no page reaches do not count. The "own by
// reference" case reaches the font through two indirect objects, 4 and then 5.
TEST(DocumentPageSettings, FontResourcesOwnOrInherited) {
  const auto catalog = Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>"));
  const auto font = Plain(9, Obj(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
  struct Case {
    const char* name;
    std::string pages;
    std::string page;
    bool has;
  };
  const Case cases[] = {
      {"none", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Resources << /ProcSet [/PDF] >> >>", false},
      {"own", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Resources << /Font << /F1 9 0 R >> >> >>", true},
      {"own by reference", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Resources 4 0 R >>", true},
      {"inherited", "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 9 0 R >> >> >>",
       "<< /Type /Page /Parent 2 0 R >>", true},
      {"not a dictionary", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
       "<< /Type /Page /Parent 2 0 R /Resources << /Font [9 0 R] >> >>", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument doc;
    ASSERT_EQ(
        doc.LoadFromString(doctest::ClassicPdf({catalog, Plain(2, Obj(2, c.pages)), Plain(3, Obj(3, c.page)),
                                                Plain(4, Obj(4, "<< /Font 5 0 R >>")),
                                                Plain(5, Obj(5, "<< /F1 9 0 R >>")), font},
                                               "/Root 1 0 R"),
                           u""),
        TVRXLoadResult::lrOkay);
    EXPECT_EQ(doc.HasFontResources(), c.has);
  }
}

// Runs pdffonts and splits each output row on whitespace, skipping the first two lines, which are
// the column titles and the rule under them.
std::vector<std::vector<std::string>> PdfFonts(const fs::path& file) {
  const auto result = testenv::RunCommand({"pdffonts", file.string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::istringstream in(result.output);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  for (int i = 0; std::getline(in, line); ++i) {
    if (i < 2) continue;
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

TEST(DocumentPageSettings, TrueTypeFontsBecomeStandardFonts) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  testenv::ScratchDir dir;
  // Fonts named the ways writers name TrueType fonts, one of no known look, and a Type 1 font.
  const std::string content =
      "BT /F1 12 Tf 10 80 Td (Arial) Tj /F2 12 Tf 0 -20 Td (Bold) Tj /F3 12 Tf 0 -20 Td "
      "(Other) Tj /F4 12 Tf 0 -20 Td (Times) Tj ET";
  // Every TrueType font shares the width array 20 and the descriptor 21, whose /FontFile2 is
  // stream 22.
  const auto trueType = [](const std::string& baseFont, int descriptor) {
    return "<< /Type /Font /Subtype /TrueType /BaseFont /" + baseFont +
           " /FirstChar 32 /LastChar 126 /Widths 20 0 R /Encoding /WinAnsiEncoding /FontDescriptor " +
           std::to_string(descriptor) + " 0 R >>";
  };
  // One width of 600 for each code from 32 to 126, which is 95 entries, matching /FirstChar and
  // /LastChar.
  std::string widths = "[";
  for (int i = 32; i <= 126; ++i) widths += " 600";
  widths += " ]";
  // Font 14, named /F5, is reached only through the form's /DR. It is replaced too (it becomes
  // Courier below), but pdffonts lists only the page's four fonts.
  const std::string file = doctest::ClassicPdf(
      {Plain(1, Obj(1,
                    "<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [] /DR << /Font << /F5 14 0 R >> >> "
                    ">> >>")),
       Plain(2,
             Obj(2,
                 "<< /Type /Pages /Kids [3 0 R] /Count 1 /Resources << /Font << /F1 10 0 R /F2 11 0 R /F3 12 "
                 "0 R /F4 13 0 R >> >> >>")),
       Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>")),
       Plain(4, Obj(4, Content(content))), Plain(10, Obj(10, trueType("ArialMT", 21))),
       Plain(11, Obj(11, trueType("Arial,Bold", 21))), Plain(12, Obj(12, trueType("DejaVuSans", 21))),
       Plain(13, Obj(13, "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>")),
       Plain(14, Obj(14, trueType("CourierNewPSMT", 21))), Plain(20, Obj(20, widths)),
       Plain(21, Obj(21, "<< /Type /FontDescriptor /FontName /ArialMT /Flags 32 /FontFile2 22 0 R >>")),
       Plain(22, Obj(22, Content("not really a font")))},
      "/Root 1 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(file, u""), TVRXLoadResult::lrOkay);
  doc.ReplaceFonts();
  const fs::path out = dir / "out.pdf";
  ASSERT_TRUE(doc.SaveToFile(out.u16string()));
  const auto check = pdforacle::QpdfCheck(out);
  EXPECT_TRUE(check.ok) << check.output;

  std::set<std::string> fonts;  // name, type, embedded
  for (const auto& row : PdfFonts(out)) {
    ASSERT_GE(row.size(), 3u);
    // The type is two fields in pdffonts ("Type 1"), so row[1] and row[2] are joined. The embedded
    // column is counted from the end because the encoding column can vary. For example, "Helvetica
    // Type 1 WinAnsi no no no 10 0" has nine fields, and field 4 is "no".
    fonts.insert(row[0] + " " + row[1] + row[2] + " " + row[row.size() - 5]);
  }
  // ArialMT and Arial,Bold map to Helvetica and Helvetica-Bold. DejaVuSans has no known look, so
  // it keeps its name but becomes a non-embedded Type 1 font. Times-Roman was already Type 1.
  EXPECT_EQ(fonts, (std::set<std::string>{"Helvetica Type1 no", "Helvetica-Bold Type1 no",
                                          "DejaVuSans Type1 no", "Times-Roman Type1 no"}));
  // Each replaced font, including the form's font 14, loses the entries that only a TrueType font
  // carries.
  for (int number : {10, 11, 12, 14}) {
    auto* font = PDFCast<TPDFDictionary>(doc.FindObj(number)->Obj());
    SCOPED_TRACE(number);
    for (const char* gone : {"Widths", "FirstChar", "LastChar", "FontDescriptor"})
      EXPECT_EQ(font->FindIndexByKeyName(gone), -1) << gone;
  }
  EXPECT_EQ(PDFCast<TPDFDictionary>(doc.FindObj(14)->Obj())->StringValue("BaseFont"), "Courier");
  // The shared font file stream is emptied, not removed.
  EXPECT_EQ(PDFCast<TPDFStream>(doc.FindObj(22)->Obj())->Stream(), "");
  // The text still extracts through the standard font, so the first word reads "Arial".
  EXPECT_EQ(pdforacle::PageText(out, 1).substr(0, 5), "Arial");
}

TEST(DocumentPageSettings, OneOpacityStateNamedByEveryPage) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  TPDFPageTree& tree = doc.PageTree();
  // The blank document's page plus these new pages make 2000, as the next line checks.
  tree.NewPages(2, 1999, 200, 100);
  ASSERT_EQ(tree.PageCount(), 2000);
  std::set<int32_t> states;
  for (int page = 1; page <= tree.PageCount(); ++page) {
    tree.SetPage(page);
    // AddTransparency is asked for the same opacity on each of the 2000 pages. The set of returned
    // object numbers must end up with one member, so one graphics state object serves them all.
    states.insert(doc.AddTransparency(50).GS->ObjNum);
    tree.Painter().SetFillColor(0, 0, 0);
    tree.Painter().Rectangle(0, 100, 100, 100, true, false);
  }
  ASSERT_EQ(states.size(), 1u);
  const fs::path file = dir / "opacity.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;

  const pdforacle::QpdfObjectView view(file, {"qpdf", "pages"});
  ASSERT_EQ(view.PageObjects().size(), 2000u);
  const std::string state = std::to_string(*states.begin()) + " 0 R";
  for (const std::string& pageRef : view.PageObjects()) {
    const Json* states_ = view.Get(view.Get(view.Object(pageRef), "/Resources"), "/ExtGState");
    ASSERT_NE(states_, nullptr) << pageRef;
    // Each page's /ExtGState holds exactly one entry, and it must reference that shared object.
    ASSERT_EQ(states_->members.size(), 1u) << pageRef;
    EXPECT_EQ(states_->members[0].second.text, state) << pageRef;
  }
  for (int page : {1, 1234, 2000}) {
    // At 72 dpi one point is one pixel, so the 200 x 100 page becomes a 200 x 100 raster, checked
    // on the first page, a middle page and the last page.
    const pdforacle::Raster raster = pdforacle::RenderPage(file, page, 72);
    const auto pixel = [&](int x, int yFromBottom) {
      // Raster rows run from top to bottom, so a height measured from the bottom selects row
      // height - 1 - y.
      return static_cast<int>(
          raster.gray[static_cast<size_t>((raster.height - 1 - yFromBottom) * raster.width + x)]);
    };
    // Black filled at 50 percent over white comes out near 128 gray inside the rectangle, and the
    // right half stays pure white.
    EXPECT_NEAR(pixel(50, 50), 128, 3) << page;
    EXPECT_EQ(pixel(150, 50), 255) << page;
  }
}

TEST(DocumentPageSettings, HTMLFontsOnThePage) {
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  // No HTML font is set before SetHTMLFont is called, so slot 1 gives null.
  EXPECT_EQ(doc.GetHTMLFont(1), nullptr);
  // Each of these three options is refused: the first two values, and the unknown option name.
  EXPECT_FALSE(doc.SetHTMLOption("EquivalentTag", "STRONG = b"));
  EXPECT_FALSE(doc.SetHTMLOption("EquivalentTag", "no pair"));
  EXPECT_FALSE(doc.SetHTMLOption("Other", "em=i"));
  doc.PageTree().SetPage(1);
  TPDFFont* times = doc.NewStdFont(TPDFStdFont::sfTimesRoman);
  doc.SetHTMLFont(1, times);
  EXPECT_EQ(doc.GetHTMLFont(4), times) << "the first font fills every slot";
  doc.SetHTMLFont(2, doc.NewStdFont(TPDFStdFont::sfTimesBold));
  // A slot can be cleared on its own after the first font filled every slot.
  doc.SetHTMLFont(5, nullptr);
  EXPECT_EQ(doc.GetHTMLFont(5), nullptr);
  doc.SetHTMLFonts();
  doc.PageTree().Painter().SelectFont(times, 12);
  // The text inside strong is expected to come out in the bold font set in slot 2. pdffonts must
  // then list exactly the two Times fonts, and the text must read as one plain line.
  doc.PageTree().Painter().DrawHTMLText(50, 700, 400, u"Plain <strong>Strong</strong> end");

  const fs::path file = dir / "html.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  std::set<std::string> names;
  for (const auto& row : PdfFonts(file)) names.insert(row[0]);
  EXPECT_EQ(names, (std::set<std::string>{"Times-Roman", "Times-Bold"}));
  EXPECT_EQ(pdforacle::PageText(file, 1), "Plain Strong end");

  TPDFDocument defaults;
  ASSERT_TRUE(defaults.CreateBlank());
  // A second call adds nothing, so the count stays at the four fonts of the first call.
  defaults.AddDefaultHTMLFonts();
  defaults.AddDefaultHTMLFonts();
  EXPECT_EQ(defaults.GetFontCount(), 4);
  EXPECT_EQ(defaults.GetHTMLFont(3)->FFontName, "Helvetica-Oblique");
}

TEST(DocumentPageSettings, MergeAppendsPagesObjectsAndFields) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftoppm");
  testenv::ScratchDir dir;
  // Three pages whose largest object number is 20; two pages numbered 1 to 10 with 8 unused, a
  // form field on the second page.
  std::string first = SquarePages(0, 3);
  {
    // SquarePages(0, 3) uses objects 1 to 8, so this loop adds the twelve empty dictionaries 9 to
    // 20.
    TPDFDocument grow;
    ASSERT_EQ(grow.LoadFromString(first, u""), TVRXLoadResult::lrOkay);
    // Chained from the catalog: a save writes only what the trailer reaches.
    TPDFIndRef* last = nullptr;
    while (grow.MaxObjNum() < 20) {
      TPDFIndRef* added = grow.NewEmptyDictRef();
      // Each new dictionary points at the one made before it, so the catalog's /Spare reaches the
      // whole chain.
      if (last != nullptr) PDFCast<TPDFDictionary>(grow.FindObj(added->ObjNum)->Obj())->Add("Next", last);
      last = added;
    }
    grow.GetRootDict()->Add("Spare", last);
    first = grow.SaveToString();
  }
  // The second file's pages get /MediaBox only from their /Pages parent. The render comparisons
  // below show that the merged pages keep that inherited size.
  const std::string second = doctest::ClassicPdf(
      {Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 9 0 R >>")),
       Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 100] >>")),
       Plain(3, Obj(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>")),
       Plain(4, Obj(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R /Annots [7 0 R] >>")),
       Plain(5, Obj(5, Content("0 g 150 60 30 30 re f"))), Plain(6, Obj(6, Content("0 g 150 10 30 30 re f"))),
       Plain(7, Obj(7,
                    "<< /Type /Annot /Subtype /Widget /FT /Tx /T (name) /V (Bob) /Rect [10 60 90 90] /P 4 0 "
                    "R >>")),
       Plain(9, Obj(9,
                    "<< /Fields [7 0 R] /NeedAppearances true /DA (/Helv 12 Tf 0 g) /Q 1 /DR << /Font << "
                    "/Helv 10 0 R >> >> >>")),
       Plain(10, Obj(10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"))},
      "/Root 1 0 R");
  testenv::WriteFile(dir / "first.pdf", first);
  testenv::WriteFile(dir / "second.pdf", second);

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(first, u""), TVRXLoadResult::lrOkay);
  // The saved and reloaded copy still uses 20 as its highest object number, so the merge's
  // numbering starts at 21.
  ASSERT_EQ(doc.MaxObjNum(), 20);
  TPDFDocument next;
  ASSERT_EQ(next.LoadFromString(second, u""), TVRXLoadResult::lrOkay);
  ASSERT_TRUE(doc.Merge(next));
  EXPECT_EQ(doc.PageTree().PageCount(), 5);
  // This document gets a form first (21), then the second one's objects follow under their numbers
  // raised by 21; its unused number 8 stays unused.
  for (int number = 22; number <= 31; ++number)
    EXPECT_EQ(doc.FindObj(number) != nullptr, number != 29) << number;
  ASSERT_TRUE(doc.HasFormData());
  EXPECT_EQ(doc.AcroForm()->FieldCount(), 1);
  EXPECT_EQ(doc.AcroForm()->GetNeedAppearances(), "true");

  const fs::path file = dir / "merged.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  EXPECT_EQ(pdforacle::PageCount(file), 5);
  // Pages 1 to 3 must render the same as the first file's pages, and pages 4 and 5 the same as the
  // second file's pages 1 and 2.
  for (int page = 1; page <= 3; ++page)
    EXPECT_TRUE(pdforacle::SamePage(dir / "first.pdf", page, file, page, 72));
  for (int page = 1; page <= 2; ++page)
    EXPECT_TRUE(pdforacle::SamePage(dir / "second.pdf", page, file, page + 3, 72));
  // The one field keeps its name and value, and it is now on page 5.
  EXPECT_EQ(pdforacle::FormFields(file), (std::vector<pdforacle::FormField>{{"name", "Bob", 5}}));
  const pdforacle::QpdfObjectView view(file, {"qpdf"});
  const Json* fonts = view.Get(view.Get(view.Get(view.Catalog(), "/AcroForm"), "/DR"), "/Font");
  ASSERT_NE(fonts, nullptr);
  // The second file's form font (its object 10, raised by 21) is the one named.
  const Json* helv = view.Get(fonts, "/Helv");
  ASSERT_NE(helv, nullptr);
  const Json* baseFont = view.Get(helv, "/BaseFont");
  ASSERT_NE(baseFont, nullptr);
  EXPECT_EQ(baseFont->text, "/Helvetica");
}

TEST(DocumentPageSettings, MergingHostileTrees) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const auto catalog = Plain(1, Obj(1, "<< /Type /Catalog /Pages 2 0 R >>"));
  const auto page = [](int number, int parent) {
    return Plain(number, Obj(number, "<< /Type /Page /Parent " + std::to_string(parent) +
                                         " 0 R /MediaBox [0 0 200 100] >>"));
  };
  std::vector<doctest::Entry> deep = {catalog};
  // The chain nests 2000 /Pages nodes, objects 2 to 2001, each with a single kid. The only page is
  // object 2002.
  constexpr int kDepth = 2000;
  for (int node = 2; node < 2 + kDepth; ++node)
    deep.push_back(
        Plain(node, Obj(node, "<< /Type /Pages /Kids [" + std::to_string(node + 1) + " 0 R] /Count 1 >>")));
  deep.push_back(page(2 + kDepth, 1 + kDepth));
  struct Case {
    const char* name;
    std::vector<doctest::Entry> entries;
    int pages;  // as the engine's walk counts them
    bool pageListedTwice = false;
  };
  const std::vector<Case> cases = {
      {"kids cycle, wrong counts",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2147483647 >>")), page(3, 2),
        Plain(4, Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [5 0 R 2 0 R 4 0 R] /Count -5 >>")), page(5, 4)},
       2},
      {"parent cycle and a page listed twice",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Parent 4 0 R /Kids [3 0 R 4 0 R] >>")), page(3, 2),
        Plain(4, Obj(4, "<< /Type /Pages /Parent 2 0 R /Kids [3 0 R] /Count 0 >>"))},
       2,
       true},
      {"missing kid that /Count leaves out",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 1 >>")), page(3, 2)},
       1},
      {"missing kid that /Count counts",
       {catalog, Plain(2, Obj(2, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>")), page(3, 2)},
       2},
      {"deep chain", deep, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPDFDocument next;
    ASSERT_EQ(next.LoadFromString(doctest::ClassicPdf(c.entries, "/Root 1 0 R"), u""),
              TVRXLoadResult::lrOkay);
    ASSERT_EQ(next.PageTree().PageCount(), c.pages);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadFromString(SquarePages(0, 1), u""), TVRXLoadResult::lrOkay);
    // Merging a document into itself is refused.
    EXPECT_FALSE(doc.Merge(doc));
    ASSERT_TRUE(doc.Merge(next));
    // The merge adds exactly as many pages as the walk counted in the second document.
    EXPECT_EQ(doc.PageTree().PageCount(), 1 + c.pages);
    const fs::path file = dir / "merged.pdf";
    ASSERT_TRUE(doc.SaveToFile(file.u16string()));
    // A page listed twice stays listed twice (the tree counts it twice), which qpdf warns about.
    const auto check = pdforacle::QpdfCheck(file, c.pageListedTwice);
    EXPECT_TRUE(check.ok) << check.output;
    EXPECT_EQ(pdforacle::PageCount(file), 1 + c.pages);
  }
}

TEST(DocumentPageSettings, MergeWithoutAPagesObjectChangesNothing) {
  TPDFDocument next;
  // The catalog's /Pages is a direct dictionary, not an indirect object, so Merge has no /Pages
  // object to take.
  ASSERT_EQ(next.LoadFromString(doctest::ClassicPdf({Plain(1, Obj(1,
                                                                  "<< /Type /Catalog /Pages << /Type /Pages "
                                                                  "/Kids [2 0 R] /Count 1 >> >>")),
                                                     Plain(2, Obj(2, "<< /Type /Page >>"))},
                                                    "/Root 1 0 R"),
                                u""),
            TVRXLoadResult::lrOkay);
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromString(SquarePages(0, 1), u""), TVRXLoadResult::lrOkay);
  const int objects = doc.GetObjCount();
  // The refused merge leaves both the object count and the page count as they were.
  EXPECT_FALSE(doc.Merge(next));
  EXPECT_EQ(doc.GetObjCount(), objects);
  EXPECT_EQ(doc.PageTree().PageCount(), 1);
}

}  // namespace
}  // namespace zenta
