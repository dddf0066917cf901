#include "engine/document/ObjectTextReferences.h"

#include <charconv>
#include <cstddef>
#include <optional>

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
  // Nesting of dictionaries and arrays: the object's own dictionary is level 1. A reference that
  // follows its /Length key is the stream's length when "stream" comes after the dictionary.
  int level = 0;
  bool afterLengthKey = false;
  std::optional<size_t> lengthAt;  // index in Numbers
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
      afterLengthKey = false;
    } else if (c == '<' && i + 1 < S.size() && S[i + 1] == '<') {
      i += 2;
      ++level;
      other();
      afterLengthKey = false;
    } else if (c == '>' && i + 1 < S.size() && S[i + 1] == '>') {
      i += 2;
      --level;
      other();
      afterLengthKey = false;
    } else if (c == '<') {
      while (i < S.size() && S[i] != '>') ++i;
      ++i;
      other();
      afterLengthKey = false;
    } else if (IsPDFDelimiter(c)) {
      const size_t start = i++;
      if (c == '/')
        while (i < S.size() && !IsPDFWhiteSpace(S[i]) && !IsPDFDelimiter(S[i])) ++i;
      else if (c == '[')
        ++level;
      else if (c == ']')
        --level;
      other();
      afterLengthKey = level == 1 && S.substr(start, i - start) == "/Length";
    } else {
      const size_t start = i;
      while (i < S.size() && !IsPDFWhiteSpace(S[i]) && !IsPDFDelimiter(S[i])) ++i;
      const std::string_view token = S.substr(start, i - start);
      if (token == "R" && AllDigits(previous) && AllDigits(last)) {
        int32_t number = 0;
        const auto [end, error] = std::from_chars(previous.data(), previous.data() + previous.size(), number);
        if (error == std::errc() && end == previous.data() + previous.size()) {
          if (afterLengthKey) lengthAt = Numbers.size();
          Numbers.push_back(number);
        }
        other();
        afterLengthKey = false;
      } else if (token == "stream" || token == "endobj") {
        // A parsed stream holds its length as a number, never as the reference.
        if (token == "stream" && lengthAt)
          Numbers.erase(Numbers.begin() + static_cast<std::ptrdiff_t>(*lengthAt));
        return;
      } else {
        previous = last;
        last = token;
      }
    }
  }
}

}  // namespace zenta
