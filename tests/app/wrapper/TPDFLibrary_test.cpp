// The wrapper: engine font names, colours, the default font, and what a failed load leaves.
#include "app/wrapper/TPDFLibrary.h"

#include <gtest/gtest.h>

#include "app/wrapper/WrapperColors.h"
#include "app/wrapper/WrapperFontNames.h"
#include "engine/api/TZentaPDF.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfOracles.h"
#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

using zenta::WideFromPath;

// Each record's face, style flags and charset byte give two names: the engine name adds a
// bracketed style and the code page in braces, and the subsetted name drops the braces. Only bold
// and italic reach the bracket, so bold with underline and strike-out gives "[Bold]", and an
// unstyled face such as Tahoma has no bracket. The charset picks the code page: 204 gives {1251}
// and 255 gives {437}, while 0, 1, 2 and 77 all give {1252}.
TEST(WrapperFontNamesTest, EngineNamesOfFontRecords) {
  struct Case {
    WideString face;
    uint8_t style;
    uint8_t charset;
    WideString engineName;
    WideString subsettedName;
  };
  const Case cases[] = {
      {u"Arial", fsBold | fsItalic, 0, u"Arial [BoldItalic] {1252}", u"Arial [BoldItalic]"},
      {u"Arial", fsBold | fsItalic, 1, u"Arial [BoldItalic] {1252}", u"Arial [BoldItalic]"},
      {u"Arial", fsBold | fsUnderline | fsStrikeOut, 2, u"Arial [Bold] {1252}", u"Arial [Bold]"},
      {u"Arial", fsItalic, 204, u"Arial [Italic] {1251}", u"Arial [Italic]"},
      {u"Tahoma", 0, 238, u"Tahoma {1250}", u"Tahoma"},
      {u"Tahoma", 0, 255, u"Tahoma {437}", u"Tahoma"},
      {u"MS Gothic", 0, 128, u"MS Gothic {932}", u"MS Gothic"},
      {u"Noto Sans CJK JP", fsUnderline, 134, u"Noto Sans CJK JP {936}", u"Noto Sans CJK JP"},
      {u"Zoë", 0, 77, u"Zoë {1252}", u"Zoë"},
  };
  for (const auto& c : cases) {
    TFontRecord font;
    font.Name = c.face;
    font.Style = c.style;
    font.Charset = c.charset;
    // The failure message prints the expected engine name as UTF-8, so a non-ASCII face like "Zoë"
    // shows readably.
    EXPECT_EQ(EngineFontName(font), c.engineName) << zenta::Utf8FromWide(c.engineName);
    EXPECT_EQ(SubsettedFontName(font), c.subsettedName) << zenta::Utf8FromWide(c.engineName);
  }
  // CharsetName gives the symbolic name for a charset byte it knows and an empty string for one it
  // has no name for, here 1.
  EXPECT_EQ(CharsetName(162), "TURKISH_CHARSET");
  EXPECT_EQ(CharsetName(1), "");
}

// A plain colour keeps red in the low byte, green in the next and blue in the third, each divided
// by 255, so 0x00808080 gives 128/255 on all three. A high byte of 0x80 or 0xFF marks a system
// colour whose low byte indexes a table. An index past that table, kColorNone and kColorDefault
// all come out black.
TEST(WrapperColorsTest, ColoursAsTheEngineTakesThem) {
  struct Case {
    const char* what;
    TColorValue color;
    std::array<double, 3> rgb;
  };
  const Case cases[] = {
      {"red", 0x000000FF, {1, 0, 0}},
      {"green", 0x0000FF00, {0, 1, 0}},
      {"blue", 0x00FF0000, {0, 0, 1}},
      {"grey", 0x00808080, {128 / 255.0, 128 / 255.0, 128 / 255.0}},
      {"window text", 0x80000008, {0, 0, 0}},
      {"window", 0x80000005, {1, 1, 1}},
      {"highlight", 0x8000000D, {0, 120 / 255.0, 215 / 255.0}},
      {"tooltip background", 0x80000018, {1, 1, 225 / 255.0}},
      {"a system index beyond the table", 0x800000FF, {0, 0, 0}},
      {"button face as newer libraries store it", 0xFF00000F, {240 / 255.0, 240 / 255.0, 240 / 255.0}},
      {"a newer system index beyond the table", 0xFF0000FF, {0, 0, 0}},
      {"none", kColorNone, {0, 0, 0}},
      {"default", kColorDefault, {0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ColorComponents(c.color), c.rgb) << c.what;
}

// ChooseDefaultFont walks its own candidates in order of preference and returns the first one
// installed. The match ignores case, but the name comes back as installed, so "georgia" stays
// lower-case. Arial Unicode MS outranks the other candidates, and Courier New outranks Arial and
// Verdana. With no candidate installed, the result is empty.
TEST(WrapperFontNamesTest, DefaultFontAmongTheInstalledFamilies) {
  struct Case {
    const char* what;
    std::vector<WideString> installed;
    WideString chosen;
  };
  const Case cases[] = {
      {"none installed", {u"DejaVu Sans", u"Liberation Serif"}, u""},
      {"nothing at all", {}, u""},
      {"Arial Unicode MS before every candidate",
       {u"Arial", u"Arial Unicode MS", u"Courier"},
       u"Arial Unicode MS"},
      {"candidates in their order", {u"Verdana", u"Arial", u"Courier New"}, u"Courier New"},
      {"without case, in the installed spelling", {u"georgia", u"DejaVu Sans"}, u"georgia"},
      {"the last candidate", {u"Comic Sans MS"}, u"Comic Sans MS"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChooseDefaultFont(c.installed), c.chosen) << c.what;
}

TEST(WrapperFontNamesTest, InstalledFamiliesComeFromFontconfig) {
  REQUIRE_TOOL("fc-list");
  const std::vector<WideString> families = InstalledFontFamilies();
  const std::string listed = pdforacle::RunTool({"fc-list", ":", "family"}).out;
  // Each family must appear somewhere in the output of "fc-list : family". This is a substring
  // check, so a family passes if it is part of a longer listed line.
  ASSERT_FALSE(families.empty());
  for (const WideString& family : families)
    EXPECT_NE(listed.find(zenta::Utf8FromWide(family)), std::string::npos) << zenta::Utf8FromWide(family);
  TPDFLibrary library;
  // The library's default comes from the same choice over the installed families.
  // DefaultFontIsValid is true exactly when that name is non-empty.
  EXPECT_EQ(library.DefaultFontName(), ChooseDefaultFont(families));
  EXPECT_EQ(library.DefaultFontIsValid(), !library.DefaultFontName().empty());
  EXPECT_EQ(library.DefaultFont().Name, library.DefaultFontName());
  // The default is chosen on first use; a font set before that stays.
  TPDFLibrary setFirst;
  TFontRecord font;
  font.Name = u"Set Before Use";
  setFirst.SetDefaultFont(font);
  EXPECT_EQ(setFirst.DefaultFont().Name, u"Set Before Use");
}

// A new library already holds two documents, and the default document with its fixed identifier is
// selected. It reports the engine banner as producer until SetProducer replaces it. The metadata
// setters round-trip Latin, Cyrillic and CJK text unchanged. EncodePermissions is static, and the
// all-true and all-false argument sets pin its two extreme encoded values.
TEST(WrapperTest, StartsWithTwoBlankDocumentsTheSecondSelected) {
  TPDFLibrary library;
  EXPECT_EQ(library.DocumentCount(), 2);
  EXPECT_EQ(library.DefaultDocumentID(), 0x58000001);
  EXPECT_EQ(library.SelectedDocument(), library.DefaultDocumentID());
  EXPECT_EQ(library.Producer(), zenta::kZentaPDFBanner);
  library.SetTitle(u"Titre");
  library.SetAuthor(u"Автор");
  library.SetSubject(u"主題");
  library.SetKeywords(u"k");
  library.SetCreator(u"c");
  library.SetProducer(u"p");
  EXPECT_EQ(library.Title(), u"Titre");
  EXPECT_EQ(library.Author(), u"Автор");
  EXPECT_EQ(library.Subject(), u"主題");
  EXPECT_EQ(library.Keywords(), u"k");
  EXPECT_EQ(library.Creator(), u"c");
  EXPECT_EQ(library.Producer(), u"p");
  EXPECT_EQ(TPDFLibrary::EncodePermissions(true, true, true, true, true, true, true, true), 3277055);
  EXPECT_EQ(TPDFLibrary::EncodePermissions(false, false, false, false, false, false, false, false), 13434880);
}

TEST(WrapperTest, LoadDocumentFileCodesLeaveTheDocumentListAsItWas) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("python3");
  testenv::ScratchDir dir;
  pdffixture::PdfOptions options;
  options.name = "Wrapped";
  pdffixture::WritePdf(options, dir / "plain.pdf");
  // qpdf writes locked.pdf with user password "u", owner password "o" and a 256-bit key, expecting
  // exit code 0.
  pdforacle::RunExpecting({"qpdf", "--encrypt", "u", "o", "256", "--", (dir / "plain.pdf").string(),
                           (dir / "locked.pdf").string()},
                          {0});
  testenv::WriteFile(dir / "junk.pdf", "junk");
  TPDFLibrary library;
  // A successful load returns 1, adds a third document to the two blank ones and selects it. That
  // selection is kept in loaded for the checks below.
  ASSERT_EQ(library.LoadDocumentFile(WideFromPath(dir / "plain.pdf"), u""), 1);
  const int32_t loaded = library.SelectedDocument();
  struct Case {
    const char* what;
    std::filesystem::path file;
    int32_t result;
  };
  // A protected file without its password gives 404, while a missing file and a non-PDF both give
  // 401. The missing case right after a 404 checks that the earlier code does not carry over.
  const Case cases[] = {
      {"protected without a password", dir / "locked.pdf", 404},
      {"missing, right after a 404", dir / "missing.pdf", 401},
      {"not a PDF", dir / "junk.pdf", 401},
      {"protected again", dir / "locked.pdf", 404},
  };
  // Every failure must leave the count at three and the loaded document selected. The title read
  // afterwards confirms that document's contents survived as well.
  for (const auto& c : cases) {
    EXPECT_EQ(library.LoadDocumentFile(WideFromPath(c.file), u""), c.result) << c.what;
    EXPECT_EQ(library.DocumentCount(), 3) << c.what;
    EXPECT_EQ(library.SelectedDocument(), loaded) << c.what;
  }
  EXPECT_EQ(library.Title(), u"Wrapped");
  // The protected file decrypted by the file-level copy opens without a password.
  EXPECT_EQ(library.DecryptFile(WideFromPath(dir / "locked.pdf"), WideFromPath(dir / "open.pdf"), u"u"), 1);
  // The decrypted copy loads with an empty password and carries the same title, so the copy keeps
  // the document's metadata.
  EXPECT_EQ(library.LoadDocumentFile(WideFromPath(dir / "open.pdf"), u""), 1);
  EXPECT_EQ(library.Title(), u"Wrapped");
}

// The windows' facts of a file, read at file level: what the document says, each failure by the
// engine's code (a protection the engine does not read apart from a wrong password).
TEST(WrapperTest, ReadFileFactsAsTheDocumentSaysThem) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("python3");
  testenv::ScratchDir dir;
  // The fixture has seven pages in a deep page tree and its own title, so page count and title can
  // be compared with what a full load reports.
  pdffixture::WritePdf({.name = "Facts", .pages = 7, .deepTree = true, .title = "Fact Title"},
                       dir / "plain.pdf");
  // This lock uses a 128-bit AES key, unlike the 256-bit one in the load test.
  pdforacle::RunExpecting({"qpdf", "--encrypt", "u", "o", "128", "--use-aes=y", "--",
                           (dir / "plain.pdf").string(), (dir / "locked.pdf").string()},
                          {0});
  testenv::WriteFile(dir / "junk.pdf", "junk");
  const std::string plain = testenv::ReadFile(dir / "plain.pdf");
  // rfind finds the last "/Root", taken as the trailer's. Inserting an /Encrypt dictionary with
  // the Adobe.PubSec filter just before it makes a file protected by a handler other than a
  // password.
  const size_t trailer = plain.rfind("/Root");
  ASSERT_NE(trailer, std::string::npos);
  testenv::WriteFile(
      dir / "pubsec.pdf",
      plain.substr(0, trailer) + "/Encrypt << /Filter /Adobe.PubSec /V 4 /R 4 >> " + plain.substr(trailer));
  TPDFLibrary library;
  // The plain file is also loaded normally, so its page count, title and author serve as the
  // expected facts.
  ASSERT_EQ(library.LoadDocumentFile(WideFromPath(dir / "plain.pdf"), u""), 1);
  struct Case {
    const char* file;
    const char16_t* password;
    int32_t code;
  };
  // ReadFileFacts separates failures more finely than LoadDocumentFile. Junk gives 409 here, where
  // a load gives 401, and the PubSec file gives 405 rather than the wrong-password 404. With the
  // right password, the locked file reads as code 1.
  const Case cases[] = {
      {"plain.pdf", u"", 1},     {"locked.pdf", u"", 404}, {"locked.pdf", u"u", 1},
      {"missing.pdf", u"", 401}, {"junk.pdf", u"", 409},   {"pubsec.pdf", u"", 405},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const TFileFacts facts = TPDFLibrary::ReadFileFacts(WideFromPath(dir / c.file), c.password);
    EXPECT_EQ(facts.Code, c.code);
    // On success the facts match the loaded document; on any failure the page count is zero and
    // title and author are empty.
    EXPECT_EQ(facts.PageCount, c.code == 1 ? library.PageCount() : 0);
    EXPECT_EQ(facts.Title, c.code == 1 ? library.Title() : u"");
    EXPECT_EQ(facts.Author, c.code == 1 ? library.Author() : u"");
  }
  // ReadFileFacts is static, and the document loaded in the library is still the plain file after
  // every case.
  EXPECT_EQ(library.PageCount(), 7);
  EXPECT_EQ(library.Title(), u"Fact Title");
  // A window's wrapper after a run: the engine as new, and working.
  library.ForgetFiles();
  // The loaded document is dropped, leaving only the two starting documents with the default one
  // selected again.
  EXPECT_EQ(library.DocumentCount(), 2);
  EXPECT_EQ(library.SelectedDocument(), library.DefaultDocumentID());
  // The locked file still opens with its user password after the reset.
  EXPECT_EQ(library.LoadDocumentFile(WideFromPath(dir / "locked.pdf"), u"u"), 1);
  EXPECT_EQ(library.Title(), u"Fact Title");
}

}  // namespace
}  // namespace folivane

namespace folivane {
namespace {

// The finishing road as the windows take it: inches from the top-left, a font record, a system
// colour, the encryption enumeration; the output read back by poppler.
TEST(WrapperTest, FinishesADocumentAsTheWindowsDo) {
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("python3");
  testenv::ScratchDir dir;
  pdffixture::PdfOptions options;
  options.name = "Wrap";
  options.pages = 2;
  const auto file = dir / "doc.pdf";
  pdffixture::WritePdf(options, file);
  TPDFLibrary library;
  // The document is loaded from this path and later saved back over the same file.
  ASSERT_EQ(library.LoadDocumentFile(zenta::WideFromPath(file), u""), 1);
  // From here on, coordinates are in inches measured from the top-left corner; SetOrigin returns 1
  // on success.
  library.SetPageMeasurementUnits(TPDFMeasurementUnits::pmuInchs);
  EXPECT_EQ(library.SetOrigin(TPDFOriginCoord::pocTopLeft), 1);
  library.SetTitle(u"Ωmega");
  TFontRecord font;
  font.Name = u"DejaVu Sans";
  font.Style = fsBold;
  // The second argument is the same text drawn below. A handle of 0 fails the test at once, since
  // every page selects this font.
  const int32_t handle = library.AddTrueTypeSubsettedFont(font, u"Zoë → €");
  ASSERT_NE(handle, 0);
  // Pages are numbered from 1. On each page the loop selects the page and sets font, size, colour
  // and transparency before DrawRotatedText, each call returning 1.
  for (int32_t page = 1; page <= library.PageCount(); ++page) {
    ASSERT_EQ(library.SelectPage(page), 1);
    ASSERT_EQ(library.SelectFont(handle), 1);
    ASSERT_EQ(library.SetTextSize(14), 1);
    ASSERT_EQ(library.SetTextColor(0x80000012), 1);  // button text: black
    ASSERT_EQ(library.SetTransparency(50), 1);
    ASSERT_EQ(library.DrawRotatedText(1, 2, 0, u"Zoë → €"), 1);
  }
  // Encrypts with owner password "o", user password "u" and 128-bit AES; only the second
  // permission flag is false.
  EXPECT_EQ(library.Encrypt(u"o", u"u", TPDFEncryptStrength::pes128AES,
                            TPDFLibrary::EncodePermissions(true, false, true, true, true, true, true, true)),
            1);
  // SaveToFile returns 1 on success, overwriting the file the document came from.
  ASSERT_EQ(library.SaveToFile(zenta::WideFromPath(file)), 1);
  const auto plain = dir / "plain.pdf";
  // qpdf decrypts with the user password, so poppler's tools read the copy without one.
  pdforacle::RunExpecting({"qpdf", "--password=u", "--decrypt", file.string(), plain.string()}, {0});
  const auto texts = pdforacle::PageTexts(plain);
  ASSERT_EQ(texts.size(), 2u);
  // Both pages must yield the full text on extraction, the non-Latin characters included.
  for (const auto& text : texts) EXPECT_NE(text.find("Zoë → €"), std::string::npos) << text;
  const auto fonts = pdforacle::RunExpecting({"pdffonts", plain.string()}, {0}).out;
  // One embedded subset of the bold face (its name as the font layer writes it).
  EXPECT_NE(fonts.find("DejaVu"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("Bold"), std::string::npos) << fonts;
  // pdffonts must report a CID TrueType font with Identity-H encoding, and the three yes columns
  // mark it embedded, subsetted and with a Unicode map.
  EXPECT_NE(fonts.find("CID TrueType      Identity-H       yes yes yes"), std::string::npos) << fonts;
  // With two pages the call succeeds. The second call fails because only one page is left, and the
  // count confirms that page was kept.
  EXPECT_TRUE(library.DeletePages2(1, 1));
  EXPECT_FALSE(library.DeletePages2(1, 1));  // the last page stays
  EXPECT_EQ(library.PageCount(), 1);
}

}  // namespace
}  // namespace folivane
