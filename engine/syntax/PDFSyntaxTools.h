#pragma once
// Text helpers around the object syntax that are not part of parsing objects.
#include <string>
#include <string_view>

namespace zenta {

// The bytes of a literal string given with its enclosing parentheses: the standard escapes, octal
// escapes of one to three digits, line continuations removed, other bytes copied as they are.
std::string DecodeLiteralStringText(std::string_view Source);

// Object text re-laid with one token group per line: whitespace runs become one line feed, "<<",
// ">>", names, "[" and "]" stand on lines of their own, literal strings are copied whole, blanks
// and line breaks inside hexadecimal strings are dropped, comments that start a line inside a
// dictionary are dropped, and from a "stream" keyword outside any dictionary on the rest is copied.
std::string TidyObjectText(std::string_view Text);

}  // namespace zenta
