#pragma once
// Integer text in both directions, independent of the locale.
//
// Accepted form (the strict and the "Def" conversions alike): leading spaces, an optional "+" or
// "-", then decimal digits, or hexadecimal digits after "$", "0x" or "0X". Nothing may follow.
// A decimal value must fit the result type; a hexadecimal one may use every bit of it and is
// read as two's complement ("$FFFFFFFF" is -1 as a 32-bit value). Text that overflows is not a
// number: the strict form raises, the "Def" forms return Default (no saturation).
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

// Raises EConvertError "'S' is not a valid integer value" on anything but a 32-bit integer.
int32_t StrToIntA(std::string_view S);

int32_t StrToIntDefA(std::string_view S, int32_t Default);
int64_t StrToInt64DefA(std::string_view S, int64_t Default);

std::string IntToStrA(int64_t Value);

// Upper-case hexadecimal, left-padded with "0" to Digits characters (longer texts unchanged).
// A negative Value is written as its 64-bit two's complement.
std::string IntToHexA(int64_t Value, int Digits);

}  // namespace zenta
