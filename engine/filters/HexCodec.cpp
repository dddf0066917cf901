#include "engine/filters/HexCodec.h"

namespace zenta {

namespace {

bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The value of an upper-cased letter or digit, or -1 for a letter beyond F.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string DecodeHexString(std::string_view Text) {
  if (Text.empty() || Text.front() != '<' || Text.back() != '>') return {};
  std::string digits;
  digits.reserve(Text.size());
  for (const char c : Text.substr(1, Text.size() - 2))
    if (IsAsciiAlnum(c)) digits.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  if (digits.size() % 2 != 0) digits.push_back('0');

  std::string out(digits.size() / 2, '\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int high = HexValue(digits[2 * i]);
    const int low = HexValue(digits[2 * i + 1]);
    out[i] = (high < 0 || low < 0) ? '\0' : static_cast<char>(high * 16 + low);
  }
  return out;
}

}  // namespace zenta
