/*
 * Every text-to-integer conversion runs through ParseInteger, which returns no value for malformed
 * or out-of-range text; StrToIntA turns that into an EConvertError and the Def forms into Default.
 * Output is written with to_chars, so no locale affects either direction.
 */
#include "engine/base/IntegerText.h"

#include <charconv>
#include <limits>
#include <optional>
#include <type_traits>

#include "engine/base/EngineExceptions.h"

namespace zenta {
namespace {

template <class Int>
std::optional<Int> ParseInteger(std::string_view S) {
  using Unsigned = std::make_unsigned_t<Int>;
  size_t i = 0;
  while (i < S.size() && S[i] == ' ') ++i;
  bool negative = false;
  // Only one sign is read; a second sign, or a space after the sign, reaches from_chars, which
  // rejects it.
  if (i < S.size() && (S[i] == '+' || S[i] == '-')) negative = S[i++] == '-';
  int base = 10;
  if (i < S.size() && S[i] == '$') {
    base = 16;
    i += 1;
  } else if (i + 1 < S.size() && S[i] == '0' && (S[i + 1] == 'x' || S[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  const char* first = S.data() + i;
  const char* last = S.data() + S.size();
  // A digit part that is empty, as in "", "-", "$" or "0x", is not a number.
  if (first == last) return std::nullopt;
  // from_chars on an unsigned type takes digits only: no sign, no spaces.
  Unsigned magnitude = 0;
  auto [end, error] = std::from_chars(first, last, magnitude, base);
  if (error != std::errc() || end != last) return std::nullopt;
  // Only decimal text is range-checked here, allowing one more in magnitude for a minus:
  // "-2147483648" passes as int32 and "2147483648" fails. Hexadecimal only has to fit the unsigned
  // type, so "$FFFFFFFF" wraps to -1.
  if (base == 10) {
    const Unsigned limit = static_cast<Unsigned>(std::numeric_limits<Int>::max()) + (negative ? 1u : 0u);
    if (magnitude > limit) return std::nullopt;
  }
  // Unsigned arithmetic wraps, and the conversion back to Int is modular.
  return static_cast<Int>(negative ? static_cast<Unsigned>(Unsigned(0) - magnitude) : magnitude);
}

}  // namespace

int32_t StrToIntA(std::string_view S) {
  if (auto value = ParseInteger<int32_t>(S)) return *value;
  throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
}

int32_t StrToIntDefA(std::string_view S, int32_t Default) {
  return ParseInteger<int32_t>(S).value_or(Default);
}

int64_t StrToInt64DefA(std::string_view S, int64_t Default) {
  return ParseInteger<int64_t>(S).value_or(Default);
}

std::string IntToStrA(int64_t Value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
  return std::string(buffer, result.ptr);
}

std::string IntToHexA(int64_t Value, int Digits) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint64_t>(Value), 16);
  std::string text(buffer, result.ptr);
  for (char& c : text)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  // Padding only adds zeros, and IntToHexA(-1, 4) gives sixteen "F"s because the value is written
  // as 64 bits.
  if (Digits > static_cast<int>(text.size())) text.insert(0, static_cast<size_t>(Digits) - text.size(), '0');
  return text;
}

}  // namespace zenta
