#include "engine/document/ObjectTextReferences.h"

#include <charconv>

#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
namespace {

bool AllDigits(std::string_view Token) {
  if (Token.empty()) return false;
  for (char c : Token)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

void ScanReferenceNumbers(std::string_view S, std::vector<int32_t>& Numbers) {
  // The last two tokens when they were whole numbers ("N G" before an "R").
  std::string_view previous, last;
  const auto other = [&] { previous = last = {}; };
  size_t i = 0;
  while (i < S.size()) {
    const char c = S[i];
    if (IsPDFWhiteSpace(c)) {
      ++i;
    } else if (c == '%') {
      while (i < S.size() && S[i] != '\n' && S[i] != '\r') ++i;
    } else if (c == '(') {
      i = SkipLiteralString(S, i);
      other();
    } else if (c == '<' && i + 1 < S.size() && S[i + 1] == '<') {
      i += 2;
      other();
    } else if (c == '<') {
      while (i < S.size() && S[i] != '>') ++i;
      ++i;
      other();
    } else if (IsPDFDelimiter(c)) {
      ++i;
      if (c == '/')
        while (i < S.size() && !IsPDFWhiteSpace(S[i]) && !IsPDFDelimiter(S[i])) ++i;
      other();
    } else {
      const size_t start = i;
      while (i < S.size() && !IsPDFWhiteSpace(S[i]) && !IsPDFDelimiter(S[i])) ++i;
      const std::string_view token = S.substr(start, i - start);
      if (token == "R" && AllDigits(previous) && AllDigits(last)) {
        int32_t number = 0;
        const auto [end, error] = std::from_chars(previous.data(), previous.data() + previous.size(), number);
        if (error == std::errc() && end == previous.data() + previous.size()) Numbers.push_back(number);
        other();
      } else if (token == "stream" || token == "endobj") {
        return;
      } else {
        previous = last;
        last = token;
      }
    }
  }
}

}  // namespace zenta
