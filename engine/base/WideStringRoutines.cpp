/*
 * UTF-16 helpers with 1-based positions for trimming, searching, inserting and replacing.
 * Case-insensitive search compares unit by unit through a one-unit upper-case map, so a match
 * always spans exactly Old.size() units of S.
 */
#include "engine/base/WideStringRoutines.h"

#include "engine/base/UnicodeConversion.h"

#include <algorithm>

namespace zenta {
namespace {

// Simple upper-case mapping of one code unit; enough to compare names and words of the scripts
// the program's users type. Characters without a single-unit upper case are returned unchanged.
char16_t UpperUnit(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
  // Small letters 0xE0..0xFE sit 0x20 above their capitals; 0xF7 is excluded.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
  if (c == 0xFF) return 0x178;
  if (c == 0xB5) return 0x39C;
  if (c >= 0x100 && c <= 0x17F) {
    // Latin Extended-A pairs capital/small on even/odd units, except in 0x139-0x148 and
    // 0x179-0x17E where the capital sits on the odd unit; 0x131 and 0x138 have no pair.
    const bool oddCapital = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131) return 0x49;
    if (c == 0x138 || c == 0x149) return c;
    if (c == 0x17F) return 0x53;
    // 0x101 (odd, ordinary range) gives 0x100, and 0x13A (even, in 0x139-0x148) gives 0x139. A
    // unit already capital, such as 0x13B, comes back unchanged.
    if (oddCapital ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<char16_t>(c - 1);
    return c;
  }
  // Small letters 0x3B1..0x3CB sit 0x20 above capitals; 0x3C2 is mapped on the next line instead.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return static_cast<char16_t>(c - 0x20);
  if (c == 0x3C2) return 0x3A3;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return static_cast<char16_t>(c - 0x25);
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return static_cast<char16_t>(c - 0x3F);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 0x20);
  // 0x450..0x45F map 0x50 down, to 0x400..0x40F.
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 0x50);
  return c;
}

size_t FindFrom(std::u16string_view S, std::u16string_view Old, size_t From, bool IgnoreCase) {
  if (!IgnoreCase) return S.find(Old, From);
  if (Old.size() > S.size()) return std::u16string_view::npos;
  // Tries every start from From onward; the bound guarantees Old fits in what remains of S.
  for (size_t at = From; at + Old.size() <= S.size(); ++at) {
    if (std::equal(Old.begin(), Old.end(), S.begin() + static_cast<std::ptrdiff_t>(at),
                   [](char16_t a, char16_t b) { return UpperUnit(a) == UpperUnit(b); }))
      return at;
  }
  return std::u16string_view::npos;
}

}  // namespace

WideString TrimSpacesW(std::u16string_view S) {
  size_t first = S.find_first_not_of(u' ');
  // An empty or all-space S gives an empty string.
  if (first == std::u16string_view::npos) return {};
  size_t last = S.find_last_not_of(u' ');
  return WideString(S.substr(first, last - first + 1));
}

int64_t PosW(std::u16string_view SubStr, std::u16string_view S) {
  if (SubStr.empty()) return 0;
  size_t at = S.find(SubStr);
  return at == std::u16string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

void InsertW(std::u16string_view Source, WideString& S, int64_t Index) {
  // Index 0 or -5 inserts at the front; Index 10 on a 3-unit S appends.
  int64_t at = std::clamp<int64_t>(Index - 1, 0, static_cast<int64_t>(S.size()));
  S.insert(static_cast<size_t>(at), Source);
}

WideString WideStringReplace(std::u16string_view S, std::u16string_view Old, std::u16string_view New,
                             int Flags) {
  if (Old.empty()) return WideString(S);
  const bool all = (Flags & wrfReplaceAll) != 0;
  const bool ignoreCase = (Flags & wrfIgnoreCase) != 0;
  WideString result;
  result.reserve(S.size());
  size_t from = 0;
  // Resuming at the end of the last match keeps matches from overlapping. Replacing "aa" in "aaa"
  // with wrfReplaceAll gives New followed by "a".
  for (size_t at = FindFrom(S, Old, 0, ignoreCase); at != std::u16string_view::npos;
       at = FindFrom(S, Old, from, ignoreCase)) {
    result.append(S.substr(from, at - from));
    result.append(New);
    from = at + Old.size();
    // Without wrfReplaceAll the loop ends after the first replacement, and the rest is appended
    // unchanged.
    if (!all) break;
  }
  result.append(S.substr(from));
  return result;
}

WideString WideFromBytes(std::string_view S) { return WidenBytes(S); }

}  // namespace zenta
