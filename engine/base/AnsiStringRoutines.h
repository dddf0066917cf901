#pragma once
// Byte-string helpers used throughout the engine. Strings are PDF bytes: no locale, no code page;
// every comparison is byte-wise and only ASCII letters have a case.
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

// 1-based position of the first SubStr in S; 0 when absent or when SubStr is empty.
int64_t PosA(std::string_view SubStr, std::string_view S);

// S without leading and trailing bytes up to and including the space (control characters too).
std::string TrimA(std::string_view S);

// Count bytes of S from the 1-based Index. An Index below 1 starts at the first byte without
// shortening Count; the result stops at the end of S; Count <= 0 gives an empty string.
std::string CopyA(std::string_view S, int64_t Index, int64_t Count);

bool StartsWithA(std::string_view S, std::string_view Prefix);
bool EndsWithA(std::string_view S, std::string_view Suffix);

// Case changes of the ASCII letters only; every other byte is kept.
std::string UpperCaseA(std::string_view S);
std::string LowerCaseA(std::string_view S);

// Every occurrence of Old replaced by New, left to right, case-sensitive. The search resumes
// after the inserted New, so New may contain Old. An empty Old changes nothing.
std::string ReplaceAllA(std::string_view S, std::string_view Old, std::string_view New);

// "T" or "F"; only exactly "T" reads back as true.
std::string BoolToTF(bool B);
bool TFToBool(std::string_view S);

}  // namespace zenta
