#include "engine/document/ContentNesting.h"

#include <cstddef>

namespace zenta {
namespace {

bool IsWhite(char C) { return C == ' ' || C == '\n' || C == '\r' || C == '\t' || C == '\f' || C == '\0'; }
bool IsDelimiter(char C) {
  return C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' ||
         C == '/' || C == '%';
}

// Past the literal string opening at At (nested parentheses, backslash escapes).
size_t SkipLiteral(std::string_view S, size_t At) {
  int depth = 0;
  for (size_t i = At; i < S.size(); ++i) {
    if (S[i] == '\\') {
      ++i;
    } else if (S[i] == '(') {
      ++depth;
    } else if (S[i] == ')' && --depth == 0) {
      return i + 1;
    }
  }
  return S.size();
}

// Past the data of an inline image whose "ID" ends before At: up to "EI" standing alone.
size_t SkipInlineImage(std::string_view S, size_t At) {
  for (size_t i = At + 1; i + 1 < S.size(); ++i) {
    if (S[i] == 'E' && S[i + 1] == 'I' && IsWhite(S[i - 1]) && (i + 2 == S.size() || IsWhite(S[i + 2])))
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
    if (IsWhite(c)) {
      ++i;
    } else if (c == '%') {
      while (i < S.size() && S[i] != '\n' && S[i] != '\r') ++i;
    } else if (c == '(') {
      i = SkipLiteral(S, i);
    } else if (c == '<' && i + 1 < S.size() && S[i + 1] != '<') {
      while (i < S.size() && S[i] != '>') ++i;
      ++i;
    } else if (IsDelimiter(c)) {
      ++i;
      if (c == '/')
        while (i < S.size() && !IsWhite(S[i]) && !IsDelimiter(S[i])) ++i;
    } else {
      const size_t start = i;
      while (i < S.size() && !IsWhite(S[i]) && !IsDelimiter(S[i])) ++i;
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
