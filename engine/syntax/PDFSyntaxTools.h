#pragma once
// Text helpers around the object syntax that are not part of parsing objects.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zenta {

namespace character_classes {
enum : uint8_t { kWhiteSpace = 1, kDelimiter = 2 };
constexpr std::array<uint8_t, 256> MakeCharacterClasses() {
  std::array<uint8_t, 256> classes{};
  for (const char c : std::string_view("\0\t\n\f\r ", 6))
    classes[static_cast<unsigned char>(c)] = kWhiteSpace;
  for (const char c : std::string_view("()<>[]{}/%")) classes[static_cast<unsigned char>(c)] = kDelimiter;
  return classes;
}
inline constexpr std::array<uint8_t, 256> kCharacterClasses = MakeCharacterClasses();
}  // namespace character_classes

// The six white-space characters of the syntax.
inline bool IsPDFWhiteSpace(char C) {
  return character_classes::kCharacterClasses[static_cast<unsigned char>(C)] ==
         character_classes::kWhiteSpace;
}

// The characters that end a token and start another.
inline bool IsPDFDelimiter(char C) {
  return character_classes::kCharacterClasses[static_cast<unsigned char>(C)] == character_classes::kDelimiter;
}

// Neither white space nor a delimiter: a character of a name, a number or a keyword.
inline bool IsPDFRegular(char C) {
  return character_classes::kCharacterClasses[static_cast<unsigned char>(C)] == 0;
}

// At "(" in Text: the position after the literal string's closing ")" (the end of Text when it
// has none); escaped and nested parentheses count as the syntax says.
size_t SkipLiteralString(std::string_view Text, size_t Pos);

// The bytes of a literal string given with its enclosing parentheses: the standard escapes, octal
// escapes of one to three digits, line continuations removed, other bytes copied as they are.
std::string DecodeLiteralStringText(std::string_view Source);

// Object text re-laid with one token group per line: whitespace runs become one line feed, "<<",
// ">>", names, "[" and "]" stand on lines of their own, literal strings are copied whole, blanks
// and line breaks inside hexadecimal strings are dropped, comments that start a line inside a
// dictionary are dropped, and from a "stream" keyword outside any dictionary on the rest is copied.
std::string TidyObjectText(std::string_view Text);

// Appends Text to Out without the blanks a reader does not need: a whitespace run becomes one
// blank between two tokens of regular characters ("2 0 R", "/Length 74") and disappears beside
// a delimiter ("<</Type/Page/MediaBox[0 0 612 792]>>"); literal and hexadecimal strings are
// copied whole, a comment with its line end. It stops at a "stream" keyword outside any
// dictionary and returns where that keyword starts (Text's size when there is none), appending a
// line feed before it, so that the caller copies the stream's rest as it is. Leading and trailing
// whitespace is dropped.
//
// With Renumber, every reference "n g R" (two integers and the keyword R, comments between them
// counting as blanks) is written with the number Renumber answers for n and its own generation,
// or as null when it answers 0 (a reference to nothing).
using TReferenceRenumbering = std::function<int32_t(int64_t Number)>;
size_t AppendCompactObjectText(std::string_view Text, std::string& Out,
                               const TReferenceRenumbering* Renumber = nullptr);

}  // namespace zenta
