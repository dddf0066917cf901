// Composite fonts of face subsets: the /W and ToUnicode texts parsed back, the subset tags, and
// subsets of installed faces read back by pdffonts, pdftotext, qpdf and mutool.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "engine/base/RandomSource.h"
#include "engine/base/WideText.h"
#include "engine/content/fonts/CIDFontTexts.h"
#include "engine/content/fonts/TFontServices.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/content/fonts/FontPageWriter.h"
#include "tests/content/fonts/FontTestSupport.h"

namespace {

using zenta::TPDFFont;

// A /W text read back as code -> width, as a viewer reads it; a code listed twice fails.
std::map<int, int> ParseW(const std::string& text) {
  // Each /W text is decoded into its own structure. Two forms are read: "c [w1 w2 ...]" gives
  // consecutive codes from c, and "c1 c2 w" gives one width to every code from c1 to c2. For
  // example, "[ 65 67 600 ]" gives 65, 66 and 67 the width 600.
  zenta::TPDFStructure arena;
  std::map<int, int> widths;
  auto* array = zenta::PDFCast<zenta::TPDFArray>(arena.Decode(text));
  EXPECT_NE(array, nullptr) << text;
  if (array == nullptr) return widths;
  // emplace refuses a code already present, and that refusal fails the test, so overlapping
  // entries are caught.
  auto put = [&](int code, int width) {
    EXPECT_TRUE(widths.emplace(code, width).second) << code << " in " << text;
  };
  const auto& items = array->Items();
  for (size_t i = 0; i < items.size();) {
    auto* first = zenta::PDFCast<zenta::TPDFNumeric>(items[i]);
    EXPECT_NE(first, nullptr) << text;
    // A trailing lone number, or an item that is not a number, ends the walk.
    if (first == nullptr || i + 1 >= items.size()) break;
    if (auto* list = zenta::PDFCast<zenta::TPDFArray>(items[i + 1])) {
      for (int k = 0; k < list->Count(); ++k)
        put(first->AsInteger() + k, zenta::PDFCast<zenta::TPDFNumeric>(list->GetItem(k))->AsInteger());
      i += 2;
    } else {
      // The range form needs a last code and a width after its first code.
      EXPECT_LT(i + 2, items.size()) << text;
      if (i + 2 >= items.size()) break;
      const int last = zenta::PDFCast<zenta::TPDFNumeric>(items[i + 1])->AsInteger();
      const int width = zenta::PDFCast<zenta::TPDFNumeric>(items[i + 2])->AsInteger();
      for (int code = first->AsInteger(); code <= last; ++code) put(code, width);
      i += 3;
    }
  }
  return widths;
}

// A ToUnicode text's bfrange entries as code -> character, and the sizes of its blocks.
std::map<int, int> ParseToUnicode(const std::string& text, std::vector<int>* blocks = nullptr) {
  // The header count of each block is checked against the entries read. Only lines of exactly 20
  // characters, "<XXXX> <XXXX> <XXXX>", are taken as entries; longer targets such as surrogate
  // pairs are skipped. Each range must stay within one high byte.
  std::map<int, int> map;
  std::istringstream lines(text);
  std::string line;
  int expected = 0, seen = 0;
  while (std::getline(lines, line)) {
    if (line.ends_with(" beginbfrange")) {
      // stoi reads the leading count of "N beginbfrange" and stops at the space.
      expected = std::stoi(line);
      seen = 0;
    } else if (line == "endbfrange") {
      EXPECT_EQ(seen, expected);
      if (blocks) blocks->push_back(seen);
    } else if (line.size() == 20 && line[0] == '<') {
      const int start = std::stoi(line.substr(1, 4), nullptr, 16);
      const int end = std::stoi(line.substr(8, 4), nullptr, 16);
      const int target = std::stoi(line.substr(15, 4), nullptr, 16);
      EXPECT_EQ(start >> 8, end >> 8) << line;
      for (int code = start; code <= end; ++code) map[code] = target + code - start;
      ++seen;
    }
  }
  return map;
}

// Three or more equal widths in a row take the range form. A run that mixes widths stays one list,
// and each separated code gets its own one-item list. An empty input still gives brackets.
TEST(CIDFontTexts, WidthsTexts) {
  struct Case {
    std::vector<uint16_t> codes;
    std::vector<int> widths;
    std::string text;
  };
  const Case cases[] = {
      {{0x4E2D, 0x6587}, {1000, 1000}, "[ 20013 [1000] 25991 [1000]]"},
      {{65, 66, 67}, {600, 600, 600}, "[ 65 67 600 ]"},
      {{65, 66, 67, 68}, {500, 600, 600, 600}, "[ 65 [500 600 600 600]]"},
      {{65, 67}, {500, 500}, "[ 65 [500] 67 [500]]"},
      {{65}, {500}, "[ 65 [500]]"},
      {{}, {}, "[ ]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zenta::CIDWidthsText(c.codes, c.widths), c.text);
    std::map<int, int> expected;
    for (size_t i = 0; i < c.codes.size(); ++i) expected[c.codes[i]] = c.widths[i];
    EXPECT_EQ(ParseW(zenta::CIDWidthsText(c.codes, c.widths)), expected);
  }
  // Random lists: runs, gaps and repeated widths in every mix read back exactly.
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    std::vector<uint16_t> codes;
    std::vector<int> widths;
    // Each round starts below 300 and takes up to 40 codes, and the loop stops before any code
    // passes 65535.
    int code = static_cast<int>(random() % 300);
    const int count = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < count && code < 65536; ++i) {
      codes.push_back(static_cast<uint16_t>(code));
      // One time in three, a new width of 500, 600 or 700 is drawn; otherwise the width repeats,
      // which builds runs for the range form.
      widths.push_back(random() % 3 == 0 ? 500 + static_cast<int>(random() % 3) * 100
                       : widths.empty()  ? 500
                                         : widths.back());
      // One step in three skips 2 to 6 codes, which makes gaps between runs.
      code += random() % 3 == 0 ? 2 + static_cast<int>(random() % 5) : 1;
    }
    std::map<int, int> expected;
    for (size_t i = 0; i < codes.size(); ++i) expected[codes[i]] = widths[i];
    const std::string text = zenta::CIDWidthsText(codes, widths);
    EXPECT_EQ(ParseW(text), expected) << text;
  }
}

TEST(CIDFontTexts, ToUnicodeRanges) {
  std::vector<int> blocks;
  // Each code maps to itself. Consecutive codes merge into one range, as in 41..43, but a range
  // never crosses a high byte, so 00FF and 0100 stay apart.
  const std::string two = zenta::IdentityToUnicodeText(std::vector<uint16_t>{0x4E2D, 0x6587});
  EXPECT_NE(two.find("2 beginbfrange\n<4E2D> <4E2D> <4E2D>\n<6587> <6587> <6587>\nendbfrange\n"),
            std::string::npos);
  EXPECT_TRUE(two.starts_with("%!PS-Adobe-3.0 Resource-CMap\r/CIDInit /ProcSet findresource begin\n"));
  EXPECT_TRUE(two.ends_with("\nendcmap\nCMapName currentdict /CMap\ndefineresource pop\nend\nend"));
  EXPECT_NE(zenta::IdentityToUnicodeText(std::vector<uint16_t>{65, 66, 67})
                .find("1 beginbfrange\n<0041> <0043> <0041>\n"),
            std::string::npos);
  EXPECT_NE(zenta::IdentityToUnicodeText(std::vector<uint16_t>{0xFF, 0x100})
                .find("2 beginbfrange\n<00FF> <00FF> <00FF>\n<0100> <0100> <0100>\n"),
            std::string::npos);
  // A character beyond the basic plane maps from its own code to its surrogate pair, unmerged.
  const std::vector<zenta::TCIDCharacter> beyond{{0xD800, 0x1F600}, {0xD801, 0x10300}};
  EXPECT_NE(zenta::IdentityToUnicodeText(std::vector<uint16_t>{0x41, 0xD7FF}, beyond)
                .find("4 beginbfrange\n<0041> <0041> <0041>\n<D7FF> <D7FF> <D7FF>\n<D800> <D800> <D83DDE00>\n"
                      "<D801> <D801> <D800DF00>\nendbfrange\n"),
            std::string::npos);
  // run is 250 consecutive codes from 0x0400 to 0x04F9, all in one high byte, and merges into a
  // single entry. spread puts each code in its own high byte, which gives 250 entries in blocks of
  // at most 100.
  std::vector<uint16_t> run, spread;
  for (int i = 0; i < 250; ++i) {
    run.push_back(static_cast<uint16_t>(0x0400 + i));
    spread.push_back(static_cast<uint16_t>(i * 256 + 7));
  }
  blocks.clear();
  ParseToUnicode(zenta::IdentityToUnicodeText(run), &blocks);
  EXPECT_EQ(blocks, std::vector<int>{1});
  blocks.clear();
  const auto spreadMap = ParseToUnicode(zenta::IdentityToUnicodeText(spread), &blocks);
  EXPECT_EQ(blocks, (std::vector<int>{100, 100, 50}));
  EXPECT_EQ(spreadMap.size(), 250u);
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    std::set<uint16_t> codes;
    const int count = 1 + static_cast<int>(random() % 400);
    // Odd rounds draw codes below 600, which produces many merges. Even rounds draw over the whole
    // 16-bit range.
    for (int i = 0; i < count; ++i) codes.insert(static_cast<uint16_t>(random() % (round % 2 ? 600 : 65536)));
    const std::vector<uint16_t> sorted(codes.begin(), codes.end());
    std::map<int, int> expected;
    for (uint16_t c : sorted) expected[c] = c;
    EXPECT_EQ(ParseToUnicode(zenta::IdentityToUnicodeText(sorted)), expected);
  }
}

TEST(SubsetTags, SixCapitalsFromTheRandomSource) {
  uint32_t counter = 0;
  // The substitute source fills its buffer with 0, 7, 14 and so on. Resetting the counter replays
  // those bytes, and nullptr restores the normal source.
  zenta::SetRandomSourceForTesting([&](void* buffer, size_t count) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<unsigned char>(counter++ * 7);
  });
  const std::string first = zenta::NewSubsetTag();
  const std::string second = zenta::NewSubsetTag();
  counter = 0;
  const std::string again = zenta::NewSubsetTag();
  zenta::SetRandomSourceForTesting(nullptr);
  EXPECT_EQ(first, again);  // the tag follows the source
  EXPECT_NE(first, second);
  // The third tag comes from the restored source and must have the same shape: six capitals and a
  // plus sign.
  for (const std::string& tag : {first, second, zenta::NewSubsetTag()}) {
    ASSERT_EQ(tag.size(), 7u) << tag;
    EXPECT_EQ(tag.back(), '+');
    for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(tag[i] >= 'A' && tag[i] <= 'Z') << tag;
  }
}

// Declared here so that the subset-font test can use it before its definition below.
zenta::TPDFDictionary* DescendantOf(const TPDFFont& font);

// Font services that answer with one face.
class OneFace : public zenta::IFontServices {
 public:
  explicit OneFace(std::shared_ptr<const zenta::TFontFace> face) : face_(std::move(face)) {}
  // The requested family is recorded, and the same face is returned whatever was asked for.
  std::shared_ptr<const zenta::TFontFace> Realize(const zenta::TFontRequest& request) override {
    families.push_back(request.Family);
    return face_;
  }
  // The covering text is ignored, and the call goes through Realize so that the family is
  // recorded.
  std::shared_ptr<const zenta::TFontFace> RealizeCovering(const zenta::TFontRequest& request,
                                                          std::u32string_view) override {
    return Realize(request);
  }
  std::vector<std::string> families;

 private:
  std::shared_ptr<const zenta::TFontFace> face_;
};

TEST(SubsetFonts, FaceNamesAndMissingCharacters) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  OneFace dejavu(zenta::TFontFace::FromFile(fonttest::kDejaVuSans.string(), 0));
  fonttest::FontPage page;
  TPDFFont font(page.arena, "F1");
  // Only "DejaVu Sans" reaches the services; the bracket and brace parts of the name are not
  // passed as the family. U+4E2D is missing from the face.
  ASSERT_TRUE(font.NewSubsettedTrueTypeFont("DejaVu Sans [Bold] {1250}", u"\u0416A\u4E2DA", 0, dejavu));
  EXPECT_EQ(dejavu.families, std::vector<std::string>{"DejaVu Sans"});
  // Named by the tag and the PostScript name of the face realized, whatever name was asked for.
  EXPECT_TRUE(std::regex_match(font.FFontName, std::regex("[A-Z]{6}\\+DejaVuSans"))) << font.FFontName;
  // A freshly made subset reports ftUnknown; a type is reported only when the font is read back
  // from its dictionary.
  EXPECT_EQ(font.FFontType, zenta::TPDFFontType::ftUnknown);
  EXPECT_TRUE(font.WritesTwoByteCodes());
  EXPECT_EQ(font.FixWideText(u"A\u4E2D\u0416B"), u"A\u0416");  // the face has no U+4E2D; B is not kept
  // For this TrueType subset, the code of each character is its UTF-16 unit: A gives 00 41 and Ж
  // gives 04 16.
  EXPECT_EQ(font.GetCharacterCodes(u"A\u0416"), std::string("\0A\x04\x16", 4));
  EXPECT_EQ(font.CharWidth(u'B'), 0);
  EXPECT_EQ(page.registered.size(), 6u);  // ToUnicode, CIDToGIDMap, font file, descriptor, CIDFont, Type0
  // The Type0 dictionary is registered last, after the objects it refers to.
  EXPECT_EQ(page.registered.back().second, font.FontDict());

  // CFF outlines: a /CIDFontType0 over the subset's CFF program, no CIDToGIDMap.
  OneFace nimbus(zenta::TFontFace::FromFile(fonttest::kNimbusSans.string(), 0));
  fonttest::FontPage other;
  TPDFFont cff(other.arena, "F2");
  ASSERT_TRUE(cff.NewSubsettedTrueTypeFont("Nimbus Sans", u"BA\u20AC", 0, nimbus));
  EXPECT_EQ(other.registered.size(), 5u);  // ToUnicode, font file, descriptor, CIDFont, Type0
  EXPECT_TRUE(std::regex_match(cff.FFontName, std::regex("[A-Z]{6}\\+NimbusSans-Regular"))) << cff.FFontName;
  zenta::TPDFDictionary* cidFont = DescendantOf(cff);
  ASSERT_NE(cidFont, nullptr);
  EXPECT_EQ(cidFont->FindValueByKeyName("Subtype", false)->Output(), "/CIDFontType0");
  EXPECT_EQ(cidFont->FindValueByKeyName("CIDToGIDMap", false), nullptr);
  auto* descriptor =
      zenta::PDFCast<zenta::TPDFDictionary>(cidFont->FindValueByKeyName("FontDescriptor", true));
  ASSERT_NE(descriptor, nullptr);
  EXPECT_EQ(descriptor->FindValueByKeyName("FontFile2", false), nullptr);
  auto* program = zenta::PDFCast<zenta::TPDFStream>(descriptor->FindValueByKeyName("FontFile3", true));
  ASSERT_NE(program, nullptr);
  EXPECT_EQ(program->Dictionary()->FindValueByKeyName("Subtype", false)->Output(), "/CIDFontType0C");
  // A name-keyed program: the codes are the subset's glyph ids, 1.. in the order of the characters.
  EXPECT_EQ(cff.GetCharacterCodes(u"AB\u20AC"), std::string("\0\1\0\2\0\3", 6));
  // A keeps the advance it has in the face.
  EXPECT_EQ(cff.CharWidth(u'A'), 667);
  EXPECT_EQ(cff.CharWidth(u'C'), 0);
}

// The characters of a UTF-16 text, surrogate pairs taken whole.
std::u32string Characters(std::u16string_view text) {
  std::u32string result;
  for (size_t i = 0; i < text.size(); ++i) {
    // A high surrogate followed by another unit is combined into one code point, so D800 DF00
    // gives U+10300. A lone final surrogate is kept as it is.
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size()) {
      result += static_cast<char32_t>(0x10000 + ((text[i] - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

// Advances of each character by hb-shape at 1000 units to the em, kerning off.
std::vector<int> HbAdvances(const std::filesystem::path& font, unsigned face, std::u16string_view text) {
  // Each character goes on its own line, so hb-shape prints one glyph per line. With kerning and
  // ligatures off, each advance is that glyph's own.
  testenv::ScratchDir dir;
  std::string lines;
  for (char32_t c : Characters(text)) {
    std::u16string unit;
    if (c > 0xFFFF) {
      unit += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      unit += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit += static_cast<char16_t>(c);
    }
    lines += zenta::Utf8FromWide(unit) + "\n";
  }
  testenv::WriteFile(dir / "t.txt", lines);
  const auto result =
      testenv::RunCommand({"hb-shape", "--no-glyph-names", "--no-clusters", "--font-size=1000",
                           "--face-index=" + std::to_string(face), "--features=-kern,-liga,-clig,-calt",
                           "--text-file=" + (dir / "t.txt").string(), font.string()});
  std::vector<int> advances;
  std::istringstream output(result.output);
  std::string line;
  // With glyph names and clusters off, a line reads like "[36+600]", and stoi reads the advance
  // after '+'. A line without '+' gives -1, so the size check fails.
  while (std::getline(output, line)) {
    const size_t plus = line.find('+');
    advances.push_back(plus == std::string::npos ? -1 : std::stoi(line.substr(plus + 1)));
  }
  return advances;
}

// Like Hex in the other test file, but the digits are wrapped in angle brackets ready for Tj.
std::string HexString(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "<";
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text + ">";
}

// The object number of what the dictionary's Key refers to.
int ReferencedNumber(zenta::TPDFDictionary& dict, const std::string& key) {
  // When the value is not an indirect reference, the failure is recorded and 0 is returned.
  auto* ref = zenta::PDFCast<zenta::TPDFIndRef>(dict.FindValueByKeyName(key, false));
  EXPECT_NE(ref, nullptr) << key;
  return ref == nullptr ? 0 : ref->ObjNum;
}

// Same walk as Descendant, but it returns null instead of failing when the first entry is not a
// reference.
zenta::TPDFDictionary* DescendantOf(const TPDFFont& font) {
  const auto* descendants =
      zenta::PDFCast<zenta::TPDFArray>(font.FontDict()->FindValueByKeyName("DescendantFonts", false));
  if (descendants == nullptr) return nullptr;
  auto* ref = zenta::PDFCast<zenta::TPDFIndRef>(descendants->GetItem(0));
  return ref == nullptr ? nullptr : zenta::PDFCast<zenta::TPDFDictionary>(ref->Obj());
}

// Every character of the text but the spaces reaches a glyph with outlines in the font program
// embedded in the file, as fontTools reads the program qpdf takes out of the file.
void ExpectInkedGlyphs(const std::filesystem::path& pdf, const TPDFFont& font, std::u16string_view text) {
  zenta::TPDFDictionary* cidFont = DescendantOf(font);
  ASSERT_NE(cidFont, nullptr);
  auto* descriptor =
      zenta::PDFCast<zenta::TPDFDictionary>(cidFont->FindValueByKeyName("FontDescriptor", true));
  ASSERT_NE(descriptor, nullptr);
  // A FontFile3 stream means a CFF program; otherwise the TrueType program in FontFile2 is
  // checked.
  const bool cff = descriptor->FindValueByKeyName("FontFile3", false) != nullptr;
  // The script gets the PDF, the object number of the program and its kind. The CIDs to check are
  // appended after these.
  std::vector<std::string> argv{
      "/usr/bin/python3", std::string(FOLIVANE_SOURCE_DIR) + "/tests/content/fonts/check_embedded_glyphs.py",
      pdf.string(), std::to_string(ReferencedNumber(*descriptor, cff ? "FontFile3" : "FontFile2")),
      cff ? "cff" : "truetype"};
  std::u16string inked;
  for (char16_t unit : text) {
    // ASCII and ideographic spaces are skipped because they have no outlines to check.
    if (unit != u' ' && unit != u'\u3000') inked += unit;
  }
  const std::string codes = font.GetCharacterCodes(inked);
  ASSERT_EQ(codes.size() % 2, 0u);
  // Each pair of bytes is one big-endian CID.
  for (size_t i = 0; i + 1 < codes.size(); i += 2)
    argv.push_back(std::to_string(static_cast<uint8_t>(codes[i]) * 256 + static_cast<uint8_t>(codes[i + 1])));
  // For TrueType programs, the CIDToGIDMap object number is passed as well, so that CIDs can be
  // taken to glyph ids.
  if (!cff) {
    argv.push_back("--cidtogid");
    argv.push_back(std::to_string(ReferencedNumber(*cidFont, "CIDToGIDMap")));
  }
  const auto result = testenv::RunCommand(argv);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // One output line is expected per CID checked.
  EXPECT_EQ(static_cast<size_t>(std::count(result.output.begin(), result.output.end(), '\n')),
            codes.size() / 2)
      << result.output;
}

// Holds the family to request, the text, and the file and face index that hb-shape reads for the
// reference advances.
struct PageCase {
  std::string family;
  std::u16string text;
  std::filesystem::path file;
  unsigned face;
};

// Subsets of the faces, one line each on a page: widths agree with HarfBuzz and the /W array;
// qpdf and mutool read the file cleanly; pdffonts lists each font as an embedded subset of the
// kind with a ToUnicode map; every glyph the text uses has outlines; pdftoppm shows ink on each
// line; pdftotext gives back exactly the text.
void CheckSubsetsOnAPage(const std::vector<PageCase>& cases, const std::string& kind) {
  fonttest::FontPage page;
  std::vector<std::unique_ptr<TPDFFont>> fonts;
  // Text starts at (20, 190). Each line moves down 40 points before it is shown, so the baselines
  // are 150, 110, 70 and so on.
  std::string content = "BT 20 190 Td";
  for (const PageCase& c : cases) {
    // Fonts are named F1, F2 and onward from the count before the push.
    fonts.push_back(std::make_unique<TPDFFont>(page.arena, "F" + std::to_string(fonts.size() + 1)));
    TPDFFont& font = *fonts.back();
    ASSERT_TRUE(font.NewSubsettedTrueTypeFont(c.family, c.text, 0)) << c.family;
    content += " /" + font.FName + " 16 Tf 0 -40 Td " + HexString(font.GetCharacterCodes(c.text)) + " Tj";
    // Widths are HarfBuzz's advances, and the /W array says the same.
    const std::vector<int> advances = HbAdvances(c.file, c.face, c.text);
    const std::u32string characters = Characters(c.text);
    ASSERT_EQ(advances.size(), characters.size());
    for (size_t i = 0; i < characters.size(); ++i) {
      // Characters are compared as code points, so a surrogate pair is checked as one character
      // with one width.
      EXPECT_EQ(font.CharWidth(static_cast<int>(characters[i])), advances[i]) << c.family << i;
    }
    // Every character of each case is in its face, so FixWideText must return the text unchanged.
    EXPECT_EQ(font.FixWideText(c.text), c.text);
    // Two bytes per character, a pair included.
    EXPECT_EQ(font.GetCharacterCodes(c.text).size(), 2 * characters.size());
    zenta::TPDFDictionary* cidFont = DescendantOf(font);
    ASSERT_NE(cidFont, nullptr);
    const std::map<int, int> w = ParseW(cidFont->FindValueByKeyName("W", false)->Output());
    // Each code written for the text has the width of its character in /W.
    const std::string codes = font.GetCharacterCodes(c.text);
    for (size_t i = 0; i < characters.size() && 2 * i + 1 < codes.size(); ++i) {
      // at() fails the test when a CID written for the text is missing from /W.
      const int cid = static_cast<uint8_t>(codes[2 * i]) * 256 + static_cast<uint8_t>(codes[2 * i + 1]);
      EXPECT_EQ(w.at(cid), font.CharWidth(static_cast<int>(characters[i]))) << c.family << i;
    }
  }
  content += " ET";
  testenv::ScratchDir dir;
  std::vector<const TPDFFont*> used;
  for (const auto& font : fonts) used.push_back(font.get());
  page.Write(dir / "s.pdf", content, used);
  const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "s.pdf").string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const auto info = testenv::RunCommand({"mutool", "info", "-F", (dir / "s.pdf").string()});
  EXPECT_EQ(info.exitCode, 0) << info.output;
  EXPECT_EQ(info.output.find("error"), std::string::npos) << info.output;
  const auto listed = testenv::RunCommand({"pdffonts", (dir / "s.pdf").string()});
  std::istringstream rows(listed.output);
  std::string row;
  size_t subsets = 0;
  std::set<std::string> tags;
  while (std::getline(rows, row)) {
    if (row.find(kind) == std::string::npos) continue;
    ++subsets;
    // The row must read encoding Identity-H, with embedded, subset and ToUnicode all yes.
    EXPECT_NE(row.find("Identity-H       yes yes yes"), std::string::npos) << row;
    // The name is one word, the tag and the face's PostScript name, and the kind follows it.
    std::istringstream fields(row);
    std::string name, next;
    fields >> name >> next;
    EXPECT_TRUE(std::regex_match(name, std::regex("[A-Z]{6}\\+[A-Za-z0-9-]+"))) << row;
    EXPECT_EQ(next, "CID") << row;
    // The first seven characters are the tag and its plus sign. Collecting them checks that each
    // font got its own tag.
    tags.insert(row.substr(0, 7));
  }
  EXPECT_EQ(subsets, cases.size()) << listed.output;
  EXPECT_EQ(tags.size(), cases.size()) << listed.output;
  for (size_t i = 0; i < cases.size(); ++i) ExpectInkedGlyphs(dir / "s.pdf", *fonts[i], cases[i].text);
  // Ink where each line stands: baselines 40 points apart from 150 points up.
  testenv::RunCommand(
      {"pdftoppm", "-gray", "-r", "72", "-singlefile", (dir / "s.pdf").string(), (dir / "s").string()});
  const std::string pgm = testenv::ReadFile(dir / "s.pgm");
  const size_t header = pgm.find("255\n");
  ASSERT_NE(header, std::string::npos);
  const size_t pixels = header + 4;
  ASSERT_EQ(pgm.size() - pixels, 400u * 200u);
  for (size_t line = 0; line < cases.size(); ++line) {
    // Line i stands at 150 - 40i. Ink is sought within 10 points above the baseline, from x = 20
    // to 119; point y is row 200 - y of the PGM.
    const int baseline = 150 - 40 * static_cast<int>(line);
    int dark = 0;
    for (int y = baseline; y < baseline + 10; ++y) {
      for (int x = 20; x < 120; ++x) {
        if (static_cast<uint8_t>(pgm[pixels + static_cast<size_t>((200 - y) * 400 + x)]) < 128) ++dark;
      }
    }
    EXPECT_GT(dark, 20) << "no ink on the line at " << baseline;
  }
  // pdftotext gives one output line per shown line, in page order from the top.
  const auto text = testenv::RunCommand({"pdftotext", "-enc", "UTF-8", (dir / "s.pdf").string(), "-"});
  std::istringstream lines(text.output);
  for (const PageCase& c : cases) {
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, zenta::Utf8FromWide(c.text));
  }
}

// Every external tool the page checks run, hb-shape included.
#define REQUIRE_PAGE_ORACLES() \
  REQUIRE_TOOL("pdffonts");    \
  REQUIRE_TOOL("pdftotext");   \
  REQUIRE_TOOL("pdftoppm");    \
  REQUIRE_TOOL("qpdf");        \
  REQUIRE_TOOL("mutool");      \
  REQUIRE_TOOL("hb-shape")

// The cases are Greek, Cyrillic, Chinese, and characters beyond the basic plane written as
// surrogate pairs.
TEST(SubsetFonts, TrueTypeFacesOnAPage) {
  REQUIRE_FONT_FILE(fonttest::kDejaVuSans);
  REQUIRE_FONT_FILE(fonttest::kWqyZenHei);
  REQUIRE_PAGE_ORACLES();
  CheckSubsetsOnAPage(
      {
          {"DejaVu Sans", u"\u0391\u03B8\u03AE\u03BD\u03B1 \u03BA\u03B1\u03B9", fonttest::kDejaVuSans, 0},
          {"DejaVu Sans", u"\u041C\u043E\u0441\u043A\u0432\u0430 \u0451\u0436", fonttest::kDejaVuSans, 0},
          {"WenQuanYi Zen Hei", u"\u4E2D\u6587\u5B57\u4F53 \u6D4B\u8BD5", fonttest::kWqyZenHei, 0},
          {"DejaVu Sans", u"A\U00010300\U00010301 \U00010302", fonttest::kDejaVuSans, 0},
      },
      "CID TrueType");
}

// Face 1 of the Noto collection is the Korean face. Every row counted must be of the CID Type 0C
// kind.
TEST(SubsetFonts, CFFFacesOnAPage) {
  REQUIRE_FONT_FILE(fonttest::kNotoSansCJK);
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  REQUIRE_PAGE_ORACLES();
  // Noto's program is CID-keyed (codes are CIDs, not glyph ids); Nimbus Sans's is name-keyed.
  CheckSubsetsOnAPage(
      {
          {"Noto Sans CJK JP", u"\u65E5\u672C\u8A9E\u306E\u6587\u5B57 \u30AB\u30CA", fonttest::kNotoSansCJK,
           0},
          {"Noto Sans CJK KR", u"\uD55C\uAD6D\uC5B4 \uAE00\uC790", fonttest::kNotoSansCJK, 1},
          {"Nimbus Sans", u"\u00C0 propos d\u2019\u00E9t\u00E9 \u20AC", fonttest::kNimbusSans, 0},
      },
      "CID Type 0C");
}

}  // namespace
