#include "engine/base/AnsiCodePage.h"

#include <array>
#include <cstdint>

namespace zenta {
namespace {

// Code points of the bytes 0x80-0x9F; the undefined ones keep their own value.
constexpr std::array<char16_t, 32> kHighControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The byte for one code unit outside the surrogate range, or '?' when there is none.
char ByteOfUnit(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHighControlBlock.size(); ++i)
    if (kHighControlBlock[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

std::string AnsiFromWide(std::u16string_view S) {
  std::string result;
  result.reserve(S.size());
  for (size_t i = 0; i < S.size(); ++i) {
    const char16_t c = S[i];
    if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      if (IsHighSurrogate(c) && i + 1 < S.size() && IsLowSurrogate(S[i + 1])) ++i;
      result += '?';
    } else {
      result += ByteOfUnit(c);
    }
  }
  return result;
}

WideString WideFromAnsi(std::string_view S) {
  WideString result;
  result.reserve(S.size());
  for (char byte : S) {
    const auto b = static_cast<uint8_t>(byte);
    result += (b >= 0x80 && b <= 0x9F) ? kHighControlBlock[b - 0x80] : static_cast<char16_t>(b);
  }
  return result;
}

}  // namespace zenta
