/*
 * Decodes one UTF-8 or UTF-16 code point at a time and encodes one code point into either form. A
 * default TDecodedCodePoint is U+FFFD marked ill-formed, so every failing path just returns {}.
 * Each decoder advances Pos by what it consumed. The encoders append to the caller's string
 * without validating.
 */
#include "engine/base/UnicodeCodec.h"

#include <cstdint>

namespace zenta {

TDecodedCodePoint DecodeUTF8(std::string_view S, size_t& Pos) {
  const auto lead = static_cast<uint8_t>(S[Pos]);
  if (lead < 0x80) {
    ++Pos;
    return {lead, true};
  }
  // Well-formed sequences: the second byte's range depends on the lead, which refuses overlong
  // forms, encoded surrogates and values above U+10FFFF at once.
  size_t length = 0;
  // Only the second byte is checked against low..high. For lead 0xED it must be 0x80..0x9F: ED 9F
  // BF decodes to U+D7FF, while ED A0 80 stops after the lead.
  uint8_t low = 0x80, high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++Pos;  // a byte that can never start a sequence
    return {};
  }
  size_t taken = 1;
  // The loop also stops at the end of S, so a truncated sequence is ill-formed and consumes the
  // bytes present: a final "E2 82" advances Pos by 2.
  for (; taken < length && Pos + taken < S.size(); ++taken) {
    const auto next = static_cast<uint8_t>(S[Pos + taken]);
    if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
    value = (value << 6) | (next & 0x3F);
  }
  Pos += taken;
  if (taken < length) return {};
  return {value, true};
}

TDecodedCodePoint DecodeUTF16(std::u16string_view S, size_t& Pos, bool BigEndian, bool SurrogatePairs) {
  auto unitAt = [&](size_t i) -> char32_t { return BigEndian ? SwapUnitBytes(S[i]) : S[i]; };
  const char32_t unit = unitAt(Pos++);
  if (unit < 0xD800 || unit > 0xDFFF) return {unit, true};
  if (SurrogatePairs && unit <= 0xDBFF && Pos < S.size()) {
    const char32_t next = unitAt(Pos);
    if (next >= 0xDC00 && next <= 0xDFFF) {
      ++Pos;
      // Units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      return {0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), true};
    }
  }
  return {};
}

void AppendUTF8(std::string& Out, char32_t CodePoint) {
  if (CodePoint < 0x80) {
    Out += static_cast<char>(CodePoint);
  } else if (CodePoint < 0x800) {
    Out += static_cast<char>(0xC0 | (CodePoint >> 6));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else if (CodePoint < 0x10000) {
    Out += static_cast<char>(0xE0 | (CodePoint >> 12));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (CodePoint >> 18));
    Out += static_cast<char>(0x80 | ((CodePoint >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((CodePoint >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CodePoint & 0x3F));
  }
}

void AppendUTF16(std::u16string& Out, char32_t CodePoint, bool BigEndian) {
  auto put = [&](char32_t unit) {
    const auto u = static_cast<char16_t>(unit);
    Out += BigEndian ? SwapUnitBytes(u) : u;
  };
  if (CodePoint < 0x10000) {
    put(CodePoint);
  } else {
    // For U+1F600 the remainder is 0xF600, giving units 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200
    // = 0xDE00.
    CodePoint -= 0x10000;
    put(0xD800 + (CodePoint >> 10));
    put(0xDC00 + (CodePoint & 0x3FF));
  }
}

}  // namespace zenta
