#include "engine/base/WideText.h"

#include "engine/base/UnicodeCodec.h"

namespace zenta {

// File names keep every well-formed code point (noncharacters included), so a name read from the
// system converts back to the same bytes; only ill-formed parts become U+FFFD.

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

}  // namespace zenta
