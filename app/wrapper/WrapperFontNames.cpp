/*
 * Maps Windows character sets to their names and code pages through one table, builds the engine's
 * names for a font record from its face, bold and italic bits and code page, and lists the
 * families fontconfig knows. ChooseDefaultFont is meant for the list InstalledFontFamilies
 * returns; its names compare with ASCII-only case folding.
 */
#include "app/wrapper/WrapperFontNames.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace folivane {
namespace {

struct TCharsetCodePage {
  uint8_t Charset;
  const char* Name;
  int CodePage;
};

// Both lookups scan this table and take the first entry with the charset; the record's default set
// 1 has no entry, so it gets no name and the fallback code page.
constexpr std::array<TCharsetCodePage, 16> kCharsets = {{
    {0, "ANSI_CHARSET", 1252},
    {128, "SHIFTJIS_CHARSET", 932},
    {129, "HANGEUL_CHARSET", 949},
    {130, "JOHAB_CHARSET", 1361},
    {134, "GB2312_CHARSET", 936},
    {136, "CHINESEBIG5_CHARSET", 950},
    {161, "GREEK_CHARSET", 1253},
    {162, "TURKISH_CHARSET", 1254},
    {163, "VIETNAMESE_CHARSET", 1258},
    {177, "HEBREW_CHARSET", 1255},
    {178, "ARABIC_CHARSET", 1256},
    {186, "BALTIC_CHARSET", 1257},
    {204, "RUSSIAN_CHARSET", 1251},
    {222, "THAI_CHARSET", 874},
    {238, "EASTEUROPE_CHARSET", 1250},
    {255, "OEM_CHARSET", 437},
}};

constexpr int kFallbackCodePage = 1252;

constexpr char16_t kPreferredDefault[] = u"Arial Unicode MS";
constexpr std::array<const char16_t*, 9> kDefaultCandidates = {
    u"Times New Roman", u"Courier",      u"Courier New", u"Arial",        u"Arial Black",
    u"Verdana",         u"Trebuchet MS", u"Georgia",     u"Comic Sans MS"};

// Adding 32 turns only ASCII A to Z into a to z.
char16_t Lower(char16_t C) { return C >= u'A' && C <= u'Z' ? static_cast<char16_t>(C + 32) : C; }

bool SameName(std::u16string_view A, std::u16string_view B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(),
                                            [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}

WideString WithStyle(const TFontRecord& Font) {
  const bool bold = (Font.Style & fsBold) != 0;
  const bool italic = (Font.Style & fsItalic) != 0;
  // Both bits are tested before either one alone, so a bold italic record gets "[BoldItalic]"
  // rather than "[Bold]"; the underline and strike-out bits never reach the name.
  if (bold && italic) return Font.Name + u" [BoldItalic]";
  if (bold) return Font.Name + u" [Bold]";
  if (italic) return Font.Name + u" [Italic]";
  return Font.Name;
}

}  // namespace

std::string CharsetName(uint8_t Charset) {
  for (const auto& entry : kCharsets) {
    if (entry.Charset == Charset) return entry.Name;
  }
  return {};
}

int CharsetCodePage(uint8_t Charset) {
  for (const auto& entry : kCharsets) {
    if (entry.Charset == Charset) return entry.CodePage;
  }
  return kFallbackCodePage;
}

WideString EngineFontName(const TFontRecord& Font) {
  const std::string codePage = std::to_string(CharsetCodePage(Font.Charset));
  // The code page's text holds only ASCII digits, so each char widens directly to char16_t: Arial,
  // bold, charset 204 gives "Arial [Bold] {1251}".
  return WithStyle(Font) + u" {" + WideString(codePage.begin(), codePage.end()) + u"}";
}

WideString SubsettedFontName(const TFontRecord& Font) { return WithStyle(Font); }

WideString ChooseDefaultFont(const std::vector<WideString>& InstalledFamilies) {
  // Returns a pointer into InstalledFamilies, so the installed spelling comes back, and the first
  // match wins when two families differ only in case.
  const auto installed = [&](std::u16string_view name) -> const WideString* {
    for (const WideString& family : InstalledFamilies) {
      if (SameName(family, name)) return &family;
    }
    return nullptr;
  };
  // The preferred family is looked for in the whole list before any candidate, whatever its place
  // there.
  if (const WideString* found = installed(kPreferredDefault)) return *found;
  for (const char16_t* candidate : kDefaultCandidates) {
    if (const WideString* found = installed(candidate)) return *found;
  }
  return {};
}

std::vector<WideString> InstalledFontFamilies() {
  std::vector<WideString> families;
  // A configuration of its own, freed afterwards: fontconfig's shared one lives until the process ends.
  const std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)> config(FcInitLoadConfigAndFonts(),
                                                                     FcConfigDestroy);
  // Every failure returns an empty list, the same as a system with no fonts.
  if (!config) return families;
  const std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
  const std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
      FcObjectSetBuild(FC_FAMILY, nullptr), FcObjectSetDestroy);
  if (!pattern || !objects) return families;
  const std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
      FcFontList(config.get(), pattern.get(), objects.get()), FcFontSetDestroy);
  if (!fonts) return families;
  // The set only filters out repeats; the vector keeps each name in the order fontconfig first
  // gives it.
  std::set<WideString> seen;
  for (int i = 0; i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    // One font can carry several family names at indices 0, 1 and so on; the loop reads them until
    // fontconfig reports no match.
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      WideString name = zenta::WideFromUtf8(reinterpret_cast<const char*>(family));
      if (seen.insert(name).second) families.push_back(std::move(name));
    }
  }
  return families;
}

}  // namespace folivane
