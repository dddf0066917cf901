// The document's resource registries: fonts, pictures, graphics states and tiling patterns made
// once per document, drawn on a page by the painter, saved and read back by the real readers
// (pdffonts, pdfimages, pdftoppm, qpdf).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/content/painter/TPDFPainter.h"
#include "engine/document/TPDFDocument.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace zenta {
namespace {

namespace fs = std::filesystem;

// Skips (or fails under CI) when an installed font the test reads is missing.
#define REQUIRE_FONT_FILE_AT(path)                                           \
  do {                                                                       \
    if (!fs::exists(path)) {                                                 \
      if (testenv::UnderCI()) FAIL() << "required font missing: " << (path); \
      GTEST_SKIP() << "font not installed: " << (path);                      \
    }                                                                        \
  } while (0)

// Follows the page tree root's /Kids to its first item and resolves that reference to the page
// dictionary. The casts are not checked, so the document must have a first page given by
// reference, as the blank documents and the files loaded in these tests do.
TPDFDictionary* FirstPage(TPDFDocument& doc) {
  auto* kids = PDFCast<TPDFArray>(doc.GetPagesDict()->FindValueByKeyName("Kids", true));
  auto* reference = PDFCast<TPDFIndRef>(kids->GetItem(0));
  return PDFCast<TPDFDictionary>(reference->Obj());
}

// Names Ref under Name in the page's resources of Kind, as the page tree does for the painter.
void UseOnPage(TPDFDocument& doc, std::string_view Kind, const std::string& Name, const TPDFIndRef* Ref) {
  // New objects are made through the document's structure so that they are written with the
  // document when it saves.
  TPDFStructure& arena = doc.Structure();
  // The page must already have a /Resources dictionary; this helper only fills in the
  // sub-dictionaries below it.
  auto* resources = PDFCast<TPDFDictionary>(FirstPage(doc)->FindValueByKeyName("Resources", true));
  auto* kind = PDFCast<TPDFDictionary>(resources->FindValueByKeyName(Kind, true));
  // The first use of a Kind such as Font or XObject creates its sub-dictionary, and later calls
  // add to that same one. Three fonts named in turn therefore end up as three entries under a
  // single /Font.
  if (kind == nullptr) {
    kind = arena.NewDictionary();
    resources->Add(Kind, kind);
  }
  // Ref is const, so a new reference carrying the same object and generation numbers is made in
  // the arena and entered under Name. The painter's content names the resource, and readers
  // resolve that name through this entry.
  kind->Add(Name, arena.NewIndirectRef(Ref->ObjNum, Ref->GenNum));
}

// The content text becomes a new stream object, and the page's /Contents is set to a reference to
// it. The FindFonts test appends to a loaded page's content instead, so that the page's own
// drawing is kept.
void SetPageContent(TPDFDocument& doc, std::string Content) {
  TPDFIndRef* contents = doc.NewObjRef(doc.Structure().NewStream(std::move(Content), false));
  FirstPage(doc)->Add("Contents", contents);
}

// Runs a reader and returns its output lines after the first skip lines. The exit code is only an
// EXPECT, so on failure the test goes on with whatever lines came back. With skip 2, the header
// row and the dashed rule of pdffonts and of pdfimages -list are dropped.
std::vector<std::string> ToolLines(const std::vector<std::string>& argv, int skip) {
  const auto result = testenv::RunCommand(argv);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  std::istringstream in(result.output);
  std::vector<std::string> lines;
  std::string line;
  for (int i = 0; std::getline(in, line); ++i)
    if (i >= skip) lines.push_back(line);
  return lines;
}

// A 40 x 20 mid-grey picture, as cjpeg makes it from a PPM.
std::string GreyJpeg(const testenv::ScratchDir& dir) {
  // A binary PPM with 40 columns, 20 rows and a maximum of 255, followed by 40 * 20 * 3 = 2400
  // bytes. Each byte is 0x80 = 128, so every pixel has equal red, green and blue at mid level.
  std::string ppm = "P6\n40 20\n255\n" + std::string(40 * 20 * 3, '\x80');
  testenv::WriteFile(dir / "grey.ppm", ppm);
  // The JPEG is written to grey.jpg and its bytes are read back, so each caller gets the picture
  // in memory.
  const auto result =
      testenv::RunCommand({"cjpeg", "-outfile", (dir / "grey.jpg").string(), (dir / "grey.ppm").string()});
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return testenv::ReadFile(dir / "grey.jpg");
}

// Registers three fonts, a picture and a graphics state, names them in the page's resources, and
// draws with each. The saved file is then read back by qpdf, pdffonts, pdfimages and pdftoppm.
TEST(DocumentResources, FontsPicturesAndOpacityOnAPageReadBackByTheReaders) {
  REQUIRE_TOOL("cjpeg");
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdfimages");
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  // Asks for font programs to be compressed; the Type 1 test shows that this setting yields a
  // /FlateDecode filter on the font file.
  doc.CompressFonts = 1;

  TPDFFont* helvetica = doc.NewStdFont(TPDFStdFont::sfHelvetica);
  TPDFFont* trueType = doc.NewTrueTypeFont("DejaVu Sans", true, false, false);
  // A subset holds only the glyphs of the given text. pdffonts must later report it as CID
  // TrueType under a tagged name.
  TPDFFont* subset = doc.NewSubsettedTrueTypeFont("DejaVu Serif", u"Subset \u0416", 0);
  ASSERT_NE(helvetica, nullptr);
  ASSERT_NE(trueType, nullptr);
  ASSERT_NE(subset, nullptr);
  EXPECT_EQ(doc.GetFontCount(), 3);
  EXPECT_TRUE(doc.IsFont(subset));
  // Looks the font up by its object number with generation 0.
  EXPECT_TRUE(doc.FontExists(trueType->IndRef()->ObjNum, 0));
  // Each registered resource gets a generated name with a prefix of its kind: ZentaPDFF for fonts,
  // ZentaPDFIm for pictures, ZentaPDFGS for graphics states and ZentaPDFTilingPattern for
  // patterns.
  for (const TPDFFont* font : {helvetica, trueType, subset})
    EXPECT_TRUE(font->FName.starts_with("ZentaPDFF"));

  TMemoryStream jpeg(GreyJpeg(dir));
  TPDFImage* picture = doc.NewImageFromStream(jpeg, 0, 0);
  ASSERT_NE(picture, nullptr);
  EXPECT_TRUE(picture->FName.starts_with("ZentaPDFIm"));
  EXPECT_EQ(doc.ImageCount(), 1);
  EXPECT_EQ(doc.Image(0), picture);

  const TPDFTransparencyGS half = doc.AddTransparency(50);
  EXPECT_TRUE(half.GSName.starts_with("ZentaPDFGS"));
  // The count matches the registered resources: three fonts, one picture and one state, 3 + 1 + 1
  // = 5. The form-field test shows that standard form fonts do not add to it.
  EXPECT_EQ(doc.IndexCount(), 5);

  // The painter writes only resource names into the content, so each name must also appear in the
  // page's resources.
  for (const TPDFFont* font : {helvetica, trueType, subset})
    UseOnPage(doc, "Font", font->FName, font->IndRef());
  UseOnPage(doc, "XObject", picture->FName, picture->FIndRef);
  UseOnPage(doc, "ExtGState", half.GSName, half.GS);
  TPDFPainter painter;
  painter.SelectFont(helvetica, 12);
  painter.DrawText(50, 700, "Standard");
  painter.SelectFont(trueType, 12);
  painter.DrawText(50, 680, "Embedded");
  painter.SelectFont(subset, 12);
  painter.DrawWideText(50, 660, u"Subset \u0416");
  painter.DrawImage(*picture, 300, 700, 80, 40);
  // A black square at half opacity over white paper reads as mid grey.
  painter.SetGS(half.GSName);
  painter.SetFillColor(0, 0, 0);
  // By the pixel checks, the second argument is the upper edge, so the square covers 0 to 100 in
  // both directions and contains the point (50, 50).
  painter.Rectangle(0, 100, 100, 100, true, false);
  SetPageContent(doc, painter.GetSource());

  const fs::path file = dir / "resources.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;

  // pdffonts: name type encoding emb sub uni object ID.
  const std::vector<std::string> fonts = ToolLines({"pdffonts", file.string()}, 2);
  // One row per font. The subset's descendant CID font is not listed as a row of its own.
  ASSERT_EQ(fonts.size(), 3u);
  std::string listing;
  for (const std::string& line : fonts) listing += line + "\n";
  EXPECT_NE(listing.find("Helvetica"), std::string::npos) << listing;
  EXPECT_NE(listing.find("DejaVuSans"), std::string::npos) << listing;
  EXPECT_NE(listing.find("CID TrueType"), std::string::npos) << listing;
  for (const std::string& line : fonts) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    // Fields are split on whitespace. A name containing spaces yields more fields, which is why
    // the columns are counted from the end.
    for (std::string field; fields >> field;) row.push_back(field);
    const bool standard = line.starts_with("Helvetica");
    // emb is the third field from the end before "uni object ID": columns emb sub uni num gen.
    ASSERT_GE(row.size(), 5u);
    // Counting from the end, the fields are emb, sub, uni, num and gen, so emb sits at size - 5.
    // Only the standard Helvetica font is unembedded.
    EXPECT_EQ(row[row.size() - 5], standard ? "no" : "yes") << line;
    // A subset is named by its tag and its face's PostScript name, one word in the listing.
    if (line.find("CID TrueType") != std::string::npos) {
      // Six capital letters, a plus sign and the face name, for example ABCDEF+DejaVuSerif.
      EXPECT_TRUE(std::regex_match(row[0], std::regex("[A-Z]{6}\\+DejaVuSerif"))) << line;
    }
  }

  // One picture. Its width, height and colour columns must read 40, 20 and rgb, and its encoding
  // must be jpeg, since cjpeg keeps the three channels of the PPM.
  const std::vector<std::string> images = ToolLines({"pdfimages", "-list", file.string()}, 2);
  ASSERT_EQ(images.size(), 1u);
  EXPECT_NE(images[0].find("40    20  rgb"), std::string::npos) << images[0];
  EXPECT_NE(images[0].find("jpeg"), std::string::npos) << images[0];

  // At 72 dpi one raster pixel is one point. gray holds one byte per pixel, stored row by row from
  // the top.
  const pdforacle::Raster page = pdforacle::RenderPage(file, 1, 72);
  // Converts a y coordinate measured from the bottom into a raster row: row = height - 1 - y. On a
  // raster 792 pixels high, y = 50 falls on row 741.
  const auto pixel = [&](int x, int yFromBottom) {
    return static_cast<int>(page.gray[static_cast<size_t>((page.height - 1 - yFromBottom) * page.width + x)]);
  };
  // Black at opacity 0.5 over white gives 255 * 0.5 = 127.5, which is checked as 128 within a
  // tolerance of 3.
  EXPECT_NEAR(pixel(50, 50), 128, 3);  // inside the half-opaque square
  EXPECT_EQ(pixel(200, 50), 255);      // paper beside it
}

TEST(DocumentResources, OpenTypeAndCJKFonts) {
  // The path is checked by hand here, as the REQUIRE_FONT_FILE_AT macro does, failing under CI and
  // skipping elsewhere.
  const fs::path nimbus = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
  if (!fs::exists(nimbus)) {
    if (testenv::UnderCI()) FAIL() << "font missing: " << nimbus;
    GTEST_SKIP() << "font not installed: " << nimbus;
  }
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  // Refused inputs must return null and leave the font count at 0: a stream that is no font, and
  // the CJK ids 0 and 17. Id 1 is accepted below.
  TMemoryStream notAFont(std::string("junk"));
  EXPECT_EQ(doc.NewOpenTypeFont(notAFont), nullptr);
  EXPECT_EQ(doc.NewCJKFont(0), nullptr);
  EXPECT_EQ(doc.NewCJKFont(17), nullptr);
  EXPECT_EQ(doc.GetFontCount(), 0);
  // The whole font file is read into memory and handed over as a stream.
  TMemoryStream source(testenv::ReadFile(nimbus));
  TPDFFont* openType = doc.NewOpenTypeFont(source);
  TPDFFont* cjk = doc.NewCJKFont(1);
  ASSERT_NE(openType, nullptr);
  ASSERT_NE(cjk, nullptr);
  EXPECT_EQ(doc.GetFontCount(), 2);

  for (const TPDFFont* font : {openType, cjk}) UseOnPage(doc, "Font", font->FName, font->IndRef());
  TPDFPainter painter;
  painter.SelectFont(openType, 12);
  painter.DrawWideText(50, 700, u"OpenType");
  painter.SelectFont(cjk, 12);
  painter.DrawWideText(50, 680, u"\u65e5\u672c");
  SetPageContent(doc, painter.GetSource());
  const fs::path file = dir / "kinds.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  const std::vector<std::string> fonts = ToolLines({"pdffonts", file.string()}, 2);
  ASSERT_EQ(fonts.size(), 2u);
  std::string listing;
  for (const std::string& line : fonts) listing += line + "\n";
  // Name, kind, then embedded or not.
  EXPECT_NE(listing.find("Nimbus Sans"), std::string::npos) << listing;
  // Because of its CFF outlines, the OpenType face becomes a CID Type 0C font with Identity-H
  // encoding and is embedded.
  EXPECT_NE(listing.find("CID Type 0C       Identity-H       yes"), std::string::npos) << listing;
  // CJK font 1 is a named font that is not embedded, with the UniJIS-UCS2-H encoding; the reader
  // supplies its glyphs.
  EXPECT_NE(listing.find("HeiseiKakuGo-W5"), std::string::npos) << listing;
  EXPECT_NE(listing.find("UniJIS-UCS2-H    no"), std::string::npos) << listing;
  // pdftotext must recover the drawn text, so the codes of the OpenType font map back to Unicode.
  EXPECT_EQ(pdforacle::PageText(file, 1).substr(0, 8), "OpenType");
}

// The fields of each pdffonts row (name type... emb sub uni num gen).
std::vector<std::vector<std::string>> FontRows(const fs::path& file) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& line : ToolLines({"pdffonts", file.string()}, 2)) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    rows.push_back(row);
  }
  return rows;
}

// Joins the fields with single spaces, collapsing pdffonts' column padding. For example
// {"DejaVuSans", "TrueType"} becomes "DejaVuSans TrueType", which lets a row be checked with
// starts_with.
std::string Joined(const std::vector<std::string>& row) {
  std::string text;
  for (const std::string& field : row) text += (text.empty() ? "" : " ") + field;
  return text;
}

// Registers a TrueType face from raw font bytes and a Type 3 subset, then checks how pdffonts
// lists them and that pdftotext extracts their text.
TEST(DocumentResources, TrueTypeFontsFromStreamsAndType3Subsets) {
  REQUIRE_FONT_FILE_AT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  REQUIRE_FONT_FILE_AT("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf");
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  doc.CompressFonts = 1;
  // Not a font, and a font whose CFF outlines a /FontFile2 cannot hold: nothing is registered.
  TMemoryStream junk(std::string("junk"));
  // The OpenType font file, whose outlines are CFF.
  TMemoryStream cff(testenv::ReadFile("/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"));
  EXPECT_EQ(doc.NewTrueTypeFontFromStream(junk), nullptr);
  EXPECT_EQ(doc.NewTrueTypeFontFromStream(cff), nullptr);
  EXPECT_EQ(doc.GetFontCount(), 0);

  TMemoryStream dejavu(testenv::ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
  TPDFFont* fromStream = doc.NewTrueTypeFontFromStream(dejavu);
  // A subset made this way has type ftSubset, and pdffonts lists it as a Type 3 font holding just
  // these four characters.
  TPDFFont* type3 = doc.NewSubsettedFont("DejaVu Serif", 0, u"Zoé\u0416");
  ASSERT_NE(fromStream, nullptr);
  ASSERT_NE(type3, nullptr);
  EXPECT_EQ(doc.GetFontCount(), 2);
  // The name comes from the font data itself, since no name is passed.
  EXPECT_EQ(fromStream->FFontName, "DejaVuSans");
  EXPECT_EQ(fromStream->FFontType, TPDFFontType::ftTrueTypeEmbed);
  EXPECT_EQ(type3->FFontType, TPDFFontType::ftSubset);
  // Widths come from the font's own metrics, so a wide W must measure more than a narrow i.
  EXPECT_GT(fromStream->CharWidth(u'W'), fromStream->CharWidth(u'i'));

  for (const TPDFFont* font : {fromStream, type3}) UseOnPage(doc, "Font", font->FName, font->IndRef());
  TPDFPainter painter;
  painter.SelectFont(fromStream, 12);
  painter.DrawWideText(50, 700, u"Streamed Café");
  painter.SelectFont(type3, 12);
  painter.DrawWideText(50, 680, u"Zoé\u0416");
  SetPageContent(doc, painter.GetSource());
  const fs::path file = dir / "stream-and-type3.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;

  const auto rows = FontRows(file);
  ASSERT_EQ(rows.size(), 2u);
  // name type encoding emb sub uni: the whole face embedded, and a Type 3 font of its own glyphs.
  EXPECT_TRUE(Joined(rows[0]).starts_with("DejaVuSans TrueType WinAnsi yes no no ")) << Joined(rows[0]);
  // Type 3 fonts have no name, so pdffonts shows [none]. The final yes means a ToUnicode map is
  // present, which lets Ж be extracted below.
  EXPECT_TRUE(Joined(rows[1]).starts_with("[none] Type 3 Custom yes no yes ")) << Joined(rows[1]);
  const std::string text = pdforacle::PageText(file, 1);
  // é lies outside ASCII and comes back through WinAnsi.
  EXPECT_NE(text.find("Streamed Café"), std::string::npos) << text;
  EXPECT_NE(text.find("Zoé\u0416"), std::string::npos) << text;
}

// A Type 1 font of an installed program: registered like the others (nothing for a file that is no
// font), its program compressed as the document asks, read back by the readers and found again
// in the saved file.
TEST(DocumentResources, Type1FontsFromInstalledPrograms) {
  // Registers a Type 1 font from an installed program file, checks how the saved file lists and
  // extracts it, then loads the file and finds the font again.
  const fs::path program = "/usr/share/fonts/type1/urw-base35/NimbusRoman-Bold.t1";
  REQUIRE_FONT_FILE_AT(program);
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  doc.CompressFonts = 1;
  // Taken before the refused calls, to show that a refusal creates no objects.
  const int objects = doc.GetObjCount();
  EXPECT_EQ(doc.NewType1Font((dir / "missing.t1").u16string()), nullptr);
  // An AFM file holds metrics only, not a font program, so it is refused like the missing file.
  EXPECT_EQ(doc.NewType1Font(u"/usr/share/fonts/type1/urw-base35/NimbusRoman-Bold.afm"), nullptr);
  EXPECT_EQ(doc.GetFontCount(), 0);
  EXPECT_EQ(doc.GetObjCount(), objects);

  TPDFFont* font = doc.NewType1Font(program.u16string());
  ASSERT_NE(font, nullptr);
  EXPECT_TRUE(doc.IsFont(font));
  EXPECT_TRUE(font->FName.starts_with("ZentaPDFF"));
  EXPECT_EQ(font->FFontType, TPDFFontType::ftType1);
  auto* descriptor = PDFCast<TPDFDictionary>(font->FontDict()->FindValueByKeyName("FontDescriptor", true));
  // Type 1 programs are stored under /FontFile. The descriptor is reached through the font
  // dictionary before any save.
  auto* fontFile = PDFCast<TPDFStream>(descriptor->FindValueByKeyName("FontFile", true));
  ASSERT_NE(fontFile, nullptr);
  // The effect of CompressFonts = 1.
  EXPECT_EQ(fontFile->Dictionary()->StringValue("Filter"), "FlateDecode");

  UseOnPage(doc, "Font", font->FName, font->IndRef());
  TPDFPainter painter;
  painter.SelectFont(font, 14);
  // æ, ø, å, the en dash and the curly quotes all exist in WinAnsi, so the single-byte encoding
  // carries them and pdftotext recovers them.
  painter.DrawWideText(50, 700, u"Roman bold \u00E6\u00F8\u00E5 \u2013 \u201Cquoted\u201D");
  SetPageContent(doc, painter.GetSource());
  const fs::path file = dir / "type1.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  EXPECT_TRUE(pdforacle::QpdfCheck(file).ok);
  const auto rows = FontRows(file);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(Joined(rows[0]).starts_with("NimbusRoman-Bold Type 1 WinAnsi yes no no ")) << Joined(rows[0]);
  EXPECT_NE(pdforacle::PageText(file, 1).find("Roman bold \u00E6\u00F8\u00E5 \u2013 \u201Cquoted\u201D"),
            std::string::npos);

  // Loading does not register fonts by itself; FindFonts does, and it returns how many fonts it
  // registered, here 1.
  TPDFDocument loaded;
  ASSERT_EQ(loaded.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay);
  ASSERT_EQ(loaded.FindFonts(), 1);
  EXPECT_EQ(loaded.GetFont(0)->FFontType, TPDFFontType::ftType1);
  EXPECT_EQ(loaded.GetFont(0)->FFontName, "NimbusRoman-Bold");
  // The width read back from the saved file must equal the width of the font as it was made.
  EXPECT_EQ(loaded.GetFont(0)->CharWidth(u'W'), font->CharWidth(u'W'));
}

// Writes three fonts into a file, loads it, registers the loaded fonts with FindFonts, and draws
// with them again through their existing objects.
TEST(DocumentResources, FindFontsRegistersTheFontsOfALoadedFileOnce) {
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  const fs::path source = dir / "fonts.pdf";
  {
    // The writer document lives in its own scope, so it is destroyed once its file is saved and
    // before the load below.
    TPDFDocument doc;
    ASSERT_TRUE(doc.CreateBlank());
    TPDFFont* helvetica = doc.NewStdFont(TPDFStdFont::sfHelvetica);
    TPDFFont* trueType = doc.NewTrueTypeFont("DejaVu Sans", true, false, false);
    TPDFFont* subset = doc.NewSubsettedTrueTypeFont("DejaVu Serif", u"Один", 0);
    ASSERT_NE(trueType, nullptr);
    ASSERT_NE(subset, nullptr);
    for (const TPDFFont* font : {helvetica, trueType, subset})
      UseOnPage(doc, "Font", font->FName, font->IndRef());
    TPDFPainter painter;
    painter.SelectFont(subset, 12);
    painter.DrawWideText(50, 700, u"Один");
    SetPageContent(doc, painter.GetSource());
    ASSERT_TRUE(doc.SaveToFile(source.u16string()));
  }

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadFromFile(source.u16string(), u""), TVRXLoadResult::lrOkay);
  // Three fonts: the subset's descendant CID font is part of its Type0 font, not one of its own.
  ASSERT_EQ(doc.FindFonts(), 3);
  // A second call finds only fonts already registered and adds none, so it returns 0.
  EXPECT_EQ(doc.FindFonts(), 0);
  EXPECT_EQ(doc.IndexCount(), 3);
  std::map<TPDFFontType, TPDFFont*> byKind;
  // Keyed by font type. Three distinct keys show that each kind came back once.
  for (int i = 0; i < doc.GetFontCount(); ++i) byKind[doc.GetFont(i)->FFontType] = doc.GetFont(i);
  ASSERT_EQ(byKind.size(), 3u);
  ASSERT_EQ(byKind.count(TPDFFontType::ftStandard), 1u);
  ASSERT_EQ(byKind.count(TPDFFontType::ftTrueTypeEmbed), 1u);
  ASSERT_EQ(byKind.count(TPDFFontType::ftTrueTypeCID), 1u);
  EXPECT_EQ(byKind[TPDFFontType::ftStandard]->FFontName, "Helvetica");
  EXPECT_EQ(byKind[TPDFFontType::ftTrueTypeEmbed]->FFontName, "DejaVuSans");
  TPDFFont* trueType = byKind[TPDFFontType::ftTrueTypeEmbed];
  // FixWideText keeps only the characters the subset holds. In "Один Z", the space and Z were
  // never in the subset's text, so only "Один" is kept.
  TPDFFont* subset = byKind[TPDFFontType::ftTrueTypeCID];
  // The subset's codes come back from its ToUnicode map: its own characters and nothing more.
  EXPECT_EQ(subset->FixWideText(u"Один Z"), u"Один");

  // The found fonts draw again through their existing objects.
  UseOnPage(doc, "Font", trueType->FName, trueType->IndRef());
  UseOnPage(doc, "Font", subset->FName, subset->IndRef());
  TPDFPainter painter;
  painter.SelectFont(trueType, 12);
  painter.DrawWideText(50, 650, u"Again");
  painter.SelectFont(subset, 12);
  // The same four characters in reverse order; every one is already in the subset.
  painter.DrawWideText(50, 630, u"нидО");
  TPDFIndRef* added = doc.NewObjRef(doc.Structure().NewStream(painter.GetSource(), false));
  // The loaded page's /Contents may be an array or a single reference. If it is an array, the new
  // stream is appended to it.
  auto* contents = PDFCast<TPDFArray>(FirstPage(doc)->FindValueByKeyName("Contents", true));
  if (contents == nullptr) {
    auto* first = PDFCast<TPDFIndRef>(FirstPage(doc)->FindValueByKeyName("Contents", false));
    ASSERT_NE(first, nullptr);
    // Otherwise an array is built with a reference to the old content first and the new stream
    // second. That order draws the new text after the page's own drawing and keeps "Один".
    contents =
        doc.Structure().NewArray({doc.Structure().NewIndirectRef(first->ObjNum, first->GenNum), added});
    FirstPage(doc)->Add("Contents", contents);
  } else {
    contents->Add(added);
  }
  const fs::path file = dir / "again.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  // Still three rows, so drawing with the found fonts added no font object.
  EXPECT_EQ(FontRows(file).size(), 3u);  // no font object was added
  const std::string text = pdforacle::PageText(file, 1);
  EXPECT_NE(text.find("Один"), std::string::npos) << text;
  EXPECT_NE(text.find("Again"), std::string::npos) << text;
  EXPECT_NE(text.find("нидО"), std::string::npos) << text;
}

// AddTransparency clamps the percentage to 0..100 and keeps one state object per clamped value.
// Both /ca and /CA are written as the value divided by 100, for example 33 → 0.33.
TEST(DocumentResources, OneStatePerClampedPercentage) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  struct Case {
    int asked;
    int held;
    const char* value;
  };
  const Case cases[] = {{50, 50, "0.5"}, {100, 100, "1"}, {150, 100, "1"}, {-20, 0, "0"},
                        {0, 0, "0"},     {50, 50, "0.5"}, {33, 33, "0.33"}};
  std::map<int, int32_t> objectOf;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // 150 is held as 100 and -20 as 0. The repeated 50 and the repeated 0 must return the object
    // made the first time.
    const TPDFTransparencyGS state = doc.AddTransparency(c.asked);
    EXPECT_EQ(state.Transparency, c.held);
    // The first time a held value appears, its object number is recorded; every later request for
    // that value must return the same number.
    if (objectOf.contains(c.held)) {
      EXPECT_EQ(state.GS->ObjNum, objectOf[c.held]);
    }
    objectOf[c.held] = state.GS->ObjNum;
    auto* dict = PDFCast<TPDFDictionary>(state.GS->Obj());
    ASSERT_NE(dict, nullptr);
    // The dictionary's exact output is checked: fill alpha (/ca) and stroke alpha (/CA) are equal,
    // and /SMask is /None.
    EXPECT_EQ(dict->Output(), std::string("<<\n/Type /ExtGState\n/SMask /None\n/ca ") + c.value + "\n/CA " +
                                  c.value + "\n>>\n");
  }
  // The distinct held values are 50, 100, 0 and 33, which makes four states out of seven requests.
  EXPECT_EQ(doc.TransparencyCount(), 4);

  // Blend modes are also kept one object per mode: asking for Multiply twice returns the same
  // object.
  const TPDFBlendModeGS multiply = doc.AddBlendMode(TPDFBlendMode::bmMultiply);
  EXPECT_EQ(doc.AddBlendMode(TPDFBlendMode::bmMultiply).GS->ObjNum, multiply.GS->ObjNum);
  EXPECT_EQ(PDFCast<TPDFDictionary>(multiply.GS->Obj())->StringValue("BM"), "Multiply");
  // The value 40 is outside the enumeration and is written as /Normal.
  EXPECT_EQ(
      PDFCast<TPDFDictionary>(doc.AddBlendMode(static_cast<TPDFBlendMode>(40)).GS->Obj())->StringValue("BM"),
      "Normal");
}

// Pictures that are refused must return null and create no objects.
TEST(DocumentResources, RefusedPicturesAndMetafilesLeaveNothing) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  const int objects = doc.GetObjCount();
  TMemoryStream junk(std::string("not a picture at all"));
  EXPECT_EQ(doc.NewImageFromStream(junk, 0, 0), nullptr);
  TMemoryStream empty;
  EXPECT_EQ(doc.NewImageFromStream(empty, 0, 0), nullptr);
  // Four bytes that NewImageFromMetafile refuses.
  TMemoryStream metafile(std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(doc.NewImageFromMetafile(metafile, 0, 0), nullptr);
  EXPECT_EQ(doc.ImageCount(), 0);
  EXPECT_EQ(doc.GetObjCount(), objects);
  // Index lookups outside the registry, such as an empty picture list or a negative font index,
  // return null.
  EXPECT_EQ(doc.Image(0), nullptr);
  EXPECT_EQ(doc.GetFont(-1), nullptr);
}

// Each new picture is told the no-embed font names the document holds when it is made: a copy of
// the list set, nothing once it is cleared.
TEST(DocumentResources, PicturesAreToldTheNoEmbedFontList) {
  REQUIRE_TOOL("cjpeg");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  const std::string jpeg = GreyJpeg(dir);
  // Each call makes a new picture from the same JPEG bytes and returns its list, or "(none)" if
  // the picture was refused.
  const auto picture = [&] {
    TMemoryStream stream(jpeg);
    TPDFImage* made = doc.NewImageFromStream(stream, 0, 0);
    EXPECT_NE(made, nullptr);
    return made == nullptr ? std::string("(none)") : made->FNoEmbedFontList;
  };
  EXPECT_EQ(picture(), "");
  std::vector<std::string> names = {"Arial", "Nimbus Sans"};
  doc.SetNoEmbedFontList(names);
  // Changing the caller's vector after the set leaves the document's list unchanged, so the
  // document keeps its own copy.
  names.push_back("Later");
  EXPECT_EQ(doc.NoEmbedFontList(), (std::vector<std::string>{"Arial", "Nimbus Sans"}));
  // Each name is wrapped in its own VRXNoEmbedFont tags, in the order the names were set.
  EXPECT_EQ(picture(), "<VRXNoEmbedFont>Arial</VRXNoEmbedFont><VRXNoEmbedFont>Nimbus Sans</VRXNoEmbedFont>");
  doc.ClearNoEmbedFontList();
  EXPECT_TRUE(doc.NoEmbedFontList().empty());
  EXPECT_EQ(picture(), "");
}

// ReleaseImage hands the picture to the caller as a unique_ptr and removes it from the document.
TEST(DocumentResources, ReleasedPictureLeavesTheRegistryAlive) {
  REQUIRE_TOOL("cjpeg");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  TMemoryStream jpeg(GreyJpeg(dir));
  TPDFImage* picture = doc.NewImageFromStream(jpeg, 0, 0);
  ASSERT_NE(picture, nullptr);
  std::unique_ptr<TPDFImage> released = doc.ReleaseImage(picture);
  EXPECT_EQ(released.get(), picture);
  EXPECT_FALSE(doc.IsImage(picture));
  // The picture is no longer registered, so releasing it again returns null.
  EXPECT_EQ(doc.ReleaseImage(picture), nullptr);
  // The released picture still works on its own: its width of 40 comes from the 40 x 20 JPEG.
  EXPECT_EQ(released->FWidth, 40);
}

// Image lists follow the same registry rules as pictures: they are registered when made, and they
// can be released, checked and refused.
TEST(DocumentResources, ImageListsAreKeptAndReleasedLikePictures) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  TPDFImageList* first = doc.NewImageList();
  TPDFImageList* second = doc.NewImageList();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first, second);
  EXPECT_TRUE(doc.IsImageList(first));
  // A null pointer is never a registered list.
  EXPECT_FALSE(doc.IsImageList(nullptr));
  std::unique_ptr<TPDFImageList> released = doc.ReleaseImageList(first);
  EXPECT_EQ(released.get(), first);
  EXPECT_FALSE(doc.IsImageList(first));
  EXPECT_TRUE(doc.IsImageList(second));
  // Releasing the same list twice returns null the second time.
  EXPECT_EQ(doc.ReleaseImageList(first), nullptr);
  // The released list lives on with its pictures; a list another document holds is not this one's.
  released->Add({2, 40, 30});
  // The first entry added reports a pixel width of 40.
  EXPECT_EQ(released->IntProperty(0, TPDFImageList::kPixelWidth), 40);
  TPDFDocument other;
  // Registries are per document: another document neither recognises this list nor releases it.
  EXPECT_FALSE(other.IsImageList(second));
  EXPECT_EQ(other.ReleaseImageList(second), nullptr);
  // A load empties the registry.
  ASSERT_TRUE(doc.CreateBlank());
  // After CreateBlank, a list made earlier is no longer registered.
  EXPECT_FALSE(doc.IsImageList(second));
}

// StandardFont returns one of the standard fonts for form fields and also enters it in the form's
// /DR /Font under its short name.
TEST(DocumentResources, StandardFontsForFormFields) {
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  doc.NewAcroForm();
  ASSERT_TRUE(doc.HasFormData());
  // Taken after the form is made, to show that form fonts never enter the counted registry.
  const int counted = doc.IndexCount();
  struct Case {
    int id;
    const char* name;
    const char* baseFont;
  };
  // Ids 20 and -1 both fall back to Helv/Helvetica. Ids 0, 11 and 13 choose Courier,
  // Times-BoldItalic and ZapfDingbats.
  const Case cases[] = {{20, "Helv", "Helvetica"},
                        {-1, "Helv", "Helvetica"},
                        {0, "Cour", "Courier"},
                        {11, "TiBI", "Times-BoldItalic"},
                        {13, "ZaDb", "ZapfDingbats"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    TPDFIndRef* reference = doc.StandardFont(c.id);
    ASSERT_NE(reference, nullptr);
    auto* font = PDFCast<TPDFDictionary>(reference->Obj());
    EXPECT_EQ(font->StringValue("BaseFont"), c.baseFont);
    EXPECT_EQ(font->StringValue("Name"), c.name);
    // The form's default resources must name the same object that StandardFont returned.
    auto* fonts = PDFCast<TPDFDictionary>(doc.AcroForm()->DRDict()->FindValueByKeyName("Font", true));
    ASSERT_NE(fonts, nullptr);
    auto* named = PDFCast<TPDFIndRef>(fonts->FindValueByKeyName(c.name, false));
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->ObjNum, reference->ObjNum);
  }
  EXPECT_EQ(doc.IndexCount(), counted);
  // The first font sets the form's default appearance.
  EXPECT_EQ(doc.AcroForm()->FormDict()->StringValue("DA"), "/Helv 0 Tf 0 0 0 rg");
}

TEST(DocumentResources, TilingPatternsTileTheirForm) {
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  TPDFStructure& arena = doc.Structure();
  // A 20 x 20 cell whose lower-left 10 x 10 quarter is black.
  auto* formDict = PDFCast<TPDFDictionary>(
      arena.Decode("<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 20 20] /Resources << >> >>"));
  // The drawing "0 g 0 0 10 10 re f" fills the lower-left 10 x 10 quarter of the 20 x 20 cell with
  // black.
  TPDFStream* form = arena.NewStreamWithDict("0 g 0 0 10 10 re f\n", formDict);
  form->SetStream(form->Stream());
  // A form with no /BBox, and one whose box is 20 wide but 0 high; both are used below as forms
  // that are refused.
  auto* boxless = PDFCast<TPDFDictionary>(arena.Decode("<< /Subtype /Form >>"));
  auto* flat = PDFCast<TPDFDictionary>(arena.Decode("<< /Subtype /Form /BBox [0 0 20 0] >>"));

  // The pattern is registered under the name "checks" and gets a generated ZentaPDFTilingPattern
  // name.
  const TPDFTilingPattern* pattern = doc.NewTilingPattern("checks", form);
  ASSERT_NE(pattern, nullptr);
  EXPECT_TRUE(pattern->CSName.starts_with("ZentaPDFTilingPattern"));
  // The same pattern name a second time is refused.
  EXPECT_EQ(doc.NewTilingPattern("checks", form), nullptr);
  EXPECT_EQ(doc.NewTilingPattern("no box", arena.NewStreamWithDict("", boxless)), nullptr);
  EXPECT_EQ(doc.NewTilingPattern("flat box", arena.NewStreamWithDict("", flat)), nullptr);
  EXPECT_EQ(doc.NewTilingPattern("no box", form), nullptr);  // the name stays taken

  // The pattern stream drops the form's /Subtype and /FormType. It sets /PatternType 1 and takes
  // /XStep and /YStep from the box's width and height, 20 and 20.
  auto* patternDict = PDFCast<TPDFStream>(pattern->CS->Obj())->Dictionary();
  EXPECT_EQ(patternDict->FindIndexByKeyName("Subtype"), -1);
  EXPECT_EQ(patternDict->FindIndexByKeyName("FormType"), -1);
  EXPECT_EQ(patternDict->IntValue("PatternType", 0), 1);
  EXPECT_EQ(patternDict->IntValue("XStep", 0), 20);
  EXPECT_EQ(patternDict->IntValue("YStep", 0), 20);

  UseOnPage(doc, "Pattern", pattern->CSName, pattern->CS);
  TPDFPainter painter;
  // The fill is selected by the pattern's resource name, so the pattern must also be entered under
  // /Pattern, as done above.
  painter.SetFillPattern(pattern->CSName);
  // The same argument order as in the first test: an 80 x 80 square from the origin, filled with
  // the tiles.
  painter.Rectangle(0, 80, 80, 80, true, false);
  SetPageContent(doc, painter.GetSource());
  const fs::path file = dir / "pattern.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  const pdforacle::Raster page = pdforacle::RenderPage(file, 1, 72);
  const auto pixel = [&](int x, int yFromBottom) {
    return static_cast<int>(page.gray[static_cast<size_t>((page.height - 1 - yFromBottom) * page.width + x)]);
  };
  // Tiles repeat every 20 points from the origin. (5, 5) lies in the black quarter of the first
  // cell.
  EXPECT_EQ(pixel(5, 5), 0);
  // 45 mod 20 = 5 and 25 mod 20 = 5, so this point falls in the black quarter of another cell.
  EXPECT_EQ(pixel(45, 25), 0);
  // (15, 15) lies in the unfilled part of the first cell.
  EXPECT_EQ(pixel(15, 15), 255);
  EXPECT_EQ(pixel(95, 5), 255);  // outside the filled square
}

// SetMinimumVersion raises the version only to a larger, well-formed minimum. Malformed minimums
// such as "1.10", "17", "0.0" and "x.y" leave the version as it is, and a document with no version
// takes the minimum.
TEST(DocumentResources, MinimumVersion) {
  struct Case {
    const char* current;  // nil: a document never given a version
    const char* minimum;
    const char* result;
  };
  const Case cases[] = {{"1.4", "1.7", "1.7"},  {"1.7", "1.7", "1.7"},  {"2.0", "1.7", "2.0"},
                        {"1.4", "1.10", "1.4"}, {"1.4", "17", "1.4"},   {"1.4", "0.0", "1.4"},
                        {"1.4", "x.y", "1.4"},  {nullptr, "1.5", "1.5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current ? c.current : "none") + " " + c.minimum);
    TPDFDocument doc;
    if (c.current != nullptr) doc.SetVersion(c.current);
    doc.SetMinimumVersion(c.minimum);
    // For example, 1.4 with minimum 1.7 becomes 1.7, while 2.0 with minimum 1.7 stays 2.0.
    EXPECT_EQ(doc.Version(), c.result);
  }
}

// Optional content groups: they are made, counted, looked up by a 1-based index, hidden, saved,
// loaded again and deleted.
TEST(DocumentResources, OptionalContentGroups) {
  REQUIRE_TOOL("qpdf");
  testenv::ScratchDir dir;
  TPDFDocument doc;
  ASSERT_TRUE(doc.CreateBlank());
  EXPECT_EQ(doc.OCGCount(), 0);
  // Null is never reported as visible.
  EXPECT_FALSE(doc.GetOCGVisible(nullptr));
  TPDFIndRef* first = doc.NewOCG(u"First");
  TPDFIndRef* second = doc.NewOCG(u"Zweite \u00c4");
  EXPECT_EQ(doc.OCGCount(), 2);
  // OCGRef counts from 1: index 2 is the second group, and 3 is past the end.
  EXPECT_EQ(doc.OCGRef(2)->ObjNum, second->ObjNum);
  EXPECT_EQ(doc.OCGRef(3), nullptr);
  EXPECT_EQ(doc.OCGName(second), u"Zweite \u00c4");
  EXPECT_TRUE(doc.GetOCGVisible(first));
  // Setting a state the group already has still returns true.
  EXPECT_TRUE(doc.SetOCGVisible(first, false));
  EXPECT_TRUE(doc.SetOCGVisible(first, false));
  EXPECT_FALSE(doc.GetOCGVisible(first));
  EXPECT_TRUE(doc.GetOCGVisible(second));
  // Both groups are in the print list, the hidden one included.
  ASSERT_EQ(doc.GetPrintOCGList().size(), 2u);

  const fs::path file = dir / "ocg.pdf";
  ASSERT_TRUE(doc.SaveToFile(file.u16string()));
  const auto check = pdforacle::QpdfCheck(file);
  EXPECT_TRUE(check.ok) << check.output;
  TPDFDocument saved;
  ASSERT_EQ(saved.LoadFromFile(file.u16string(), u""), TVRXLoadResult::lrOkay);
  EXPECT_EQ(saved.OCGCount(), 2);
  // The hidden state survives the save: the first group loads as hidden.
  EXPECT_FALSE(saved.GetOCGVisible(saved.OCGRef(1)));
  auto* properties = PDFCast<TPDFDictionary>(saved.GetRootDict()->FindValueByKeyName("OCProperties", true));
  auto* defaults = PDFCast<TPDFDictionary>(properties->FindValueByKeyName("D", true));
  // The saved defaults list the one hidden group under /OFF, and both groups under /Order.
  EXPECT_EQ(PDFCast<TPDFArray>(defaults->FindValueByKeyName("OFF", true))->Count(), 1);
  EXPECT_EQ(PDFCast<TPDFArray>(defaults->FindValueByKeyName("Order", true))->Count(), 2);

  // The loaded document can change visibility too: the first group is shown again.
  EXPECT_TRUE(saved.SetOCGVisible(saved.OCGRef(1), true));
  EXPECT_TRUE(saved.GetOCGVisible(saved.OCGRef(1)));
  TPDFIndRef* gone = saved.OCGRef(1);
  // Deleting a group leaves one.
  EXPECT_TRUE(saved.DeleteOCG(gone));
  EXPECT_EQ(saved.OCGCount(), 1);
}

}  // namespace
}  // namespace zenta
