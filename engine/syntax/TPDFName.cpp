/*
 * Changes a name's text with notice to its arena, and writes a name as PDF text, escaping bytes
 * through a table built at compile time.
 */
#include "engine/syntax/TPDFName.h"

#include <array>
#include <string_view>

#include "engine/syntax/TPDFStructure.h"

namespace zenta {

void TPDFName::SetTo(std::string Value) {
  // An unchanged value returns early, so the arena hears only of real changes; a name outside the
  // live list changes without notice.
  if (Value == FValue) return;
  std::string old = std::move(FValue);
  FValue = std::move(Value);
  if (IsLive()) Owner()->NameTextChanged(*this, old);
}

namespace {

// The bytes a name writes as "#" and two hexadecimal digits.
constexpr std::array<bool, 256> MakeEscapedBytes() {
  std::array<bool, 256> escaped{};
  // Bytes 0 to 32 and 127 and above are escaped, as are the PDF delimiters and "#" itself.
  for (size_t c = 0; c < escaped.size(); ++c) escaped[c] = c <= 32 || c >= 127;
  for (const char c : std::string_view("/()#%[]{}<>")) escaped[static_cast<unsigned char>(c)] = true;
  return escaped;
}
constexpr std::array<bool, 256> kEscapedBytes = MakeEscapedBytes();

}  // namespace

void TPDFName::WriteTo(std::string& Out, int Depth) const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  auto escaped = [](unsigned char c) { return kEscapedBytes[c]; };
  Out += '/';
  // Runs of plain characters are appended whole.
  size_t plain = 0;
  for (size_t i = 0; i < FValue.size(); ++i) {
    const auto c = static_cast<unsigned char>(FValue[i]);
    if (!escaped(c)) continue;
    // The plain run before an escaped byte is appended first; for example, "A B" writes "/A#20B".
    Out.append(FValue, plain, i - plain);
    Out += '#';
    Out += kHex[c >> 4];
    Out += kHex[c & 15];
    plain = i + 1;
  }
  // The run after the last escaped byte, or the whole text when nothing was escaped.
  Out.append(FValue, plain, FValue.size() - plain);
}

}  // namespace zenta
