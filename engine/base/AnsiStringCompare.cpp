/*
 * Both comparisons share one byte loop and differ only in what each byte passes through first:
 * nothing for CompareStrA, ASCII lower-casing for CompareTextA.
 */
#include "engine/base/AnsiStringCompare.h"

#include <algorithm>
#include <cstddef>

namespace zenta {
namespace {

unsigned char FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

template <typename Fold>
int CompareBytes(std::string_view S1, std::string_view S2, Fold fold) {
  const size_t common = std::min(S1.size(), S2.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char a = fold(static_cast<unsigned char>(S1[i]));
    unsigned char b = fold(static_cast<unsigned char>(S2[i]));
    if (a != b) return a < b ? -1 : 1;
  }
  // All shared bytes match, so the shorter string sorts first: "ab" comes before "abc".
  if (S1.size() == S2.size()) return 0;
  return S1.size() < S2.size() ? -1 : 1;
}

}  // namespace

int CompareStrA(std::string_view S1, std::string_view S2) {
  return CompareBytes(S1, S2, [](unsigned char c) { return c; });
}

int CompareTextA(std::string_view S1, std::string_view S2) { return CompareBytes(S1, S2, FoldAscii); }

}  // namespace zenta
