#include "engine/base/WideText.h"

#include "engine/base/UnicodeCodec.h"

namespace zenta {
namespace {

// The escape of a byte that is no part of well-formed UTF-8 (such a byte is 0x80 or above).
constexpr char16_t kFirstEscape = 0xDC80, kLastEscape = 0xDCFF;

}  // namespace

// Every well-formed code point is kept (noncharacters included), so a name converts back to the
// same bytes; only ill-formed parts become U+FFFD, or escapes where the text is a file name.

std::string Utf8FromWide(std::u16string_view Text) {
  std::string out;
  out.reserve(Text.size());
  size_t pos = 0;
  while (pos < Text.size()) AppendUTF8(out, DecodeUTF16(Text, pos, false, true).Value);
  return out;
}

WideString WideFromUtf8(std::string_view Text) {
  WideString out;
  out.reserve(Text.size());
  size_t pos = 0;
  while (pos < Text.size()) AppendUTF16(out, DecodeUTF8(Text, pos).Value, false);
  return out;
}

WideString WideFromFileName(std::string_view Name) {
  WideString out;
  out.reserve(Name.size());
  size_t pos = 0;
  while (pos < Name.size()) {
    const size_t start = pos;
    const TDecodedCodePoint decoded = DecodeUTF8(Name, pos);
    if (decoded.WellFormed) {
      AppendUTF16(out, decoded.Value, false);
      continue;
    }
    // Each byte of the bad part on its own: a later byte may start a sequence of its own.
    for (size_t at = start; at < pos; ++at)
      out += static_cast<char16_t>(kFirstEscape - 0x80 + static_cast<unsigned char>(Name[at]));
  }
  return out;
}

std::string FileNameFromWide(std::u16string_view FileName) {
  std::string out;
  out.reserve(FileName.size());
  size_t pos = 0;
  while (pos < FileName.size()) {
    const char16_t unit = FileName[pos];
    const TDecodedCodePoint decoded = DecodeUTF16(FileName, pos, false, true);
    if (!decoded.WellFormed && unit >= kFirstEscape && unit <= kLastEscape)
      out += static_cast<char>(unit - kFirstEscape + 0x80);
    else
      AppendUTF8(out, decoded.Value);
  }
  return out;
}

}  // namespace zenta
