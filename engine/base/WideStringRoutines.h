#pragma once
// UTF-16 string helpers for the names and texts the API layer hands over. Positions and indexes
// count UTF-16 code units, 1-based like their 8-bit counterparts.
#include <cstdint>
#include <string_view>

#include "engine/base/WideText.h"

namespace zenta {

// S without leading and trailing U+0020 (other white space is kept).
WideString TrimSpacesW(std::u16string_view S);

// 1-based position of the first SubStr in S; 0 when absent or when SubStr is empty.
int64_t PosW(std::u16string_view SubStr, std::u16string_view S);

// S := the first Index - 1 units of S, Source, the rest of S. An Index below 1 inserts at the
// front, one past the end (or more) appends.
void InsertW(std::u16string_view Source, WideString& S, int64_t Index);

// Flags of WideStringReplace.
constexpr int wrfReplaceAll = 1;  // every occurrence, else only the first
constexpr int wrfIgnoreCase = 2;  // Old matched without regard to case

// Replaces Old by New in S; the search resumes after the replaced text. An empty Old changes
// nothing. Case is folded for Latin, Greek and Cyrillic letters of the Basic Multilingual Plane.
WideString WideStringReplace(std::u16string_view S, std::u16string_view Old, std::u16string_view New,
                             int Flags);

// One UTF-16 unit per byte, the byte's value as the code point (Latin-1 reading).
WideString WideFromBytes(std::string_view S);

}  // namespace zenta
