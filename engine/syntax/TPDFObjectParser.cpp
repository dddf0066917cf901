/*
 * Reads PDF object syntax from a text view into objects made by the arena. ScanValue picks a
 * reader by the first byte, and dictionaries and arrays recurse through it while a depth count
 * caps nesting. Containers gather their parts on thread-wide vectors shared by every parser on the
 * thread. Each parser works above the sizes found at its construction and hands its gathered range
 * to the new container at once. A nil part ends a container, parts that are not live objects of
 * this arena are skipped, and integers and references first try a fast single-pass reader.
 */
#include "engine/syntax/TPDFObjectParser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFBoolean.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFIndRef.h"
#include "engine/syntax/TPDFName.h"
#include "engine/syntax/TPDFNull.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

namespace {

// These are class bits combined per byte in kClasses, and a byte may carry several; digits are
// also hex digits.
enum : uint8_t { kWhite = 1, kDelimiter = 2, kDigit = 4, kHexDigit = 8 };

constexpr std::array<uint8_t, 256> MakeClasses() {
  std::array<uint8_t, 256> classes{};
  // PDF white space: NUL, tab, line feed, form feed, carriage return and space.
  for (const size_t c : {0u, 9u, 10u, 12u, 13u, 32u}) classes[c] |= kWhite;
  // "}" is not a delimiter here: "/Name}" reads as the name "Name}".
  for (const char c : std::string_view("%()/<>[]{")) classes[static_cast<unsigned char>(c)] |= kDelimiter;
  for (unsigned char c = '0'; c <= '9'; ++c) classes[c] |= kDigit | kHexDigit;
  for (unsigned char c = 'a'; c <= 'f'; ++c) classes[c] |= kHexDigit;
  for (unsigned char c = 'A'; c <= 'F'; ++c) classes[c] |= kHexDigit;
  return classes;
}
constexpr std::array<uint8_t, 256> kClasses = MakeClasses();

// The cast to unsigned char keeps bytes above 127 from indexing below the table.
bool Is(char c, uint8_t Class) { return (kClasses[static_cast<unsigned char>(c)] & Class) != 0; }

// Callers pass only bytes already checked against kHexDigit, so upper-case letters take the last
// line.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The value of a number token: short integers directly, anything else through StrToFloatA with a
// "0" added in front of a leading "." and after a trailing ".".
double TokenValue(std::string_view Token, bool HasDot) {
  // For example, "-42" is read here as -42, while "3." and ".5" reach StrToFloatA as "3.0" and
  // "0.5", and a lone "." as "0.0".
  if (!HasDot && Token.size() < 9) {
    // An optional minus and at most eight digits (the tokens ReadNumberToken makes): no overflow.
    const bool negative = !Token.empty() && Token.front() == '-';
    int32_t value = 0;
    for (size_t i = negative ? 1 : 0; i < Token.size(); ++i) {
      // A non-digit after the optional minus gives 0, and a lone "-" also gives 0.
      if (!Is(Token[i], kDigit)) return 0;
      value = value * 10 + (Token[i] - '0');
    }
    return negative ? -value : value;
  }
  std::string text(Token);
  if (!text.empty() && text.front() == '.') text.insert(0, 1, '0');
  if (!text.empty() && text.back() == '.') text += '0';
  return StrToFloatA(text);
}

// Object and generation numbers are 32-bit: the value truncated and clamped.
int32_t ClampToInt32(double Value) {
  if (std::isnan(Value)) return 0;
  // Unlike TPDFNumeric::AsInteger this truncates, so a generation written as 1.9 gives 1.
  const double truncated = std::trunc(Value);
  if (truncated <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (truncated >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(truncated);
}

class TDepthGuard {
 public:
  // Counts one open container for the scope of its reader and undoes the count on every return
  // path.
  explicit TDepthGuard(int& Depth) : FDepth(Depth) { ++FDepth; }
  ~TDepthGuard() { --FDepth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  int& FDepth;
};

// Dictionaries with many keys look up repeated keys by hash rather than by scanning the entries.
constexpr size_t kIndexedDictionarySize = 16;
// Room the thread keeps for the containers being read once no parse is running; a larger room
// (made for one huge array) goes.
constexpr size_t kKeptContainerRoom = 4096;

thread_local std::vector<TPDFEntry> tContainerEntries;
thread_local std::vector<TPDFObject*> tContainerItems;

}  // namespace

// The base sizes mark where this parser's containers start on the shared thread vectors, so parts
// already gathered there by a running parser stay below this one's.
TPDFObjectParser::TPDFObjectParser(TPDFStructure& Arena, std::string_view Source, int32_t LargestNumber)
    : FArena(Arena),
      FSource(Source),
      FLargestNumber(LargestNumber),
      FEntries(tContainerEntries),
      FItems(tContainerItems),
      FEntriesBase(tContainerEntries.size()),
      FItemsBase(tContainerItems.size()) {}

// Cuts the shared vectors back to the sizes found at construction; a capacity above the kept room
// is freed only when no parts remain on a vector.
TPDFObjectParser::~TPDFObjectParser() {
  FEntries.resize(FEntriesBase);
  FItems.resize(FItemsBase);
  if (FEntries.empty() && FEntries.capacity() > kKeptContainerRoom) std::vector<TPDFEntry>().swap(FEntries);
  if (FItems.empty() && FItems.capacity() > kKeptContainerRoom) std::vector<TPDFObject*>().swap(FItems);
}

// ObjectLength receives the position in Source reached after the value; the result is nil when no
// value could be read there.
TPDFObject* TPDFObjectParser::ParseOne(size_t& ObjectLength) {
  Skip();
  TPDFObject* result = ScanValue();
  ObjectLength = FPosition;
  return result;
}

// Skips white space and "%" comments up to their line end, repeating until neither follows.
void TPDFObjectParser::Skip() {
  const size_t size = FSource.size();
  for (;;) {
    while (FPosition < size && Is(FSource[FPosition], kWhite)) ++FPosition;
    if (FPosition < size && FSource[FPosition] == '%') {
      while (FPosition < size && FSource[FPosition] != '\r' && FSource[FPosition] != '\n') ++FPosition;
      continue;
    }
    return;
  }
}

// A keyword counts only as a whole token, so "nullx" is not null while "null]" is; the size test
// first keeps compare within Source.
bool TPDFObjectParser::AtKeyword(std::string_view Keyword) const {
  if (FSource.size() - FPosition < Keyword.size() || FSource.compare(FPosition, Keyword.size(), Keyword) != 0)
    return false;
  const size_t after = FPosition + Keyword.size();
  return after == FSource.size() || Is(FSource[after], kWhite | kDelimiter);
}

TPDFObject* TPDFObjectParser::ScanValue() {
  // Once a container has gone too deep, every scan returns nil, which ends the loop of each
  // container still open.
  if (FPosition >= FSource.size() || FTooDeep) return nullptr;
  const char c = FSource[FPosition];
  // Two angle brackets start a dictionary only when at least four bytes remain (room for "<<>>");
  // otherwise "<" reads as a hex string.
  if (c == '<' && FSource.size() - FPosition >= 4 && FSource[FPosition + 1] == '<') return ScanDictionary();
  if (c == '[') return ScanArray();
  // The keywords are looked for only where their first letter stands.
  if (c == 't' && AtKeyword("true")) {
    FPosition += 4;
    return FArena.NewBoolean(true);
  }
  if (c == 'f' && AtKeyword("false")) {
    FPosition += 5;
    return FArena.NewBoolean(false);
  }
  if (c == 'n' && AtKeyword("null")) {
    FPosition += 4;
    return FArena.NewNull();
  }
  if (c == '-' || c == '.' || Is(c, kDigit)) return ScanNumberOrReference();
  if (c == '(') return ScanLiteralString();
  if (c == '<') return ScanHexString();
  if (c == '/') return ScanName();
  // Any other byte, such as ">", "]" or ")", gives nil without being consumed, and that is how the
  // container loops find their end.
  return nullptr;
}

TPDFObject* TPDFObjectParser::ScanDictionary() {
  // With 512 containers open the next is refused: the flag is set and nothing is consumed.
  if (FDepth >= PDFMaxNesting) {
    FTooDeep = true;
    return nullptr;
  }
  TDepthGuard depth(FDepth);
  FPosition += 2;
  TPDFDictionary* dictionary = FArena.NewDictionary();
  // The entries gather above those of the containers around this one, and the dictionary takes
  // them at once: one allocation of the right size.
  const size_t base = FEntries.size();
  // The index of keys by text is built only once the dictionary holds sixteen entries. Its views
  // point into the name objects rather than into FEntries, which nested containers may reallocate.
  std::unordered_map<std::string_view, size_t> keyIndex;
  for (;;) {
    Skip();
    // One pair is read per turn, and a key that is not a name or a missing value ends the
    // dictionary; a ">>" ends it because ScanValue gives nil there.
    TPDFObject* key = ScanValue();
    Skip();
    TPDFObject* value = ScanValue();
    auto* name = PDFCast<TPDFName>(key);
    if (name == nullptr || value == nullptr) break;
    // A pair with a part that is not a live object of this arena is skipped, and reading goes on.
    if (!Holdable(name) || !Holdable(value)) continue;
    // A repeated key replaces the earlier entry in place.
    const size_t count = FEntries.size() - base;
    size_t at = count;
    // Small dictionaries are scanned, and from sixteen entries on the map answers. At the
    // seventeenth pair the map is filled from the sixteen entries, and emplace then returns the
    // earlier index for a repeated key or records count for a new one.
    if (count < kIndexedDictionarySize) {
      for (size_t i = 0; i < count; ++i)
        if (FEntries[base + i].Key->Name() == name->Name()) {
          at = i;
          break;
        }
    } else {
      if (keyIndex.empty()) {
        for (size_t i = 0; i < count; ++i) keyIndex.emplace(FEntries[base + i].Key->Name(), i);
      }
      at = keyIndex.emplace(name->Name(), count).first->second;
    }
    // The later pair wins, its key object included: "<< /A 1 /A 2 >>" keeps one entry A with value
    // 2, in the first position.
    if (at < count)
      FEntries[base + at] = {name, value};
    else
      FEntries.push_back({name, value});
  }
  // A missing ">>" is accepted, and the dictionary ends where reading stopped.
  if (FPosition + 1 < FSource.size() && FSource[FPosition] == '>' && FSource[FPosition + 1] == '>')
    FPosition += 2;
  // Nested containers have already cut the vector back to their own base, so everything above base
  // belongs to this dictionary.
  dictionary->TakeParsedEntries(std::span(FEntries).subspan(base));
  FEntries.resize(base);
  return dictionary;
}

bool TPDFObjectParser::Holdable(const TPDFObject* Item) const {
  return Item->Owner() == &FArena && Item->IsLive();
}

TPDFObject* TPDFObjectParser::Reference(int32_t Number, int32_t Generation) {
  // A reference past the largest object number becomes a null object; with LargestNumber 10, "11 0
  // R" reads as null.
  if (Number > FLargestNumber) return FArena.NewNull();
  return FArena.NewIndirectRef(Number, Generation);
}

TPDFObject* TPDFObjectParser::ScanArray() {
  if (FDepth >= PDFMaxNesting) {
    FTooDeep = true;
    return nullptr;
  }
  TDepthGuard depth(FDepth);
  FPosition += 1;
  TPDFArray* array = FArena.NewArray();
  // As a dictionary's entries, the items gather first.
  const size_t base = FItems.size();
  for (;;) {
    Skip();
    TPDFObject* item = ScanValue();
    // A nil item ends the array; without a "]" the byte where reading stopped stays unconsumed.
    if (item == nullptr) break;
    if (Holdable(item)) FItems.push_back(item);
  }
  if (FPosition < FSource.size() && FSource[FPosition] == ']') ++FPosition;
  array->TakeParsedItems(std::span(FItems).subspan(base));
  FItems.resize(base);
  return array;
}

// The forms that fill page trees and arrays, "n g R" and a plain integer, each number a run of at
// most eight digits, read in one pass. Anything else (a sign, a dot, a longer run, a comment
// between the parts) is left to the general path: nil, and nothing consumed.
TPDFObject* TPDFObjectParser::ScanCommonNumberOrReference() {
  const char* const begin = FSource.data();
  const char* const end = begin + FSource.size();
  const char* p = begin + FPosition;
  // A run of one to eight digits, not followed by another digit or a dot.
  const auto digits = [end](const char*& At, int32_t& Value) {
    const char* const from = At;
    // Scanning stops after nine bytes, so the value cannot overflow; a ninth digit fails the
    // length test below and leaves the token to the general path.
    const char* const limit = end - At > 9 ? At + 9 : end;
    int32_t value = 0;
    while (At < limit && static_cast<unsigned char>(*At - '0') < 10) value = value * 10 + (*At++ - '0');
    Value = value;
    return At != from && At - from < 9 &&
           (At == end || (static_cast<unsigned char>(*At - '0') >= 10 && *At != '.'));
  };
  // White space; false when a comment follows it.
  const auto white = [end](const char*& At) {
    while (At < end && Is(*At, kWhite)) ++At;
    // A "%" after the white space fails the fast path, and the general path's Skip then steps over
    // the comment.
    return At == end || *At != '%';
  };
  int32_t number = 0;
  if (!digits(p, number)) return nullptr;
  const char* const afterNumber = p;
  if (!white(p)) return nullptr;
  // A second integer followed by "R" makes a reference; for example, "12 0 R" consumes all six
  // bytes.
  if (p < end && static_cast<unsigned char>(*p - '0') < 10) {
    int32_t generation = 0;
    if (!digits(p, generation) || !white(p)) return nullptr;
    if (p < end && *p == 'R') {
      FPosition = static_cast<size_t>(p + 1 - begin);
      return Reference(number, generation);
    }
  }
  // Otherwise only the first run is taken, as a number whose source text is its digits; for
  // example, "12 0 obj" gives 12 and leaves " 0 obj".
  const size_t start = FPosition;
  FPosition = static_cast<size_t>(afterNumber - begin);
  return FArena.NewParsedNumeric(number, FSource.substr(start, FPosition - start));
}

std::string_view TPDFObjectParser::ReadNumberToken(bool& HasDot) {
  const size_t start = FPosition;
  // The first byte is taken as it is (a minus, dot or digit, as ScanValue checked), then only
  // digits and one dot, so "-1.2.3" reads as "-1.2".
  HasDot = FSource[FPosition] == '.';
  ++FPosition;
  while (FPosition < FSource.size()) {
    const char c = FSource[FPosition];
    if (Is(c, kDigit)) {
      ++FPosition;
    } else if (c == '.' && !HasDot) {
      HasDot = true;
      ++FPosition;
    } else {
      break;
    }
  }
  return FSource.substr(start, FPosition - start);
}

TPDFObject* TPDFObjectParser::ScanNumberOrReference() {
  if (TPDFObject* common = ScanCommonNumberOrReference()) return common;
  bool hasDot = false;
  const std::string_view token = ReadNumberToken(hasDot);
  const double value = TokenValue(token, hasDot);
  // Only an integer can begin a reference. The second token is sought across white space and
  // comments, and without an "R" the position returns to just after the first token, so the second
  // number is read again on its own.
  if (!hasDot) {
    const size_t afterToken = FPosition;
    Skip();
    if (FPosition < FSource.size() && Is(FSource[FPosition], kDigit)) {
      bool secondHasDot = false;
      const std::string_view second = ReadNumberToken(secondHasDot);
      const double generation = TokenValue(second, secondHasDot);
      Skip();
      if (FPosition < FSource.size() && FSource[FPosition] == 'R') {
        ++FPosition;
        // Both numbers are truncated and clamped: "1 0.5 R" gives generation 0, and "-5 0 R" the
        // reference -5 0.
        return Reference(ClampToInt32(value), ClampToInt32(generation));
      }
    }
    FPosition = afterToken;
  }
  // The number keeps its token text for writing back, so "-.50" is written as "-.50", not
  // reformatted.
  return FArena.NewParsedNumeric(value, token);
}

TPDFObject* TPDFObjectParser::ScanLiteralString() {
  const size_t size = FSource.size();
  // A first pass finds the matching ")" by counting unescaped nested parentheses; for example,
  // "(a(b)c)" ends at the last ")".
  size_t close = FPosition + 1;
  size_t depth = 1;
  for (; close < size; ++close) {
    const char c = FSource[close];
    if (c == '\\' && close + 2 < size) {
      const char next = FSource[close + 1];
      if (next == '(' || next == ')' || next == '\\') {
        ++close;
        continue;
      }
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) break;
    }
  }
  // Without a match FPosition stays at "(", so the enclosing container ends there.
  if (close >= size) return nullptr;  // unbalanced: nothing here
  const std::string_view content = FSource.substr(FPosition + 1, close - FPosition - 1);
  FPosition = close + 1;

  std::string bytes;
  bytes.reserve(content.size());
  for (size_t i = 0; i < content.size();) {
    const char c = content[i];
    // A bare CR, or CR followed by LF, inside the string becomes one LF.
    if (c == '\r') {
      bytes += '\n';
      ++i;
      if (i < content.size() && content[i] == '\n') ++i;
      continue;
    }
    if (c != '\\') {
      bytes += c;
      ++i;
      continue;
    }
    // A backslash as the last content byte is kept as it stands.
    if (i + 1 >= content.size()) {
      bytes += '\\';
      break;
    }
    const char next = content[i + 1];
    i += 2;
    if (Is(next, kDigit)) {
      // Up to three digits, weighted 64, 8, 1 after padding to three (8 and 9 included).
      int digits[3] = {0, 0, next - '0'};
      int count = 1;
      while (count < 3 && i < content.size() && Is(content[i], kDigit)) {
        digits[0] = digits[1];
        digits[1] = digits[2];
        digits[2] = content[i] - '0';
        ++count;
        ++i;
      }
      // For example, "\101" gives 65, "\12" gives 10 and "\8" gives 8, while "\777" keeps only its
      // low byte, 255.
      bytes += static_cast<char>((digits[0] * 64 + digits[1] * 8 + digits[2]) & 255);
      continue;
    }
    switch (next) {
      // A backslash before a line end (LF, CR or CR LF) joins the lines and adds nothing.
      case '\n':
        break;
      case '\r':
        if (i < content.size() && content[i] == '\n') ++i;
        break;
      case '(':
      case ')':
      case '\\':
        bytes += next;
        break;
      case 'b':
        bytes += '\b';
        break;
      case 'f':
        bytes += '\f';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      // An unknown escape keeps both bytes, so "\q" stays "\q".
      default:
        bytes += '\\';
        bytes += next;
    }
  }
  return FArena.NewString(std::move(bytes), TPDFStringMode::smLiteral);
}

TPDFObject* TPDFObjectParser::ScanHexString() {
  const size_t size = FSource.size();
  // The first ">" closes the string; bytes that are not hex digits, white space included, are
  // ignored in between.
  const size_t close = FSource.find('>', FPosition + 1);
  std::string_view content;
  if (close == std::string_view::npos) {
    // Without ">" the rest is taken except its last character.
    content =
        FPosition + 2 <= size ? FSource.substr(FPosition + 1, size - FPosition - 2) : std::string_view();
    FPosition = size;
  } else {
    content = FSource.substr(FPosition + 1, close - FPosition - 1);
    FPosition = close + 1;
  }
  std::string bytes;
  bytes.reserve(content.size() / 2 + 1);
  int high = -1;
  for (char c : content) {
    if (!Is(c, kHexDigit)) continue;
    if (high < 0) {
      high = HexValue(c);
    } else {
      bytes += static_cast<char>(high * 16 + HexValue(c));
      high = -1;
    }
  }
  // An odd final digit is padded with 0, so "<ABC>" gives the bytes AB and C0.
  if (high >= 0) bytes += static_cast<char>(high * 16);
  return FArena.NewString(std::move(bytes), TPDFStringMode::smHex);
}

TPDFObject* TPDFObjectParser::ScanName() {
  // Steps past "/"; the name runs up to white space or a delimiter, so "/" alone gives an empty
  // name and "/A/B" gives two names.
  const size_t start = ++FPosition;
  while (FPosition < FSource.size() && !Is(FSource[FPosition], kWhite | kDelimiter)) ++FPosition;
  const std::string_view raw = FSource.substr(start, FPosition - start);
  // Most names have no "#": taken as they stand.
  const size_t firstHash = raw.find('#');
  if (firstHash == std::string_view::npos) return FArena.NewName(std::string(raw));
  std::string text(raw.substr(0, firstHash));
  text.reserve(raw.size());
  for (size_t i = firstHash; i < raw.size(); ++i) {
    // "#" and two hexadecimal digits stand for one byte; any other "#" is kept.
    if (raw[i] == '#' && raw.size() - i >= 3 && Is(raw[i + 1], kHexDigit) && Is(raw[i + 2], kHexDigit)) {
      // For example, "/A#20B" gives "A B", while "/A#2" keeps "A#2".
      text += static_cast<char>(HexValue(raw[i + 1]) * 16 + HexValue(raw[i + 2]));
      i += 2;
      continue;
    }
    text += raw[i];
  }
  return FArena.NewName(std::move(text));
}

}  // namespace zenta
