#pragma once
// Glyph names: the Adobe Glyph List (name to Unicode, for font encodings and ToUnicode maps) and
// the standard Latin glyph names whose positions the font code uses.
#include <cstdint>
#include <span>
#include <string_view>

namespace zenta {

struct TGlyphNameEntry {
  std::string_view Name;
  uint16_t Unicode;
};

// The Unicode value of a glyph name (the first one where the list gives several), or 0 for a name
// the list does not hold. Names such as "uni0041" are not in the list; the font code reads them.
int GlyphNameToUnicode(std::string_view Name);

// The whole list, in byte order of the names.
std::span<const TGlyphNameEntry> GlyphNameList();

// The standard Latin glyph names, "A", "AE", "Aacute" ... "z", "zcaron", "zero", in byte order.
std::span<const std::string_view> StandardGlyphNames();

// The position of Name in StandardGlyphNames (case-sensitive), or -1.
int StandardGlyphNameIndex(std::string_view Name);

}  // namespace zenta
