#pragma once
// The one UTF-8 / UTF-16 codec of the engine: decoding of one code point at a time and encoding
// of one code point. What counts as acceptable text (noncharacters, limits, byte-order marks) is
// the caller's policy; these routines only know well-formedness.
#include <cstddef>
#include <string>
#include <string_view>

namespace zenta {

constexpr char32_t kReplacementCharacter = 0xFFFD;
constexpr char32_t kByteOrderMark = 0xFEFF;

struct TDecodedCodePoint {
  char32_t Value = kReplacementCharacter;  // U+FFFD when the sequence is ill-formed
  bool WellFormed = false;
};

inline char16_t SwapUnitBytes(char16_t Unit) {
  return static_cast<char16_t>(((Unit & 0xFF) << 8) | (Unit >> 8));
}

// Decodes the sequence at Pos and advances Pos past it. An ill-formed sequence consumes only its
// maximal bad subpart (at least one byte), so a wrong byte is read again as the start of the next
// sequence. Pos must be below S.size().
TDecodedCodePoint DecodeUTF8(std::string_view S, size_t& Pos);

// Decodes the unit(s) at Pos. Units are byte-swapped first when BigEndian. With SurrogatePairs a
// high surrogate followed by a low one is one code point; any other surrogate is ill-formed and
// consumes only itself. Pos must be below S.size().
TDecodedCodePoint DecodeUTF16(std::u16string_view S, size_t& Pos, bool BigEndian, bool SurrogatePairs);

// Code points up to U+10FFFF; the caller rules out surrogates.
void AppendUTF8(std::string& Out, char32_t CodePoint);
// One unit below U+10000, otherwise a surrogate pair; each unit byte-swapped when BigEndian.
void AppendUTF16(std::u16string& Out, char32_t CodePoint, bool BigEndian);

}  // namespace zenta
