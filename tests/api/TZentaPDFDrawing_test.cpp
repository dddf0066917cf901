// Drawing on the selected document: units and origins, handles of fonts and pictures, the codes
// and their resets, and the answers to bad arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/api/TZentaPDF.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/io/TStringViewStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/api/ApiTestSupport.h"
#include "tests/api/FinishingFixtures.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

using apitest::TZentaPDFInside;

// Fixture that needs Ghostscript and makes an 8-pixel black JPEG in a scratch folder, for tests
// that add pictures.
class ZentaPDFDrawingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("gs");
    jpeg_ = apitest::finishing::BlackJpeg(dir_.Path(), 8);
  }
  // Adds the JPEG from memory to the selected document and returns the picture's handle, or 0 on
  // failure.
  int32_t AddPicture(TZentaPDF& pdf) {
    TStringViewStream stream(jpeg_);
    return pdf.AddImageFromStream(stream, 0);
  }
  testenv::ScratchDir dir_;
  std::string jpeg_;
};

// Where DrawImage puts a picture on a 612 x 792 page: the "cm" it writes.
TEST_F(ZentaPDFDrawingTest, UnitsAndOriginsPlacePicturesFromTheChosenCorner) {
  struct Case {
    const char* what;
    int32_t units, origin;
    double left, top, width, height;
    std::string cm;
  };
  // Units: 0 points, 1 mm, 2 inches, 7 points. Origins: 0 bottom-left, 1 top-left, 2 top-right, 3
  // bottom-right, -1 and 4 bottom-left. With top-left in inches, y = 792 - 72 - 72 = 648. From the
  // top-right, x = 612 - 100 = 512 and y = 792 - 50 - 20 = 722. From the bottom-right, y = 50 - 20
  // = 30.
  const Case cases[] = {
      {"inches from the top-left", 2, 1, 1, 1, 2, 1, "144 0 0 72 72 648 cm"},
      {"millimetres: 25.4 is 72 points", 1, 0, 25.4, 25.4, 25.4, 25.4, "72 0 0 72 72 0 cm"},
      {"points from the top-right", 0, 2, 100, 50, 10, 20, "10 0 0 20 512 722 cm"},
      {"points from the bottom-right", 0, 3, 100, 50, 10, 20, "10 0 0 20 512 30 cm"},
      {"unit 7 is points", 7, 0, 10, 30, 10, 20, "10 0 0 20 10 10 cm"},
      {"origin -1 is the bottom-left", 0, -1, 10, 30, 10, 20, "10 0 0 20 10 10 cm"},
      {"origin 4 is the bottom-left", 0, 4, 10, 30, 10, 20, "10 0 0 20 10 10 cm"},
  };
  for (const auto& c : cases) {
    TZentaPDFInside pdf;
    ASSERT_NE(AddPicture(pdf), 0);
    EXPECT_EQ(pdf.SetMeasurementUnits(c.units), 1);
    EXPECT_EQ(pdf.SetOrigin(c.origin), 1);
    ASSERT_EQ(pdf.DrawImage(c.left, c.top, c.width, c.height), 1) << c.what;
    // ExtractContent returns the selected page's content as text, so the cm operator can be
    // searched for.
    const std::string content = pdf.SelDoc().PageTree().ExtractContent();
    EXPECT_NE(content.find(c.cm), std::string::npos) << c.what << "\n" << content;
  }
}

// An opacity is selected once for what follows it, and the page names its state once.
TEST_F(ZentaPDFDrawingTest, TransparencySelectsItsStateOnceOnThePage) {
  TZentaPDFInside pdf;
  ASSERT_EQ(pdf.SetTransparency(40), 1);
  ASSERT_EQ(pdf.DrawRotatedText(100, 100, 45, u"Watermark"), 1);
  const std::string content = pdf.SelDoc().PageTree().ExtractContent();
  // " gs\n" must occur once, before the Tj that draws the text.
  const size_t gs = content.find(" gs\n");
  ASSERT_NE(gs, std::string::npos) << content;
  EXPECT_EQ(content.find(" gs\n", gs + 1), std::string::npos) << content;
  EXPECT_LT(gs, content.find("Tj")) << content;
  // The page's ExtGState resources must hold exactly one entry, for the one opacity.
  const TPDFDictionary* states =
      PDFCast<TPDFDictionary>(pdf.SelDoc().PageTree().GetResources()->FindValueByKeyName("ExtGState", true));
  ASSERT_NE(states, nullptr);
  EXPECT_EQ(states->Count(), 1);
}

// A font or picture handle is refused by the wrong selector and by a document it does not belong
// to, and it dies with its document.
TEST_F(ZentaPDFDrawingTest, HandlesOfFontsAndPicturesNameOnlyTheirOwnKindAndDocument) {
  TZentaPDF pdf;
  const int32_t first = pdf.SelectedDocument();
  const int32_t font = pdf.AddStandardFont(8);
  const int32_t picture = AddPicture(pdf);
  ASSERT_NE(font, 0);
  ASSERT_NE(picture, 0);
  const int32_t second = pdf.NewDocument();
  EXPECT_EQ(pdf.SelectedFont(), 0);  // a document without fonts selects none
  const int32_t other = pdf.AddStandardFont(4);
  struct Case {
    const char* what;
    // Pointer to a member selector, so one loop can try SelectFont, SelectImage and
    // SelectDocument.
    int32_t (TZentaPDF::*select)(int32_t);
    int32_t handle;
    int32_t result;
  };
  const Case cases[] = {
      {"another document's font", &TZentaPDF::SelectFont, font, 0},
      {"another document's picture", &TZentaPDF::SelectImage, picture, 0},
      {"a font as a picture", &TZentaPDF::SelectImage, other, 0},
      {"a picture as a font", &TZentaPDF::SelectFont, picture, 0},
      {"a document as a font", &TZentaPDF::SelectFont, second, 0},
      {"a font as a document", &TZentaPDF::SelectDocument, other, 0},
      {"its own font", &TZentaPDF::SelectFont, other, 1},
  };
  for (const auto& c : cases) EXPECT_EQ((pdf.*c.select)(c.handle), c.result) << c.what;

  // Selecting a document selects its first font and picture.
  ASSERT_EQ(pdf.SelectDocument(first), 1);
  EXPECT_EQ(pdf.SelectedFont(), font);
  // An image width of 8 shows that the first document's picture is selected again.
  EXPECT_EQ(pdf.ImageWidth(), 8);
  // Removed, the document takes its font's and picture's handles with it, also after new
  // documents, fonts and pictures were made.
  ASSERT_EQ(pdf.RemoveDocument(first), 1);
  // New documents, fonts and pictures never reuse the removed document's handles.
  for (int i = 0; i < 3; ++i) {
    pdf.NewDocument();
    EXPECT_NE(pdf.AddStandardFont(8), font);
    EXPECT_NE(AddPicture(pdf), picture);
    EXPECT_EQ(pdf.SelectFont(font), 0);
    EXPECT_EQ(pdf.SelectImage(picture), 0);
    EXPECT_EQ(pdf.SelectDocument(first), 0);
  }
}

// A Type 1 font of an installed program is added and selected like the others; a text with a
// character outside its codes is not drawn at all (not drawn with the character left out).
TEST_F(ZentaPDFDrawingTest, Type1FontsDrawOnlyTextsTheirCodesHold) {
  // Under CI a missing font fails the test; elsewhere the test is skipped.
  const std::string program = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
  if (!std::filesystem::exists(program)) {
    if (testenv::UnderCI()) FAIL() << "font missing: " << program;
    GTEST_SKIP() << "font not installed: " << program;
  }
  TZentaPDFInside pdf;
  // A path that does not exist gives 0 and leaves no font selected.
  EXPECT_EQ(pdf.AddType1Font(u"/nonexistent/NimbusSans-Regular.t1"), 0);
  EXPECT_EQ(pdf.SelectedFont(), 0);
  const int32_t font = pdf.AddType1Font(WideFromUtf8(program));
  ASSERT_NE(font, 0);
  EXPECT_EQ(pdf.SelectedFont(), font);
  EXPECT_EQ(pdf.DrawRotatedText(72, 72, 30, u"Caf\u00E9 \u20AC"), 1);
  // П is outside the font's codes, so nothing of this text reaches the page.
  EXPECT_EQ(pdf.DrawRotatedText(72, 144, 0, u"Caf\u00E9 \u041F"), 0);
  const std::string content = pdf.SelDoc().PageTree().ExtractContent();
  EXPECT_NE(content.find("(Caf\xE9 \x80)"), std::string::npos) << content;
  // Only one Tj, the one from the first text, is on the page.
  EXPECT_EQ(content.find("Tj"), content.rfind("Tj")) << content;
  const auto* fonts =
      PDFCast<TPDFDictionary>(pdf.SelDoc().PageTree().GetResources()->FindValueByKeyName("Font", true));
  ASSERT_NE(fonts, nullptr);
  EXPECT_EQ(fonts->Count(), 1);
}

// Which calls set, reset or keep the error code. The order matters: the AES-256 case encrypts the
// document, so the next Encrypt gets 103, and NewDocument then gives an unencrypted document for
// the PDF/A case.
TEST_F(ZentaPDFDrawingTest, EveryCodeAndWhatResetsIt) {
  TZentaPDFInside pdf;
  // The permission value with every right allowed and a correct check byte.
  const int32_t all = TZentaPDF::EncodePermissions(1, 1, 1, 1, 1, 1, 1, 1);
  struct Case {
    const char* what;
    std::function<int32_t(TZentaPDFInside&)> run;
    int32_t result;
    int32_t code;  // -1: the code before stays
  };
  const Case cases[] = {
      {"strength 4", [&](auto& p) { return p.Encrypt(u"o", u"u", 4, all); }, 0, 101},
      {"strength -1", [&](auto& p) { return p.Encrypt(u"o", u"u", -1, all); }, 0, 101},
      {"permissions without their check byte", [&](auto& p) { return p.Encrypt(u"o", u"u", 1, 4); }, 0, 102},
      {"RC4 with a password PDFDocEncoding lacks", [&](auto& p) { return p.Encrypt(u"o", u"機密", 1, all); },
       0, 104},
      {"AES-128 with an owner password PDFDocEncoding lacks",
       [&](auto& p) { return p.Encrypt(u"ключ", u"u", 2, all); }, 0, 104},
      {"key 9", [&](auto& p) { return p.SetInformation(9, u"x"); }, 0, 202},
      {"version 1.8: refused without a code", [&](auto& p) { return p.SetInformation(0, u"1.8"); }, 0, 0},
      {"GetInformation resets", [&](auto& p) { return static_cast<int32_t>(p.GetInformation(2).size()); }, 0,
       0},
      {"ImageWidth resets", [&](auto& p) { return p.ImageWidth(); }, 0, 0},
      {"ImageHeight resets", [&](auto& p) { return p.ImageHeight(); }, 0, 0},
      {"SaveToFile resets", [&](auto& p) { return p.SaveToFile(apitest::W(dir_ / "saved.pdf")); }, 1, 0},
      {"drawing leaves it", [&](auto& p) { return p.DrawRotatedText(1, 1, 0, u"x"); }, 1, -1},
      {"selecting a page leaves it", [&](auto& p) { return p.SelectPage(1); }, 1, -1},
      {"transparency leaves it", [&](auto& p) { return p.SetTransparency(101); }, 0, -1},
      {"AES-256 takes any character", [&](auto& p) { return p.Encrypt(u"", u"機密", 3, all); }, 1, 0},
      {"encrypted already, whatever the arguments", [&](auto& p) { return p.Encrypt(u"o", u"u", 9, 4); }, 0,
       103},
      {"NewDocument resets", [&](auto& p) { return p.NewDocument() != 0 ? 1 : 0; }, 1, 0},
      {"PDF/A before encryption",
       [&](auto& p) {
         // PDF/A mode is set on the selected new document before Encrypt, and Encrypt then fails
         // with 601.
         p.SelDoc().SetPDFAMode(2);
         return p.Encrypt(u"o", u"u", 0, all);
       },
       0, 601},
  };
  for (const auto& c : cases) {
    pdf.FLastErrorCode = 777;
    EXPECT_EQ(c.run(pdf), c.result) << c.what;
    // A code of -1 means the 777 set before the call must still be there.
    EXPECT_EQ(pdf.LastErrorCode(), c.code == -1 ? 777 : c.code) << c.what;
  }
}

// A series of refused calls must leave the page content, the opacity count and the page count as
// they were, and drawing must still work afterwards.
TEST_F(ZentaPDFDrawingTest, BadArgumentsAreAnsweredWithoutChangingThePage) {
  TZentaPDFInside pdf;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(pdf.SelectedFont(), 0);
  EXPECT_EQ(pdf.SetTextSize(20), 1);  // adds and selects Helvetica first
  EXPECT_NE(pdf.SelectedFont(), 0);
  EXPECT_EQ(pdf.GetTextSize(), 20);
  // Content before the refused calls, for comparison afterwards.
  const std::string before = pdf.SelDoc().PageTree().ExtractContent();
  struct Case {
    const char* what;
    std::function<int32_t()> run;
    int32_t result;
  };
  const Case cases[] = {
      {"page beyond the last", [&] { return pdf.SelectPage(2); }, 0},
      {"page 0", [&] { return pdf.SelectPage(0); }, 0},
      {"angle above 360", [&] { return pdf.DrawRotatedText(1, 1, 360.5, u"x"); }, 0},
      {"angle below 0", [&] { return pdf.DrawRotatedText(1, 1, -1, u"x"); }, 0},
      {"angle not a number", [&] { return pdf.DrawRotatedText(1, 1, nan, u"x"); }, 0},
      {"position not a number", [&] { return pdf.DrawRotatedText(nan, 1, 0, u"x"); }, 0},
      {"empty text", [&] { return pdf.DrawRotatedText(1, 1, 0, u""); }, 0},
      {"a character Helvetica lacks", [&] { return pdf.DrawRotatedText(1, 1, 0, u"a→b"); }, 0},
      {"transparency 101", [&] { return pdf.SetTransparency(101); }, 0},
      {"transparency -1", [&] { return pdf.SetTransparency(-1); }, 0},
      {"no picture selected", [&] { return pdf.DrawImage(0, 0, 1, 1); }, 0},
      {"standard font 14", [&] { return pdf.AddStandardFont(14); }, 0},
      {"deleting the only page", [&] { return pdf.DeletePages(1, 1); }, 0},
  };
  // Every call returns 0.
  for (const auto& c : cases) EXPECT_EQ(c.run(), c.result) << c.what;
  EXPECT_EQ(pdf.SelDoc().PageTree().ExtractContent(), before);
  EXPECT_EQ(pdf.SelDoc().TransparencyCount(), 0);
  // The refused DeletePages left the single page in place.
  EXPECT_EQ(pdf.PageCount(), 1);
  // The font and size are put on the page again after a page change that did not happen.
  EXPECT_EQ(pdf.GetTextSize(), 20);
  // 360 is still an accepted angle, while 360.5 was refused.
  EXPECT_EQ(pdf.DrawRotatedText(1, 1, 360, u"x"), 1);
  EXPECT_EQ(pdf.DrawRotatedText(1, 1, 0, u"x"), 1);
}

}  // namespace
}  // namespace zenta
