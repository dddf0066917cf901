/*
 * Looks up glyph names in two sorted tables by binary search: one maps names to Unicode values,
 * and the other lists standard names, where a name's position is the result.
 */
#include "engine/filters/GlyphNames.h"

#include <algorithm>

namespace zenta {
namespace {

#include "engine/filters/GlyphNameTable.inc"

}  // namespace

int GlyphNameToUnicode(std::string_view Name) {
  const auto list = GlyphNameList();
  const auto found =
      std::lower_bound(list.begin(), list.end(), Name,
                       [](const TGlyphNameEntry& e, std::string_view n) { return e.Name < n; });
  // lower_bound stops at the first entry not less than Name, so where a name repeats, the first
  // entry wins; an absent name gives 0.
  return found != list.end() && found->Name == Name ? found->Unicode : 0;
}

std::span<const TGlyphNameEntry> GlyphNameList() { return kGlyphNameEntries; }

std::span<const std::string_view> StandardGlyphNames() { return kStandardGlyphNameList; }

int StandardGlyphNameIndex(std::string_view Name) {
  const auto names = StandardGlyphNames();
  const auto found = std::lower_bound(names.begin(), names.end(), Name);
  // An absent name, including any lookup in an empty list, gives -1; the index is the distance
  // from the list's start.
  return found != names.end() && *found == Name ? static_cast<int>(found - names.begin()) : -1;
}

}  // namespace zenta
