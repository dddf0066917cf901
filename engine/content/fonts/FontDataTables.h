#pragma once
// The data the fonts are built from: the Latin glyphs of the standard fonts with their codes and
// widths, the Symbol and ZapfDingbats widths, the Symbol map, the metrics of the fourteen
// standard fonts, and the code pages with their /Differences lists. The glyph and code-page data
// come from tools/generate_font_tables.py (FontDataTables.inc).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zenta {

// The code columns of the Latin glyph table.
enum class TLatinEncoding : uint8_t { leStandard = 0, leMacRoman = 1, leWinAnsi = 2, lePDFDoc = 3 };

struct TLatinGlyph {
  std::string_view Name;
  uint16_t Unicode;
  int16_t Codes[4];    // by TLatinEncoding; -1 where the encoding has no code for the glyph
  int16_t Widths[12];  // 1/1000 em in the Latin standard fonts, FontIndex 1..12
};

struct TSymbolPair {
  uint16_t Unicode;
  uint8_t Code;
};

// The 229 standard Latin glyphs in byte order of their names.
std::span<const TLatinGlyph> LatinGlyphs();
// The glyph whose code in Encoding is Code, or nullptr.
const TLatinGlyph* LatinGlyphOfCode(TLatinEncoding Encoding, int Code);
// The glyph's width in the Latin standard font FontIndex (1..12); 0 for any other index.
int LatinGlyphWidth(const TLatinGlyph& Glyph, int FontIndex);

// Widths of the codes 32..254 of the Symbol and the ZapfDingbats fonts' built-in encodings.
constexpr int kFirstBuiltInCode = 32;
constexpr int kLastBuiltInCode = 254;
std::span<const int16_t> SymbolWidths();
std::span<const int16_t> ZapfDingbatsWidths();
// Unicode value to Symbol code, 189 pairs.
std::span<const TSymbolPair> SymbolMap();

// One row of the standard fonts' metrics, FontIndex 1..14.
struct TStandardFontMetrics {
  std::string_view BaseFont;
  int Left, Bottom, Right, Top;  // llx lly urx ury
  int Ascent, Descent;
};
constexpr int kStandardFontCount = 14;
// The row of FontIndex, or nullptr outside 1..14.
const TStandardFontMetrics* StandardFontMetrics(int FontIndex);

// The UTF-16 characters of the 256 bytes of a single-byte code page (437, 850, 852, 874,
// 1250..1258), 0 for a byte the code page leaves undefined; empty for any other code page.
std::span<const char16_t> CodePageCharacters(int CodePage);
// The /Differences array text of a code page, empty when it has none.
std::string_view CodePageDifferences(int CodePage);
// The Windows character set asked for a code page (1, the default, for any other).
int CodePageCharset(int CodePage);

}  // namespace zenta
