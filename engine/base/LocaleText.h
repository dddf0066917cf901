#pragma once
// Numbers and dates as the user reads and types them. The decimal separator, the digit grouping
// and the names of months and days follow the C library's current locale (LC_NUMERIC and LC_TIME,
// as the program set them with setlocale). For text that people read, never for bytes of a file:
// numbers in files go through the locale-free routines (IntegerText.h and the PDF number text).
// The digits always come from std::to_chars and go back through std::from_chars; only the
// separators and names are the locale's.
#include <chrono>
#include <string>
#include <string_view>

namespace zenta {

// Value with up to 15 significant digits and no trailing zeros: fixed notation while the integer
// part has at most 15 digits and |Value| >= 0.00001, else scientific ("1.5E20", "1E-7"). Zero
// gives "0"; NaN and the infinities "NAN", "INF" and "-INF".
std::string FloatToStrA(double Value);

// Value laid out by Format, which has one to three sections split by ";": for positive values,
// for negative values (written without a minus sign of their own), for zero. In a section:
//   0        a digit, always written (leading and trailing zeros as needed)
//   #        a digit, written only when significant
//   .        the first one places the decimal separator
//   ,        before the decimal separator: integer digits grouped by thousands
//   E+ E- e+ e- followed by 0s: scientific notation with at least that many exponent digits,
//            the sign always (+) or only when negative (-)
//   '..' ".." text copied as it stands; any other character is copied too
// Text before the first digit placeholder comes before the number, all other text after it.
// Digits are correctly rounded (an exact half goes to the even digit). A section without digit
// placeholders is copied alone; an empty Format gives FloatToStrA(Value).
std::string FormatFloatA(std::string_view Format, double Value);

// The number S writes: spaces around it, an optional sign, digits with the locale's decimal
// separator, an optional exponent ("1,5e3" in a German locale). Raises EConvertError
// "'S' is not a valid floating point value" on anything else, infinities and NaN included, and
// on a value beyond the range of double.
double StrToFloatLocaleA(std::string_view S);

// Value laid out by Format. Value's calendar fields (in UTC) are written as they stand: a naive
// local date-time travels in a time point so, as in DateTimeToPDFDate. Letters, in either case:
//   yy  yyyy              year in two or four (or more) digits
//   m  mm  mmm  mmmm      month; the locale's short or full month name
//   d  dd  ddd  dddd      day of the month; the locale's short or full weekday name
//   h  hh                 hour 0-23
//   n  nn                 minute; "m" and "mm" right after an hour are minutes too
//   s  ss                 second
//   z  zzz                millisecond
//   /  :                  the locale's date and time separators (from its date and time formats)
//   '..' ".."             text copied as it stands; any other character is copied too
// An empty Format gives the locale's date and time (strftime's "%x %X").
std::string FormatDateTimeA(std::string_view Format, std::chrono::system_clock::time_point Value);

}  // namespace zenta
