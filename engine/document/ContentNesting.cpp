#include "engine/document/ContentNesting.h"

#include <cstddef>

#include "engine/syntax/PDFSyntaxTools.h"

namespace zenta {
namespace {

// Past the data of an inline image whose "ID" ends before At: up to "EI" standing alone.
size_t SkipInlineImage(std::string_view S, size_t At) {
  for (size_t i = At + 1; i + 1 < S.size(); ++i) {
    if (S[i] == 'E' && S[i + 1] == 'I' && IsPDFWhiteSpace(S[i - 1]) &&
        (i + 2 == S.size() || IsPDFWhiteSpace(S[i + 2])))
      return i + 2;
  }
  return S.size();
}

}  // namespace

int OpenLevelsAfter(std::string_view S, int StartLevel) {
  int level = StartLevel < 0 ? 0 : StartLevel;
  size_t i = 0;
  while (i < S.size()) {
    const char c = S[i];
    if (IsPDFWhiteSpace(c)) {
      ++i;
    } else if (c == '%') {
      while (i < S.size() && S[i] != '\n' && S[i] != '\r') ++i;
    } else if (c == '(') {
      i = SkipLiteralString(S, i);
    } else if (c == '<' && i + 1 < S.size() && S[i + 1] == '<') {
      i += 2;
    } else if (c == '<') {
      while (i < S.size() && S[i] != '>') ++i;
      ++i;
    } else if (IsPDFDelimiter(c)) {
      ++i;
      if (c == '/')
        while (i < S.size() && !IsPDFWhiteSpace(S[i]) && !IsPDFDelimiter(S[i])) ++i;
    } else {
      const size_t start = i;
      while (i < S.size() && !IsPDFWhiteSpace(S[i]) && !IsPDFDelimiter(S[i])) ++i;
      const std::string_view token = S.substr(start, i - start);
      if (token == "q") {
        ++level;
      } else if (token == "Q") {
        if (level > 0) --level;
      } else if (token == "ID") {
        i = SkipInlineImage(S, i);
      }
    }
  }
  return level;
}

}  // namespace zenta
