/*
 * Serves the font tables through lookup functions. The included FontDataTables.inc defines the
 * glyph, width, map, code-page and Differences arrays, and this file adds the standard-font
 * metrics and the table from code page to charset. Every lookup is a linear scan. A miss gives
 * nullptr, an empty span, an empty view or the default charset.
 */
#include "engine/content/fonts/FontDataTables.h"

#include <algorithm>
#include <array>

namespace zenta {

namespace {

// One row per code page: the UTF-16 character of each of its 256 bytes.
struct TCodePageTable {
  int CodePage;
  char16_t Characters[256];
};

struct TDifferencesText {
  int CodePage;
  std::string_view Text;
};

#include "engine/content/fonts/FontDataTables.inc"

// Rows are in FontIndex order, index 1 first. Each row gives the font's bounding box (left,
// bottom, right, top), then its ascent and descent.
constexpr TStandardFontMetrics kStandardFonts[kStandardFontCount] = {
    {"Courier", -28, -250, 628, 805, 629, -157},
    {"Courier-Bold", -113, -250, 749, 801, 626, -142},
    {"Courier-BoldOblique", -56, -250, 868, 801, 626, -142},
    {"Courier-Oblique", -28, -250, 742, 805, 629, -157},
    {"Helvetica", -166, -225, 1000, 931, 718, -207},
    {"Helvetica-Bold", -170, -228, 1003, 962, 718, -207},
    {"Helvetica-BoldOblique", -174, -228, 1114, 962, 718, -207},
    {"Helvetica-Oblique", -170, -225, 1116, 931, 718, -207},
    {"Times-Roman", -168, -218, 1000, 898, 683, -217},
    {"Times-Bold", -168, -218, 1000, 935, 676, -205},
    {"Times-Italic", -169, -217, 1010, 883, 683, -205},
    {"Times-BoldItalic", -200, -218, 996, 921, 699, -205},
    {"Symbol", -180, -293, 1090, 1010, 699, -205},
    {"ZapfDingbats", -180, -293, 1090, 1010, 699, -205},
};

struct TCharsetOfCodePage {
  int CodePage;
  int Charset;
};

// Code page to Windows character set. A code page not listed gets kDefaultCharset.
constexpr TCharsetOfCodePage kCharsets[] = {
    {437, 255},  {850, 255},  {852, 255},  {874, 222},  {932, 128},  {936, 134},
    {949, 129},  {950, 136},  {1250, 238}, {1251, 204}, {1252, 0},   {1253, 161},
    {1254, 162}, {1255, 177}, {1256, 178}, {1257, 186}, {1258, 163}, {1361, 130},
};

constexpr int kDefaultCharset = 1;

}  // namespace

std::span<const TLatinGlyph> LatinGlyphs() { return kLatinGlyphs; }

const TLatinGlyph* LatinGlyphOfCode(TLatinEncoding Encoding, int Code) {
  const auto column = static_cast<size_t>(Encoding);
  for (const auto& glyph : kLatinGlyphs) {
    // The first glyph in table order whose code in this encoding's column matches is returned.
    if (glyph.Codes[column] == Code) return &glyph;
  }
  return nullptr;
}

int LatinGlyphWidth(const TLatinGlyph& Glyph, int FontIndex) {
  // Only indices 1..12 have Latin widths; Widths is zero-based, hence the - 1.
  if (FontIndex < 1 || FontIndex > 12) return 0;
  return Glyph.Widths[FontIndex - 1];
}

std::span<const int16_t> SymbolWidths() { return kSymbolWidths; }
std::span<const int16_t> ZapfDingbatsWidths() { return kZapfDingbatsWidths; }
std::span<const TSymbolPair> SymbolMap() { return kSymbolMap; }

const TStandardFontMetrics* StandardFontMetrics(int FontIndex) {
  if (FontIndex < 1 || FontIndex > kStandardFontCount) return nullptr;
  return &kStandardFonts[FontIndex - 1];
}

std::span<const char16_t> CodePageCharacters(int CodePage) {
  for (const auto& table : kCodePageTables) {
    // The first table with this code page gives its 256 characters as a span.
    if (table.CodePage == CodePage) return table.Characters;
  }
  return {};
}

std::string_view CodePageDifferences(int CodePage) {
  for (const auto& list : kDifferencesTexts) {
    if (list.CodePage == CodePage) return list.Text;
  }
  return {};
}

int CodePageCharset(int CodePage) {
  for (const auto& entry : kCharsets) {
    if (entry.CodePage == CodePage) return entry.Charset;
  }
  return kDefaultCharset;
}

}  // namespace zenta
