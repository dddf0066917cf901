// Type 1 fonts from installed font programs (fonts-urw-base35): the program embedded whole in
// every form it comes in (.t1, PFB, hexadecimal PFA, the last two made by fontTools at test time),
// codes, widths, kerning and descriptor as fontTools reads the AFM, on pages read back by qpdf,
// pdffonts, pdftotext, pdftoppm and mutool; bad, truncated and mismatched files give no font.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "engine/base/WideText.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/fonts/Type1Face.h"
#include "engine/content/painter/TPDFPainter.h"
#include "engine/syntax/PDFObjects.h"
#include "tests/content/fonts/FontPageWriter.h"
#include "tests/content/fonts/FontTestSupport.h"

namespace {

namespace fs = std::filesystem;
using zenta::TPDFFont;

const fs::path kURWType1 = "/usr/share/fonts/type1/urw-base35";
const fs::path kNimbusSansT1 = kURWType1 / "NimbusSans-Regular.t1";
const fs::path kSymbolsT1 = kURWType1 / "StandardSymbolsPS.t1";
const fs::path kDingbatsT1 = kURWType1 / "D050000L.t1";

zenta::WideString Wide(const fs::path& path) { return zenta::WideFromPath(path); }

// What fontTools reads (type1_font_tool.py); Command "describe" or "digest".
testjson::Json Tool(const std::string& command, const fs::path& program) {
  testenv::ScratchDir dir;
  const auto script = fs::path(FOLIVANE_SOURCE_DIR) / "tests/content/fonts/type1_font_tool.py";
  const auto result = testenv::RunCommand(
      {"/usr/bin/python3", script.string(), command, program.string(), (dir / "o.json").string()});
  if (result.exitCode != 0) {
    ADD_FAILURE() << "type1_font_tool.py " << command << " failed: " << result.output;
    return {};
  }
  return testjson::JsonReader(testenv::ReadFile(dir / "o.json")).Read();
}

// f.pfb and f.pfa (hexadecimal) in Folder, made from Program, with its AFM beside them.
void MakeVariants(const fs::path& program, const fs::path& folder) {
  const auto script = fs::path(FOLIVANE_SOURCE_DIR) / "tests/content/fonts/type1_font_tool.py";
  const auto result = testenv::RunCommand(
      {"/usr/bin/python3", script.string(), "variants", program.string(), folder.string()});
  ASSERT_EQ(result.exitCode, 0) << result.output;
}

zenta::TPDFDictionary* Dict(zenta::TPDFDictionary* dict, const std::string& key) {
  return dict == nullptr ? nullptr
                         : zenta::PDFCast<zenta::TPDFDictionary>(dict->FindValueByKeyName(key, true));
}

std::string Entry(zenta::TPDFDictionary* dict, const std::string& key) {
  zenta::TPDFObject* value = dict == nullptr ? nullptr : dict->FindValueByKeyName(key, true);
  return value == nullptr ? "" : value->Output();
}

double Number(zenta::TPDFDictionary* dict, const std::string& key) {
  auto* value =
      dict == nullptr ? nullptr : zenta::PDFCast<zenta::TPDFNumeric>(dict->FindValueByKeyName(key, true));
  return value == nullptr ? -1e9 : value->AsDouble();
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

// The pdffonts row (name type... emb sub uni object generation) of the font named Name.
std::vector<std::string> FontRow(const fs::path& file, const std::string& name) {
  const auto listed = testenv::RunCommand({"pdffonts", file.string()});
  std::istringstream lines(listed.output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string field; fields >> field;) row.push_back(field);
    if (!row.empty() && row[0] == name) return row;
  }
  ADD_FAILURE() << name << " not listed: " << listed.output;
  return {};
}

#define REQUIRE_TYPE1_TOOLS()         \
  do {                                \
    REQUIRE_FONT_FILE(kNimbusSansT1); \
    REQUIRE_TOOL("/usr/bin/python3"); \
  } while (0)

// Every form of the program embeds the same font: the saved /FontFile has the installed file's
// glyphs and charstrings; codes, widths, kerning and descriptor are the AFM's.
TEST(Type1Fonts, ProgramsInEveryFormEmbedWholeWithTheirMetrics) {
  REQUIRE_TYPE1_TOOLS();
  testenv::ScratchDir dir;
  MakeVariants(kNimbusSansT1, dir.Path());
  const testjson::Json facts = Tool("describe", kNimbusSansT1);
  const testjson::Json* winAnsi = facts.Find("winansi");
  ASSERT_NE(winAnsi, nullptr);
  ASSERT_GT(winAnsi->members.size(), 200u);
  for (const fs::path& program : {kNimbusSansT1, dir / "f.pfb", dir / "f.pfa"}) {
    SCOPED_TRACE(program.string());
    for (const bool compress : {false, true}) {
      fonttest::FontPage page;
      TPDFFont font(page.arena, "F1");
      font.FCompress = compress;
      ASSERT_TRUE(font.NewType1Font(Wide(program)));
      EXPECT_EQ(font.FFontType, zenta::TPDFFontType::ftType1);
      EXPECT_EQ(font.FFontName, facts.Find("FontName")->text);
      EXPECT_FALSE(font.WritesTwoByteCodes());
      EXPECT_EQ(Entry(font.FontDict(), "Subtype"), "/Type1");
      EXPECT_EQ(Entry(font.FontDict(), "Encoding"), "/WinAnsiEncoding");

      // The characters the font holds are exactly the WinAnsi ones whose glyphs it has.
      int held = 0;
      for (int unit = 0x20; unit <= 0xFFFF; ++unit) held += font.CharacterExists(static_cast<char16_t>(unit));
      EXPECT_EQ(held, static_cast<int>(winAnsi->members.size()));
      for (const auto& [unitHex, glyph] : winAnsi->members) {
        const auto unit = static_cast<char16_t>(std::stoi(unitHex, nullptr, 16));
        EXPECT_EQ(font.CharWidth(unit), fonttest::Int(*glyph.Find("width"))) << glyph.Find("name")->text;
        EXPECT_EQ(font.GetCharacterCodes(std::u16string(1, unit)),
                  std::string(1, static_cast<char>(fonttest::Int(*glyph.Find("code")))))
            << glyph.Find("name")->text;
      }
      // Kerning between glyphs it writes, moving back as the AFM's pairs say.
      int pairs = 0;
      for (const testjson::Json& pair : facts.Find("kerning")->items) {
        const testjson::Json *first = nullptr, *second = nullptr;
        for (const auto& [unitHex, glyph] : winAnsi->members) {
          if (glyph.Find("name")->text == pair.items[0].text) first = &glyph;
          if (glyph.Find("name")->text == pair.items[1].text) second = &glyph;
        }
        if (first == nullptr || second == nullptr) continue;
        ++pairs;
        EXPECT_EQ(font.GetKernAmount(static_cast<char16_t>(fonttest::Int(*first->Find("code"))),
                                     static_cast<char16_t>(fonttest::Int(*second->Find("code")))),
                  -fonttest::Int(pair.items[2]))
            << pair.items[0].text << " " << pair.items[1].text;
      }
      EXPECT_GT(pairs, 100);

      zenta::TPDFDictionary* descriptor = Dict(font.FontDict(), "FontDescriptor");
      ASSERT_NE(descriptor, nullptr);
      std::string box = "[ ";
      for (const testjson::Json& edge : facts.Find("FontBBox")->items) box += edge.text + " ";
      EXPECT_EQ(Entry(descriptor, "FontBBox"), box + "]");
      EXPECT_EQ(Number(descriptor, "ItalicAngle"), fonttest::Real(*facts.Find("ItalicAngle")));
      EXPECT_EQ(Number(descriptor, "CapHeight"), fonttest::Int(*facts.Find("CapHeight")));
      EXPECT_EQ(Number(descriptor, "Flags"), 32);  // nonsymbolic, upright, proportional
      // The AFM gives an ascender and descender of 0: the letters' boxes tell them.
      EXPECT_GT(font.FAscent, 600);
      EXPECT_LT(font.FDescent, -150);
      EXPECT_GT(Number(descriptor, "StemV"), 0);
      auto* file = zenta::PDFCast<zenta::TPDFStream>(descriptor->FindValueByKeyName("FontFile", true));
      ASSERT_NE(file, nullptr);
      EXPECT_EQ(Entry(file->Dictionary(), "Filter"), compress ? "/FlateDecode" : "");
      const std::string program = file->GetDecodedStream();
      EXPECT_EQ(Number(file->Dictionary(), "Length1") + Number(file->Dictionary(), "Length2") +
                    Number(file->Dictionary(), "Length3"),
                static_cast<double>(program.size()));

      // The embedded program is the installed font, whatever form it was read from.
      ASSERT_TRUE(font.SaveToFile(Wide(dir / "saved.t1")));
      const testjson::Json saved = Tool("digest", dir / "saved.t1");
      EXPECT_EQ(saved, *facts.Find("program"));
    }
  }
}

// The font measures what readers draw: pdftotext's boxes of a kerned line end where the painter
// says, wrapped lines stay inside their width, the glyphs look like the OpenType build of the same
// design, and a loaded document reads the font back with the same codes and widths.
TEST(Type1Fonts, PagesReadersDrawMeasureAndReadBack) {
  REQUIRE_TYPE1_TOOLS();
  REQUIRE_FONT_FILE(fonttest::kNimbusSans);
  REQUIRE_TOOL("pdffonts");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("pdftoppm");
  REQUIRE_TOOL("qpdf");
  REQUIRE_TOOL("mutool");
  fonttest::FontPage page;
  TPDFFont type1(page.arena, "F1");
  type1.FCompress = true;
  ASSERT_TRUE(type1.NewType1Font(Wide(kNimbusSansT1)));
  TPDFFont openType(page.arena, "F2");
  zenta::TMemoryStream source;
  source.WriteString(testenv::ReadFile(fonttest::kNimbusSans));
  ASSERT_TRUE(openType.NewOpenTypeFont(source));

  const std::u16string line = u"AVATAR Wolf \u00C9t\u00E9 \u20AC 1,50";
  zenta::TPDFPainter painter;
  painter.UseKerning = true;
  painter.SelectFont(&type1, 20);
  painter.DrawWideText(10, 170, line);
  const double width = painter.WideTextWidth(line);
  // Wrapped into 150 points: every line stays inside.
  const std::u16string paragraph = u"Wolves travel far across wide valleys";
  painter.SelectFont(&type1, 10);
  painter.DrawWrappedWideText(10, 130, 150, paragraph, u"\n");
  // The same line unkerned in both fonts, 35 points apart.
  const std::string content = painter.GetSource() + "\nBT /F1 20 Tf 10 55 Td <" +
                              Hex(type1.GetCharacterCodes(line)) + "> Tj ET BT /F2 20 Tf 10 20 Td <" +
                              Hex(openType.GetCharacterCodes(line)) + "> Tj ET";
  testenv::ScratchDir dir;
  const fs::path file = dir / "t.pdf";
  page.Write(file, content, {&type1, &openType});

  const auto check = testenv::RunCommand({"qpdf", "--check", file.string()});
  EXPECT_EQ(check.exitCode, 0) << check.output;
  const auto info = testenv::RunCommand({"mutool", "info", "-F", file.string()});
  EXPECT_EQ(info.output.find("error"), std::string::npos) << info.output;
  const std::vector<std::string> row = FontRow(file, "NimbusSans-Regular");
  // name, "Type", "1", encoding, emb, sub, uni
  ASSERT_GE(row.size(), 7u);
  EXPECT_EQ(row[1] + " " + row[2], "Type 1");
  EXPECT_EQ(row[3], "WinAnsi");
  EXPECT_EQ(row[4] + " " + row[5], "yes no");

  const auto text = testenv::RunCommand({"pdftotext", "-enc", "UTF-8", "-raw", file.string(), "-"});
  EXPECT_EQ(text.output.substr(0, text.output.find('\n')), zenta::Utf8FromWide(line)) << text.output;

  // Word boxes: the kerned line ends where the painter measured it; the wrapped words all come
  // back, inside their 150 points, on more than one line.
  const auto boxes = testenv::RunCommand({"pdftotext", "-bbox", "-enc", "UTF-8", file.string(), "-"});
  double lineRight = 0, wrappedRight = 0;
  std::set<double> wrappedLines;
  std::string wrappedWords;
  std::istringstream entries(boxes.output);
  for (std::string entry; std::getline(entries, entry);) {
    const size_t open = entry.find("<word");
    if (open == std::string::npos) continue;
    const auto attribute = [&](const std::string& name) {
      const size_t at = entry.find(name + "=\"") + name.size() + 2;
      return std::stod(entry.substr(at, entry.find('"', at) - at));
    };
    const size_t textAt = entry.find('>', open) + 1;
    const std::string word = entry.substr(textAt, entry.find("</word>") - textAt);
    const double top = attribute("yMin");
    if (top < 200 - 160 && word == "1,50") lineRight = attribute("xMax");
    if (top > 200 - 140 && top < 200 - 80) {
      wrappedRight = std::max(wrappedRight, attribute("xMax"));
      wrappedLines.insert(attribute("yMax"));
      wrappedWords += (wrappedWords.empty() ? "" : " ") + word;
    }
  }
  EXPECT_NEAR(lineRight, 10 + width, 0.5) << boxes.output;
  EXPECT_EQ(wrappedWords, zenta::Utf8FromWide(paragraph)) << boxes.output;
  EXPECT_GT(wrappedLines.size(), 1u);
  EXPECT_LE(wrappedRight, 10 + 150 + 0.5);

  // The unkerned Type 1 line and the OpenType line look alike.
  testenv::RunCommand({"pdftoppm", "-gray", "-r", "72", "-singlefile", file.string(), (dir / "t").string()});
  const std::string pgm = testenv::ReadFile(dir / "t.pgm");
  const size_t pixels = pgm.find("255\n") + 4;
  ASSERT_EQ(pgm.size() - pixels, 400u * 200u);
  int dark = 0, differing = 0;
  for (int y = 14; y < 42; ++y) {
    for (int x = 0; x < 400; ++x) {
      const int upper = static_cast<uint8_t>(pgm[pixels + static_cast<size_t>((200 - (y + 35)) * 400 + x)]);
      const int lower = static_cast<uint8_t>(pgm[pixels + static_cast<size_t>((200 - y) * 400 + x)]);
      if (upper < 128) ++dark;
      if (std::abs(upper - lower) > 96) ++differing;
    }
  }
  EXPECT_GT(dark, 500);
  EXPECT_LT(differing, dark / 20) << dark;

  // Read back as a loaded document holds it.
  TPDFFont loaded(page.arena, "L");
  loaded.PopulateFromIndRef(type1.IndRef());
  EXPECT_EQ(loaded.FFontType, zenta::TPDFFontType::ftType1);
  EXPECT_EQ(loaded.GetCharacterCodes(line), type1.GetCharacterCodes(line));
  for (char16_t unit : line) EXPECT_EQ(loaded.CharWidth(unit), type1.CharWidth(unit)) << int{unit};
}

// Symbolic fonts serve their built-in codes, measured by the AFM: the symbol font writes Greek as
// the standard Symbol font does; every character either font holds comes back from pdftotext
// through its ToUnicode map.
TEST(Type1Fonts, SymbolicFontsServeTheirBuiltInCodes) {
  REQUIRE_FONT_FILE(kSymbolsT1);
  REQUIRE_FONT_FILE(kDingbatsT1);
  REQUIRE_TOOL("/usr/bin/python3");
  REQUIRE_TOOL("pdftotext");
  REQUIRE_TOOL("qpdf");
  fonttest::FontPage standards;
  TPDFFont standardSymbol(standards.arena, "S");
  standardSymbol.NewStandardFont("Symbol", 13);
  for (const fs::path& program : {kSymbolsT1, kDingbatsT1}) {
    SCOPED_TRACE(program.string());
    const testjson::Json facts = Tool("describe", program);
    ASSERT_EQ(facts.Find("EncodingScheme")->text, "FontSpecific");
    fonttest::FontPage page;
    TPDFFont font(page.arena, "F1");
    ASSERT_TRUE(font.NewType1Font(Wide(program)));
    EXPECT_EQ(Entry(font.FontDict(), "Encoding"), "");
    EXPECT_NE(Entry(font.FontDict(), "ToUnicode"), "");
    EXPECT_EQ(static_cast<int>(Number(Dict(font.FontDict(), "FontDescriptor"), "Flags")) & (4 | 32), 4);
    std::u16string held;
    for (int unit = 0x21; unit <= 0xFFFF; ++unit) {
      if (!font.CharacterExists(static_cast<char16_t>(unit))) continue;
      held += static_cast<char16_t>(unit);
      const std::string code = font.GetCharacterCodes(std::u16string(1, static_cast<char16_t>(unit)));
      ASSERT_EQ(code.size(), 1u);
      const testjson::Json* width =
          facts.Find("builtin")->Find(std::to_string(static_cast<uint8_t>(code[0])));
      ASSERT_NE(width, nullptr) << unit;
      EXPECT_EQ(font.CharWidth(unit), fonttest::Int(*width)) << unit;
    }
    EXPECT_GT(held.size(), 150u);
    if (program == kSymbolsT1) {
      const std::u16string greek = u"\u03B1\u03B2\u03B3\u2211\u221E";
      EXPECT_EQ(font.GetCharacterCodes(greek), standardSymbol.GetCharacterCodes(greek));
    }
    // Thirty characters a line at 8 points.
    std::string content;
    for (size_t at = 0, row = 0; at < held.size(); at += 30, ++row)
      content += "BT /F1 8 Tf 5 " + std::to_string(190 - 9 * row) + " Td <" +
                 Hex(font.GetCharacterCodes(held.substr(at, 30))) + "> Tj ET\n";
    testenv::ScratchDir dir;
    page.Write(dir / "s.pdf", content, {&font});
    const auto check = testenv::RunCommand({"qpdf", "--check", (dir / "s.pdf").string()});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    const auto text =
        testenv::RunCommand({"pdftotext", "-enc", "UTF-8", "-raw", (dir / "s.pdf").string(), "-"});
    std::string read;
    for (char c : text.output) {
      if (c != '\n' && c != ' ' && c != '\f') read += c;
    }
    // pdftotext breaks the line at U+0085 (next line), which a dingbat's code stands for.
    std::u16string expected;
    for (char16_t unit : held) {
      if (unit != 0x85) expected += unit;
    }
    EXPECT_EQ(read, zenta::Utf8FromWide(expected));
  }
}

// A program or AFM that is missing, bad, truncated, too large or of another font gives no font and
// no object; every variant is made from the installed files at test time.
TEST(Type1Fonts, BadOrTruncatedFilesGiveNoFont) {
  REQUIRE_TYPE1_TOOLS();
  testenv::ScratchDir dir;
  MakeVariants(kNimbusSansT1, dir.Path());
  const std::string t1 = testenv::ReadFile(kNimbusSansT1);
  const std::string pfb = testenv::ReadFile(dir / "f.pfb");
  const std::string pfa = testenv::ReadFile(dir / "f.pfa");
  const std::string afm = testenv::ReadFile(dir / "f.afm");
  const std::string otherAfm = testenv::ReadFile(kURWType1 / "NimbusRoman-Regular.afm");
  const size_t eexec = t1.find("eexec");
  ASSERT_NE(eexec, std::string::npos);
  std::string scrambled = t1;
  for (size_t i = eexec + 10; i < scrambled.size() - 600; ++i) scrambled[i] = static_cast<char>(i * 7);
  std::string badSegment = pfb;
  badSegment[1] = 7;
  std::string longSegment = pfb;
  longSegment[5] = '\x7F';  // the first segment's length far past the data
  std::string noCharStrings = afm.substr(0, afm.find("StartCharMetrics"));
  // A program whose encrypted part is one comment line naming /CharStrings over and over (8 MB):
  // each name is tried once, not the rest of the line again for every one.
  std::string commented = t1.substr(0, eexec + 6);
  {
    std::string plain = "\xff\xfe\xfd\xfc";
    for (int i = 0; i < 600000; ++i) plain += "/CharStrings %";
    uint16_t r = 55665;  // eexec encryption
    for (char c : plain) {
      const auto cipher = static_cast<uint8_t>(static_cast<uint8_t>(c) ^ (r >> 8));
      commented += static_cast<char>(cipher);
      r = static_cast<uint16_t>((cipher + r) * 52845 + 22719);
    }
  }

  struct Case {
    const char* what;
    std::string program;  // empty: no program file
    std::string metrics;  // empty: no AFM file
    const char* extension;
  };
  const Case cases[] = {
      {"no program file", "", afm, ".t1"},
      {"no AFM beside", t1, "", ".t1"},
      {"AFM of another font", t1, otherAfm, ".t1"},
      {"empty program", std::string(), afm, ".t1"},
      {"AFM without characters", t1, noCharStrings, ".t1"},
      {"AFM that is no AFM", t1, "FontName NimbusSans-Regular\n" + afm.substr(afm.find("StartCharMetrics")),
       ".t1"},
      {"PFB cut in its encrypted segment", pfb.substr(0, pfb.size() / 2), afm, ".pfb"},
      {"PFB segment of unknown type", badSegment, afm, ".pfb"},
      {"PFB segment longer than the file", longSegment, afm, ".pfb"},
      {"PFA cut before eexec", pfa.substr(0, pfa.find("eexec")), afm, ".pfa"},
      {"PFA cut in its charstrings", pfa.substr(0, pfa.size() * 6 / 10), afm, ".pfa"},
      {".t1 cut in its charstrings", t1.substr(0, t1.size() * 6 / 10), afm, ".t1"},
      {"encrypted part that decrypts to nothing", scrambled, afm, ".t1"},
      {"encrypted part of comments naming /CharStrings", commented, afm, ".t1"},
      {"PFA with a non-hex character in its hex",
       pfa.substr(0, pfa.find("eexec") + 20) + "zz" + pfa.substr(pfa.find("eexec") + 20), afm, ".pfa"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir / ("case" + std::to_string(index++));
    fs::create_directories(folder);
    const fs::path program = folder / (std::string("font") + c.extension);
    if (!c.program.empty() || std::string(c.what) == "empty program") testenv::WriteFile(program, c.program);
    if (!c.metrics.empty()) testenv::WriteFile(folder / "font.afm", c.metrics);
    fonttest::FontPage page;
    TPDFFont font(page.arena, "F1");
    EXPECT_FALSE(font.NewType1Font(Wide(program)));
    EXPECT_TRUE(page.registered.empty());
    EXPECT_EQ(font.FontDict(), nullptr);
    EXPECT_EQ(font.FFontType, zenta::TPDFFontType::ftUnknown);
  }

  // A folder of the program's name, and a program far above the size any font has.
  const fs::path folder = dir / "special";
  fs::create_directories(folder / "font.t1");
  testenv::WriteFile(folder / "font.afm", afm);
  const fs::path huge = folder / "huge.t1";
  testenv::WriteFile(huge, t1);
  fs::resize_file(huge, zenta::kMaxType1ProgramBytes + 1);
  testenv::WriteFile(folder / "huge.afm", afm);
  for (const fs::path& program : {folder / "font.t1", huge}) {
    fonttest::FontPage page;
    TPDFFont font(page.arena, "F1");
    EXPECT_FALSE(font.NewType1Font(Wide(program))) << program;
    EXPECT_TRUE(page.registered.empty());
  }

  // Cut anywhere, the .t1 gives either no font and no object, or (cut after its charstrings) a
  // font whose embedded program still holds every glyph.
  const fs::path cutFolder = dir / "cuts";
  fs::create_directories(cutFolder);
  testenv::WriteFile(cutFolder / "font.afm", afm);
  size_t shortestMade = t1.size();
  for (size_t cut = 0; cut < t1.size(); cut += t1.size() / 97 + 1) {
    testenv::WriteFile(cutFolder / "font.t1", t1.substr(0, cut));
    fonttest::FontPage page;
    TPDFFont font(page.arena, "F1");
    if (!font.NewType1Font(Wide(cutFolder / "font.t1"))) {
      EXPECT_TRUE(page.registered.empty()) << cut;
    } else if (cut < shortestMade) {
      shortestMade = cut;
      ASSERT_TRUE(font.SaveToFile(Wide(cutFolder / "saved.t1")));
    }
  }
  EXPECT_GT(shortestMade, t1.size() * 9 / 10);
  if (shortestMade < t1.size()) {
    EXPECT_EQ(Tool("digest", cutFolder / "saved.t1"), Tool("digest", kNimbusSansT1)) << shortestMade;
  }
}

}  // namespace
