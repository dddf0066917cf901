/*
 * Byte-string helpers that keep no state and return new strings built from string_view input; PosA
 * and CopyA count positions from 1.
 */
#include "engine/base/AnsiStringRoutines.h"

#include <algorithm>

namespace zenta {
namespace {

// Every byte from 0 to 32 counts as blank, so tabs, newlines and NUL are trimmed along with the
// space, while bytes of 0x80 and above are kept.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

int64_t PosA(std::string_view SubStr, std::string_view S) {
  if (SubStr.empty()) return 0;
  size_t at = S.find(SubStr);
  return at == std::string_view::npos ? 0 : static_cast<int64_t>(at) + 1;
}

std::string TrimA(std::string_view S) {
  size_t first = 0;
  size_t last = S.size();
  while (first < last && IsTrimmed(S[first])) ++first;
  while (last > first && IsTrimmed(S[last - 1])) --last;
  return std::string(S.substr(first, last - first));
}

std::string CopyA(std::string_view S, int64_t Index, int64_t Count) {
  const int64_t length = static_cast<int64_t>(S.size());
  // An Index of 0 or below clamps to the first byte without shortening Count: CopyA("abcdef", -2,
  // 3) gives "abc", and CopyA("abc", 3, 5) gives "c".
  int64_t start = Index <= 0 ? 0 : Index - 1;
  if (start >= length || Count <= 0) return {};
  int64_t n = std::min(Count, length - start);
  return std::string(S.substr(static_cast<size_t>(start), static_cast<size_t>(n)));
}

bool StartsWithA(std::string_view S, std::string_view Prefix) { return S.starts_with(Prefix); }

bool EndsWithA(std::string_view S, std::string_view Suffix) { return S.ends_with(Suffix); }

std::string UpperCaseA(std::string_view S) {
  std::string result(S);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

std::string LowerCaseA(std::string_view S) {
  std::string result(S);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

std::string ReplaceAllA(std::string_view S, std::string_view Old, std::string_view New) {
  if (Old.empty()) return std::string(S);
  std::string result;
  result.reserve(S.size());
  size_t from = 0;
  for (size_t at = S.find(Old); at != std::string_view::npos; at = S.find(Old, from)) {
    result.append(S.substr(from, at - from));
    result.append(New);
    // The search resumes in S after the matched Old, never in the output, so an inserted New is
    // not searched again: "aa" with Old "a" and New "aa" gives "aaaa".
    from = at + Old.size();
  }
  result.append(S.substr(from));
  return result;
}

std::string BoolToTF(bool B) { return B ? "T" : "F"; }

bool TFToBool(std::string_view S) { return S == "T"; }

}  // namespace zenta
