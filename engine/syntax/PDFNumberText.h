#pragma once
// The text of numbers in PDF bytes: every number the engine writes into objects and content
// streams, the zero-padded fields of cross-reference tables, and the locale-free reading of number
// tokens. Only std::to_chars/from_chars and integer arithmetic touch the digits.
#include <cstdint>
#include <string>
#include <string_view>

namespace zenta {

// Value with at most Decimals decimals, rounded half to even, trailing zeros and a bare "." dropped
// ("612", "0.5", "-0.05"; a value that rounds to zero is "0"). Decimals <= 0 gives the rounded
// integer. NaN and infinities give "0"; values too large for 64-bit integers give their plain
// integer text (never an exponent).
std::string FormatPDFNumber(double Value, int Decimals);
// The same text appended to Out, for writers that build one long buffer.
void AppendPDFNumber(std::string& Out, double Value, int Decimals);
inline std::string FloatToPDFNumber(double Value, int Decimals) { return FormatPDFNumber(Value, Decimals); }

// FormatPDFNumber left-padded with "0" to Width characters; a negative value keeps its "-" in front
// of the padded digits ("-0012.5" for -12.5 at width 7).
std::string FormatPDFNumberPadded(double Value, int Width, int Decimals);

// Decimal Value left-padded with "0" to Width characters (longer texts unchanged); a negative Value
// gives Width zeros. Cross-reference offsets use width 10, generations width 5.
std::string IntToStrPadA(int64_t Value, int Width);

// True when S, trimmed of bytes up to the space, holds only "0123456789.-", at most one "." and no
// "-" after the first character. The empty text is numeric.
bool IsNumericA(std::string_view S);

// Locale-free reading of a number token: 0 unless IsNumericA. Without "." the decimal integer value,
// with "." the value of the digits (a missing integer or fraction part counts as 0). Magnitudes
// beyond the 64-bit integer range saturate at 9223372036854775807.
double StrToFloatA(std::string_view S);

// Equal within a relative tolerance of 1e-12 (absolute 1e-12 near zero).
bool SameDouble(double A, double B);

}  // namespace zenta
