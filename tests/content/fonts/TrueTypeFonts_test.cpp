// Simple TrueType fonts of installed faces: names, encodings and widths over fake font services
// with a font made by fontTools, then real faces read back by pdffonts, pdftotext, qpdf and mutool.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/base/WideText.h"
#include "engine/content/fonts/EngineFontName.h"
#include "engine/content/fonts/FontDataTables.h"
#include "engine/content/fonts/TFontServices.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/content/fonts/FontPageWriter.h"
#include "tests/content/fonts/FontTestSupport.h"

namespace {

using zenta::TPDFFont;

// Font services that answer every request with one face and keep the requests.
class FakeServices : public zenta::IFontServices {
 public:
  explicit FakeServices(std::shared_ptr<const zenta::TFontFace> face) : face_(std::move(face)) {}
  // Records each request before returning the one face, so tests can check the family and boldness
  // that NewTrueTypeFont asked for and how many times it asked.
  std::shared_ptr<const zenta::TFontFace> Realize(const zenta::TFontRequest& request) override {
    requests.push_back(request);
    return face_;
  }
  // Ignores the text to cover and goes through Realize, so these calls are recorded too and return
  // the same face.
  std::shared_ptr<const zenta::TFontFace> RealizeCovering(const zenta::TFontRequest& request,
                                                          std::u32string_view) override {
    return Realize(request);
  }
  // Public so tests can read the recorded requests in call order.
  std::vector<zenta::TFontRequest> requests;

 private:
  std::shared_ptr<const zenta::TFontFace> face_;
};

// The made font as a file (embedding reads the face's file) and its face.
struct MadeFace {
  // The made font is written into this directory, and the face refers to that file;
  // UnreadableOrCffDataIsNotEmbedded removes the file from here to make embedding fail.
  testenv::ScratchDir dir;
  fonttest::MadeFont made;
  std::shared_ptr<const zenta::TFontFace> face;
  // Makes the font bytes for the named variant, writes them as f.ttf and opens face 0 of that
  // file; tests check face against null before they use it.
  explicit MadeFace(const std::string& variant) : made(fonttest::MakeTestFont(variant)) {
    testenv::WriteFile(dir / "f.ttf", made.bytes);
    face = zenta::TFontFace::FromFile((dir / "f.ttf").string(), 0);
  }
  // A value in font units as 1/1000 em, rounded.
  int Scaled(int units) const {
    // Scales by the unitsPerEm recorded in the made font's facts; if unitsPerEm were 2048, 1401
    // units would give 1401 * 1000 / 2048 = 684.08, rounded to 684.
    return static_cast<int>(std::lround(units * 1000.0 / fonttest::Int(*made.facts.Find("unitsPerEm"))));
  }
};

// Gives the value's output text, or an empty string when the key is absent, so a missing entry
// never equals a non-empty expectation.
std::string Value(const zenta::TPDFDictionary* dict, std::string_view key) {
  const zenta::TPDFObject* value = dict->FindValueByKeyName(key, false);
  return value == nullptr ? "" : value->Output();
}

// Joins every key as /Name in dictionary order, so one comparison checks both which entries exist
// and in what order they were added.
std::string Keys(const zenta::TPDFDictionary* dict) {
  std::string keys;
  for (const zenta::TPDFEntry& entry : dict->Entries()) keys += "/" + entry.Key->Name();
  return keys;
}

TEST(EngineFontName, PartsOfTheName) {
  struct Case {
    std::string text, face;
    bool bold, italic;
    int codePage, charset;
  };
  // The text splits into a face, a [Bold], [Italic] or [BoldItalic] part and a {n} code page;
  // surrounding whitespace is trimmed. CodePage is -1 when there is no closed braces part, and 0
  // when the braces hold no number or a number too large. Charset follows the code page as listed,
  // and is 1 wherever the code page is -1 or 0.
  const Case cases[] = {
      {"Arial {1252}", "Arial", false, false, 1252, 0},
      {"Arial", "Arial", false, false, -1, 1},
      {"Times New Roman [Bold] {1251}", "Times New Roman", true, false, 1251, 204},
      {"Arial [Bold] {932}", "Arial", true, false, 932, 128},
      {"Arial {1252", "Arial {1252", false, false, -1, 1},
      {"Arial [Italic]", "Arial", false, true, -1, 1},
      {"Times New Roman [BoldItalic] {1250}", "Times New Roman", true, true, 1250, 238},
      {"Arial {cp} tail", "Arial", false, false, 0, 1},
      {" Arial\t{437}", "Arial", false, false, 437, 255},
      {"Arial [Italic] [Bold]", "Arial", false, true, -1, 1},  // tested in order: the earlier one wins last
      {"\xE4\xB8\xAD\xE6\x96\x87 [Bold]", "\xE4\xB8\xAD\xE6\x96\x87", true, false, -1, 1},
      {"Arial {99999999999}", "Arial", false, false, 0, 1},
  };
  // Each expectation streams the input text, so a failure names its case.
  for (const Case& c : cases) {
    const zenta::TEngineFontName name = zenta::ParseEngineFontName(c.text);
    EXPECT_EQ(name.Face, c.face) << c.text;
    EXPECT_EQ(name.Bold, c.bold) << c.text;
    EXPECT_EQ(name.Italic, c.italic) << c.text;
    EXPECT_EQ(name.CodePage, c.codePage) << c.text;
    EXPECT_EQ(name.Charset, c.charset) << c.text;
  }
  // Only a closed braces part is dropped, together with the space before it; an unclosed brace
  // leaves the text unchanged.
  EXPECT_EQ(zenta::WithoutCodePagePart("Arial [Bold] {1250}"), "Arial [Bold]");
  EXPECT_EQ(zenta::WithoutCodePagePart("Arial {1250"), "Arial {1250");
}

TEST(TrueTypeFonts, NamesEncodingsAndToUnicode) {
  MadeFace made("");
  ASSERT_NE(made.face, nullptr);
  struct Case {
    std::string name;
    std::string baseFont;
    bool bold;
    std::string fontKeys;
    std::string encoding;  // the /Encoding value's text, "" when the map has /Differences of its own
    std::string toUnicodeStart;
  };
  // Code pages with Differences of their own (1252, 1251) get a ToUnicode map and no plain
  // /Encoding name. No code page, or an unclosed one, gives /WinAnsiEncoding. Code page 932 gets
  // an encoding dictionary on the WinAnsi base. BaseFont drops spaces, appends the style after a
  // comma and writes bytes that can't stand in a name as #xx, e.g. "{" as #7B.
  const Case cases[] = {
      {"Arial {1252}", "/Arial", false,
       "/Type/Subtype/BaseFont/ToUnicode/Encoding/FirstChar/LastChar/Widths/FontDescriptor", "",
       "6 beginbfchar\r\n<80> <20AC>\r\n"},
      {"Arial", "/Arial", false, "/Type/Subtype/BaseFont/Encoding/FirstChar/LastChar/Widths/FontDescriptor",
       "/WinAnsiEncoding", ""},
      {"Times New Roman [Bold] {1251}", "/TimesNewRoman,Bold", true,
       "/Type/Subtype/BaseFont/ToUnicode/Encoding/FirstChar/LastChar/Widths/FontDescriptor", "",
       "<80> <0402>"},
      {"Arial [Bold] {932}", "/Arial,Bold", true,
       "/Type/Subtype/BaseFont/Encoding/FirstChar/LastChar/Widths/FontDescriptor",
       "<<\n/Type /Encoding\n/BaseEncoding /WinAnsiEncoding\n>>\n", ""},
      {"Arial {1252", "/Arial#7B1252", false,
       "/Type/Subtype/BaseFont/Encoding/FirstChar/LastChar/Widths/FontDescriptor", "/WinAnsiEncoding", ""},
      {"A B [BoldItalic]", "/AB,BoldItalic", true,
       "/Type/Subtype/BaseFont/Encoding/FirstChar/LastChar/Widths/FontDescriptor", "/WinAnsiEncoding", ""},
      {"F\xC3\xB6 [Italic]", "/F#C3#B6,Italic", false,
       "/Type/Subtype/BaseFont/Encoding/FirstChar/LastChar/Widths/FontDescriptor", "/WinAnsiEncoding", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fonttest::FontPage page;
    FakeServices services(made.face);
    TPDFFont font(page.arena, "F1");
    // The arguments after the name, as the tests use them: the first true asks for embedding, the
    // second true embeds even a face whose licence forbids it, and with the third false the font
    // has no kern data.
    ASSERT_TRUE(font.NewTrueTypeFont(c.name, false, false, true, services));
    // One request per font, carrying only the parsed face name and boldness, not the whole text.
    ASSERT_EQ(services.requests.size(), 1u);
    EXPECT_EQ(services.requests[0].Family, zenta::ParseEngineFontName(c.name).Face);
    EXPECT_EQ(services.requests[0].Bold, c.bold);
    // FFontName keeps the full text, style and code-page parts included.
    EXPECT_EQ(font.FFontName, c.name);
    EXPECT_EQ(font.FFontType, zenta::TPDFFontType::ftTrueTypeRef);
    EXPECT_EQ(Keys(font.FontDict()), c.fontKeys);
    EXPECT_EQ(Value(font.FontDict(), "BaseFont"), c.baseFont);
    // The same 32..255 range in every case, so /Widths always holds 255 - 32 + 1 = 224 entries
    // here.
    EXPECT_EQ(Value(font.FontDict(), "FirstChar"), "32");
    EXPECT_EQ(Value(font.FontDict(), "LastChar"), "255");
    // An empty expectation means the encoding is a dictionary with Differences, which is left
    // unchecked.
    if (!c.encoding.empty()) {
      EXPECT_EQ(Value(font.FontDict(), "Encoding"), c.encoding);
    }
    auto* toUnicode =
        zenta::PDFCast<zenta::TPDFIndRef>(font.FontDict()->FindValueByKeyName("ToUnicode", false));
    if (c.toUnicodeStart.empty()) {
      EXPECT_EQ(toUnicode, nullptr);
    } else {
      ASSERT_NE(toUnicode, nullptr);
      // page.registered is indexed by object number minus 5, so this relies on registered objects
      // being numbered in registration order starting at 5.
      const auto registered = page.registered[static_cast<size_t>(toUnicode->ObjNum - 5)].second;
      const std::string text = zenta::PDFCast<zenta::TPDFStream>(registered)->Stream();
      EXPECT_NE(text.find(c.toUnicodeStart), std::string::npos) << text;
    }
    // Descriptor, font dictionary and the ToUnicode map are all that is registered.
    EXPECT_EQ(page.registered.size(), c.toUnicodeStart.empty() ? 2u : 3u);
    // The font dictionary is registered last, after its descriptor and any ToUnicode stream.
    EXPECT_EQ(page.registered.back().second, font.FontDict());
  }
}

TEST(TrueTypeFonts, DescriptorWidthsAndKerning) {
  MadeFace made("");
  ASSERT_NE(made.face, nullptr);
  const testjson::Json& facts = made.made.facts;
  fonttest::FontPage page;
  FakeServices services(made.face);
  TPDFFont font(page.arena, "F1");
  ASSERT_TRUE(font.NewTrueTypeFont("Folivane Test {1251}", false, false, true, services));
  // The descriptor is registered first when nothing is embedded.
  const auto* descriptor = zenta::PDFCast<zenta::TPDFDictionary>(page.registered[0].second);
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(Keys(descriptor),
            "/Type/FontName/FontBBox/Flags/MissingWidth/StemV/ItalicAngle/CapHeight/Ascent/Descent/MaxWidth/"
            "AvgWidth");
  const auto& box = facts.Find("box")->items;
  // FontBBox is the made font's box with each corner scaled to 1/1000 em and rounded on its own.
  EXPECT_EQ(Value(descriptor, "FontBBox"), "[ " + std::to_string(made.Scaled(fonttest::Int(box[0]))) + " " +
                                               std::to_string(made.Scaled(fonttest::Int(box[1]))) + " " +
                                               std::to_string(made.Scaled(fonttest::Int(box[2]))) + " " +
                                               std::to_string(made.Scaled(fonttest::Int(box[3]))) + " ]");
  // 32 is the PDF Nonsymbolic flag; SymbolFaces expects 4, the Symbolic flag, instead.
  EXPECT_EQ(Value(descriptor, "Flags"), "32");
  EXPECT_EQ(Value(descriptor, "MissingWidth"), "750");
  EXPECT_EQ(Value(descriptor, "StemV"), "0");
  EXPECT_EQ(Value(descriptor, "ItalicAngle"), "-12.5");
  EXPECT_EQ(Value(descriptor, "Ascent"), std::to_string(made.Scaled(1556)));
  // CapHeight is expected to equal Ascent, both from 1556 units.
  EXPECT_EQ(Value(descriptor, "CapHeight"), std::to_string(made.Scaled(1556)));
  EXPECT_EQ(Value(descriptor, "Descent"), std::to_string(made.Scaled(-492)));
  EXPECT_EQ(Value(descriptor, "AvgWidth"), std::to_string(made.Scaled(1163)));
  // The font object keeps the same scaled metrics that the descriptor writes.
  EXPECT_EQ(font.FAscent, made.Scaled(1556));
  EXPECT_EQ(font.FDescent, made.Scaled(-492));
  EXPECT_EQ(font.FBound.Top, made.Scaled(fonttest::Int(box[3])));

  // Widths by the code page's characters: Cyrillic codes measure as the face's glyph 0 (it has
  // no Cyrillic), "A" as its own glyph; the width lookup agrees with /Widths.
  const int notdef = made.Scaled(1000);
  const int a = made.Scaled(1401);
  EXPECT_EQ(font.CharWidth(u'A'), a);
  EXPECT_EQ(font.CharWidth(0x0416), notdef);
  EXPECT_EQ(font.CharWidth(0x00A0), made.Scaled(651));
  auto* widths = zenta::PDFCast<zenta::TPDFArray>(font.FontDict()->FindValueByKeyName("Widths", false));
  ASSERT_NE(widths, nullptr);
  // One entry per code from FirstChar 32 to LastChar 255, so the width of code c sits at index c -
  // 32.
  ASSERT_EQ(widths->Count(), 224);
  EXPECT_EQ(widths->GetItem('A' - 32)->Output(), std::to_string(a));
  // Code 0xC6 is where the 1251 Differences put U+0416, as the GetCharacterCodes check below
  // shows, so its width is the glyph 0 width.
  EXPECT_EQ(widths->GetItem(0xC6 - 32)->Output(), std::to_string(notdef));
  EXPECT_EQ(font.GetCharacterCodes(u"A\u0416\u0451"), "A\xC6\xB8");  // through the 1251 Differences
  // The kern table's glyph pairs as codes: A B -150 units moves B back by 73.
  EXPECT_EQ(font.GetKernAmount(u'A', u'B'), -made.Scaled(-150));
  EXPECT_EQ(font.GetKernAmount(u'B', u'A'), -made.Scaled(80));
  EXPECT_EQ(font.GetKernAmount(u' ', u'A'), -made.Scaled(-41));
  EXPECT_EQ(font.KernPairs.size(), 3u);

  // The same face with the kern argument false gives no kern data.
  TPDFFont plain(page.arena, "F2");
  ASSERT_TRUE(plain.NewTrueTypeFont("Folivane Test", false, false, false, services));
  EXPECT_FALSE(plain.HasKernData());
}

// Code pages 932 and 936 have no Differences and "x" is no number, so all three keep WinAnsi: the
// euro becomes code 0x80, characters that WinAnsi lacks are dropped by FixWideText, and widths
// stay those of the face's own glyphs.
TEST(TrueTypeFonts, CodePagesWithoutDifferencesKeepWinAnsi) {
  MadeFace made("");
  fonttest::FontPage page;
  FakeServices services(made.face);
  for (const char* name : {"Arial [Bold] {932}", "Arial {936}", "Arial {x}"}) {
    TPDFFont font(page.arena, "F1");
    ASSERT_TRUE(font.NewTrueTypeFont(name, false, false, true, services));
    EXPECT_EQ(font.GetCharacterCodes(u"AB\u20AC"), "AB\x80") << name;
    EXPECT_EQ(font.FixWideText(u"AB\u4E2D"), u"AB") << name;
    EXPECT_EQ(font.CharWidth(u'B'), made.Scaled(1229)) << name;
  }
}

TEST(TrueTypeFonts, SymbolFaces) {
  MadeFace made("symbol");
  ASSERT_NE(made.face, nullptr);
  fonttest::FontPage page;
  FakeServices services(made.face);
  TPDFFont font(page.arena, "F1");
  ASSERT_TRUE(font.NewTrueTypeFont("Folivane Test {1252}", false, false, true, services));
  // A symbol face gets neither /Encoding nor /ToUnicode, even though a code page is named.
  EXPECT_EQ(font.FontDict()->FindValueByKeyName("Encoding", false), nullptr);
  EXPECT_EQ(font.FontDict()->FindValueByKeyName("ToUnicode", false), nullptr);
  EXPECT_EQ(Value(zenta::PDFCast<zenta::TPDFDictionary>(page.registered[0].second), "Flags"), "4");
  // The (3,0) map holds F020..F042: codes 32..66, each the low byte of its character.
  EXPECT_EQ(font.FirstChar, 32);
  EXPECT_EQ(font.LastChar, 66);
  // A and B reach the codes of their own value because F041 and F042 have 0x41 and 0x42 as their
  // low bytes.
  EXPECT_EQ(font.GetCharacterCodes(u"AB"), "AB");
  EXPECT_EQ(font.CharWidth(u'A'), made.Scaled(1401));
  EXPECT_EQ(font.CharWidth(0x0080), 0);  // outside the map, as in its encoding
}

TEST(TrueTypeFonts, EmbeddingFollowsTheLicence) {
  MadeFace restricted("restricted");
  ASSERT_NE(restricted.face, nullptr);
  {
    fonttest::FontPage page;
    FakeServices services(restricted.face);
    TPDFFont font(page.arena, "F1");
    // Embedding is refused for the restricted face: nothing is registered and there is no font
    // dictionary, though the name is still kept.
    EXPECT_FALSE(font.NewTrueTypeFont("Folivane Test", true, false, true, services));
    EXPECT_TRUE(page.registered.empty());
    EXPECT_EQ(font.FontDict(), nullptr);
    EXPECT_EQ(font.FFontName, "Folivane Test");
    // Referring to the font is no embedding: allowed.
    TPDFFont referred(page.arena, "F2");
    EXPECT_TRUE(referred.NewTrueTypeFont("Folivane Test", false, false, true, services));
  }
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("qpdf");
  // Both stream forms must decode to the exact font bytes, with Length1 holding the uncompressed
  // size.
  for (bool compress : {false, true}) {
    fonttest::FontPage page;
    FakeServices services(restricted.face);
    TPDFFont font(page.arena, "F1");
    // Set before NewTrueTypeFont, the call that registers the file stream.
    font.FCompress = compress;
    ASSERT_TRUE(font.NewTrueTypeFont("Folivane Test", true, true, true, services));
    EXPECT_EQ(font.FFontType, zenta::TPDFFontType::ftTrueTypeEmbed);
    // When embedding, the font file stream comes first among the registered objects.
    auto* file = zenta::PDFCast<zenta::TPDFStream>(page.registered[0].second);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Dictionary()->IntValue("Length1", 0), static_cast<int>(restricted.made.bytes.size()));
    EXPECT_EQ(file->GetDecodedStream(), restricted.made.bytes);
    // FontSize is the stored stream's size, which is the compressed size when FCompress is set.
    EXPECT_EQ(font.FontSize(), static_cast<int>(file->Stream().size()));
    testenv::ScratchDir dir;
    page.Write(dir / "e.pdf",
               "BT /F1 20 Tf 20 100 Td " + fonttest::PDFLiteral(font.GetCharacterCodes(u"AB A")) + " Tj ET",
               {&font});
    const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "e.pdf").string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const auto fonts = testenv::RunCommand({"pdffonts", (dir / "e.pdf").string()});
    // The pdffonts columns read: type TrueType, encoding WinAnsi, embedded yes, subset no,
    // ToUnicode no.
    EXPECT_NE(fonts.output.find("TrueType          WinAnsi          yes no  no "), std::string::npos)
        << fonts.output;
  }
}

TEST(TrueTypeFonts, UnreadableOrCffDataIsNotEmbedded) {
  // An OpenType face with CFF outlines can be referred to, but it is not embedded as a TrueType
  // font file.
  const std::filesystem::path otf = fonttest::kNimbusSans;
  REQUIRE_FONT_FILE(otf);
  auto cff = zenta::TFontFace::FromFile(otf.string(), 0);
  ASSERT_NE(cff, nullptr);
  fonttest::FontPage page;
  FakeServices services(cff);
  TPDFFont font(page.arena, "F1");
  EXPECT_FALSE(font.NewTrueTypeFont("Nimbus Sans", true, true, true, services));
  EXPECT_TRUE(page.registered.empty());
  TPDFFont referred(page.arena, "F2");
  EXPECT_TRUE(referred.NewTrueTypeFont("Nimbus Sans", false, false, true, services));

  // The face's file vanished after it was read.
  MadeFace gone("");
  auto face = gone.face;
  // The face stays loaded and only its file goes away, so embedding fails when it reads the file
  // again.
  std::filesystem::remove(gone.dir / "f.ttf");
  FakeServices goneServices(face);
  TPDFFont lost(page.arena, "F3");
  EXPECT_FALSE(lost.NewTrueTypeFont("Folivane Test", true, true, true, goneServices));
}

// A collection member is embedded as a font file of its own.
TEST(TrueTypeFonts, CollectionMemberIsEmbeddedStandalone) {
  REQUIRE_FONT_FILE(fonttest::kWqyZenHei);
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("mutool");
  // Face index 1 of the collection file.
  auto face = zenta::TFontFace::FromFile(fonttest::kWqyZenHei.string(), 1);
  ASSERT_NE(face, nullptr);
  fonttest::FontPage page;
  FakeServices services(face);
  TPDFFont font(page.arena, "F1");
  font.FCompress = true;
  // The embedded stream must be a standalone font: its face 0 has the member's glyph count and a
  // glyf table of its own.
  ASSERT_TRUE(font.NewTrueTypeFont("WenQuanYi Zen Hei Mono", true, true, false, services));
  auto* file = zenta::PDFCast<zenta::TPDFStream>(page.registered[0].second);
  ASSERT_NE(file, nullptr);
  zenta::TPDFTrueTypeParser reader;
  ASSERT_TRUE(reader.LoadFace(file->GetDecodedStream(), 0));
  EXPECT_EQ(reader.GlyphCount(), face->Reader().GlyphCount());
  EXPECT_NE(reader.FindTable("glyf"), nullptr);
  testenv::ScratchDir dir;
  page.Write(dir / "c.pdf",
             "BT /F1 20 Tf 20 100 Td " + fonttest::PDFLiteral(font.GetCharacterCodes(u"Zen Hei")) + " Tj ET",
             {&font});
  // mutool info -F lists the fonts, and any "error" in its output fails the test.
  const auto info = testenv::RunCommand({"mutool", "info", "-F", (dir / "c.pdf").string()});
  EXPECT_EQ(info.exitCode, 0) << info.output;
  EXPECT_EQ(info.output.find("error"), std::string::npos) << info.output;
  const auto text = testenv::RunCommand({"pdftotext", (dir / "c.pdf").string(), "-"});
  EXPECT_NE(text.output.find("Zen Hei"), std::string::npos) << text.output;
}

// Advances of each character by hb-shape at 1000 units to the em, kerning off.
std::vector<int> HbAdvances(const std::filesystem::path& font, std::u16string_view text) {
  testenv::ScratchDir dir;
  std::string lines;
  // One character per line, so that hb-shape prints one line per character and the advances line
  // up with the text's UTF-16 units.
  for (char16_t unit : text) lines += zenta::Utf8FromWide(std::u16string(1, unit)) + "\n";
  testenv::WriteFile(dir / "t.txt", lines);
  // A font size of 1000 gives advances in 1/1000 em, the unit CharWidth uses; kerning and ligature
  // features are off, so each character keeps its own advance.
  const auto result = testenv::RunCommand({"hb-shape", "--no-glyph-names", "--no-clusters",
                                           "--font-size=1000", "--features=-kern,-liga,-clig,-calt",
                                           "--text-file=" + (dir / "t.txt").string(), font.string()});
  std::vector<int> advances;
  std::istringstream output(result.output);
  std::string line;
  while (std::getline(output, line)) {
    // stoi reads the digits after the first '+' and stops at the first non-digit. A line without
    // '+' gives -1, which then fails the width check.
    const size_t plus = line.find('+');
    advances.push_back(plus == std::string::npos ? -1 : std::stoi(line.substr(plus + 1)));
  }
  return advances;
}

// Real faces through the system's font services, read back by the real readers.
TEST(TrueTypeFonts, InstalledFacesOnAPage) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_FONT_FILE(fonttest::kLiberationSerif);
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("mutool");
  REQUIRE_TOOL("hb-shape");
  fonttest::FontPage page;
  TPDFFont sans(page.arena, "F1");
  // This overload takes no services object, so the face comes from the system's font services.
  ASSERT_TRUE(sans.NewTrueTypeFont("DejaVu Sans {1252}", false, false, true));
  TPDFFont serif(page.arena, "F2");
  ASSERT_TRUE(serif.NewTrueTypeFont("DejaVu Serif [Bold] {1251}", false, false, true));
  TPDFFont liberation(page.arena, "F3");
  // Kern argument false: this font carries no kern data.
  ASSERT_TRUE(liberation.NewTrueTypeFont("Liberation Serif {1252}", false, false, false));
  const std::u16string latin = u"Caf\u00E9 \u20AC 12 \u2013 \u017Dluto";
  const std::u16string cyrillic = u"\u0416\u0443\u0440\u043D\u0430\u043B \u0451\u0436";
  // Three lines, each with its own font and moved 40 units down from the last, so pdftotext gives
  // them back as three lines.
  const std::string content =
      "BT /F1 16 Tf 20 150 Td " + fonttest::PDFLiteral(sans.GetCharacterCodes(latin)) +
      " Tj /F2 16 Tf 0 -40 Td " + fonttest::PDFLiteral(serif.GetCharacterCodes(cyrillic)) +
      " Tj /F3 16 Tf 0 -40 Td " + fonttest::PDFLiteral(liberation.GetCharacterCodes(latin)) + " Tj ET";
  testenv::ScratchDir dir;
  page.Write(dir / "t.pdf", content, {&sans, &serif, &liberation});
  const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "t.pdf").string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const auto info = testenv::RunCommand({"mutool", "info", "-F", (dir / "t.pdf").string()});
  EXPECT_EQ(info.exitCode, 0) << info.output;
  EXPECT_EQ(info.output.find("error"), std::string::npos) << info.output;
  const auto fonts = testenv::RunCommand({"pdffonts", (dir / "t.pdf").string()});
  // Custom encoding because the 1252 map has Differences; the columns say not embedded, not
  // subset, and with a ToUnicode map.
  EXPECT_NE(fonts.output.find(
                "DejaVuSans                           TrueType          Custom           no  no  yes"),
            std::string::npos)
      << fonts.output;
  EXPECT_NE(fonts.output.find("DejaVuSerif,Bold"), std::string::npos) << fonts.output;
  // UTF-8 output, so the lines compare directly with the UTF-8 form of the source texts.
  const auto text = testenv::RunCommand({"pdftotext", "-enc", "UTF-8", (dir / "t.pdf").string(), "-"});
  std::istringstream lines(text.output);
  std::string first, second, third;
  std::getline(lines, first);
  std::getline(lines, second);
  std::getline(lines, third);
  EXPECT_EQ(first, zenta::Utf8FromWide(latin));
  EXPECT_EQ(second, zenta::Utf8FromWide(cyrillic));
  EXPECT_EQ(third, zenta::Utf8FromWide(latin));

  // Widths are HarfBuzz's advances per character, and so are the strings' widths.
  struct Measured {
    const TPDFFont* font;
    std::filesystem::path file;
    std::u16string text;
  };
  for (const Measured& m :
       {Measured{&sans, fonttest::kDejaVuSans, latin}, Measured{&serif, fonttest::kDejaVuSerifBold, cyrillic},
        Measured{&liberation, fonttest::kLiberationSerif, latin}}) {
    const std::vector<int> advances = HbAdvances(m.file, m.text);
    ASSERT_EQ(advances.size(), m.text.size()) << m.file;
    int total = 0, expected = 0;
    for (size_t i = 0; i < m.text.size(); ++i) {
      // The failure message names the font file and the character's code.
      EXPECT_EQ(m.font->CharWidth(m.text[i]), advances[i]) << m.file << " " << static_cast<int>(m.text[i]);
      total += m.font->CharWidth(m.text[i]);
      expected += advances[i];
    }
    // The string widths must agree as well, as the sums of the per-character widths.
    EXPECT_EQ(total, expected);
  }
}

}  // namespace
