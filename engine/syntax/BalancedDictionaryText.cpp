/*
 * Scans raw text once, counting "<<" one level in and ">>" one out, and jumps over comments,
 * literal strings and hexadecimal strings whole, so brackets inside them are never counted.
 */
#include "engine/syntax/BalancedDictionaryText.h"

#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
size_t BalancedDictionaryLength(std::string_view Text) {
  if (Text.substr(0, 2) != "<<") return std::string_view::npos;
  size_t depth = 0;
  size_t pos = 0;
  while (pos < Text.size()) {
    const char c = Text[pos];
    const bool doubled = pos + 1 < Text.size() && Text[pos + 1] == c;
    if (c == '%') {
      while (pos < Text.size() && Text[pos] != '\r' && Text[pos] != '\n') ++pos;
    } else if (c == '(') {
      pos = SkipLiteralString(Text, pos);
    } else if (c == '<' && doubled) {
      ++depth;
      pos += 2;
    } else if (c == '<') {
      const size_t close = Text.find('>', pos + 1);  // a hexadecimal string
      pos = close == std::string_view::npos ? Text.size() : close + 1;
    } else if (c == '>' && doubled) {
      pos += 2;
      // For "<<a<<b>>c>>", depth reaches 2 at position 3 and drops back to 0 at the ">>" at 9,
      // which gives 11.
      if (--depth == 0) return pos;
    } else {
      ++pos;
    }
  }
  return std::string_view::npos;
}

}  // namespace zenta
