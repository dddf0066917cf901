/*
 * Reads cross-reference entries in two forms and hands each one to a visitor callback.
 * ParseXRefSubsectionHeader finds a classic subsection's first number and count and where its
 * entries begin. ReadXRefTableEntries then walks the fixed-width lines from that point.
 * WalkXRefStreamEntries decodes the big-endian records of a stream. Each reader stops at the bytes
 * it is given rather than at the counts the file claims.
 */
#include "engine/xref/XRefEntries.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/base/IntegerText.h"

namespace zenta {
namespace {

// Object numbers are capped at the int32 maximum because TXRefEntry::O is an int32_t.
constexpr int64_t kMaxObjectNumber = std::numeric_limits<int32_t>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A run of digits from Pos as a 32-bit number; False when there is none or it overflows.
bool ReadDigits(std::string_view Text, size_t& Pos, int32_t& Value) {
  const size_t start = Pos;
  while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos;
  if (Pos == start) return false;
  // from_chars rejects a run that does not fit an int32: "99999999999" gives result_out_of_range
  // and so false, though Pos has already moved past the run.
  const auto [end, ec] = std::from_chars(Text.data() + start, Text.data() + Pos, Value);
  return ec == std::errc() && end == Text.data() + Pos;
}

void SkipNonDigits(std::string_view Text, size_t& Pos) {
  while (Pos < Text.size() && !IsDigit(Text[Pos])) ++Pos;
}

std::string_view Slice(std::string_view Text, size_t Pos, size_t Count) {
  // Gives an empty view when Pos is at or past the end, where substr would throw.
  return Pos < Text.size() ? Text.substr(Pos, Count) : std::string_view();
}

bool IsEntrySeparator(char c) { return c == '\r' || c == '\n' || c == ' '; }

// Reads Width bytes most significant first, so bytes 01 02 at width 2 give 258. The caller must
// make sure that Pos + Width fits within Data.
uint64_t BigEndianField(std::string_view Data, size_t Pos, int64_t Width) {
  uint64_t value = 0;
  for (int64_t i = 0; i < Width; ++i)
    value = (value << 8) | static_cast<unsigned char>(Data[Pos + static_cast<size_t>(i)]);
  return value;
}

}  // namespace

bool ParseXRefSubsectionHeader(std::string_view Window, TXRefSubsectionHeader& Header) {
  if (Window.substr(0, 3).find('%') != std::string_view::npos) return false;
  if (Window.find("trailer") != std::string_view::npos) return false;
  size_t pos = 0;
  SkipNonDigits(Window, pos);
  if (!ReadDigits(Window, pos, Header.First)) return false;
  SkipNonDigits(Window, pos);
  if (!ReadDigits(Window, pos, Header.Count) || Header.Count < 1) return false;
  // The line end after the count, then on to the first digit of the first entry.
  if (pos < Window.size()) ++pos;
  SkipNonDigits(Window, pos);
  // This is the offset of the first entry's first digit, or Window.size() when no digit follows.
  Header.Consumed = pos;
  return true;
}

size_t XRefFirstEntryLength(std::string_view Text) {
  size_t end = std::min<size_t>(18, Text.size());
  while (end < Text.size() && IsEntrySeparator(Text[end])) ++end;
  return end;
}

namespace {

// A field of an entry: plain digits as written by every writer, read here directly; anything
// else through the general conversion.
int64_t EntryField(std::string_view Field) {
  // Up to 10 digits (at most 9999999999) cannot overflow int64. Longer fields or ones with
  // non-digits fall back to StrToInt64DefA with 0 as the default.
  if (Field.empty() || Field.size() > 10) return StrToInt64DefA(Field, 0);
  int64_t value = 0;
  for (char c : Field) {
    if (c < '0' || c > '9') return StrToInt64DefA(Field, 0);
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

size_t ReadXRefTableEntries(std::string_view Text, size_t TableBytes, const TXRefSubsectionHeader& Header,
                            const TXRefEntryVisitor& Visit) {
  size_t pos = 0;
  for (int64_t k = 0; k < Header.Count; ++k) {
    if (pos >= TableBytes) break;
    // The sum is taken in int64: with First = 2147483647 and k = 1 it gives 2147483648, which
    // stops the loop.
    const int64_t number = static_cast<int64_t>(Header.First) + k;
    if (number > kMaxObjectNumber) break;
    TXRefEntry entry;
    entry.O = static_cast<int32_t>(number);
    entry.N = EntryField(Slice(Text, pos, 10));
    entry.G = static_cast<int32_t>(EntryField(Slice(Text, pos + 11, 5)));
    entry.T = pos + 17 < Text.size() ? Text[pos + 17] : ' ';
    Visit(entry);
    pos += 18;
    while (pos < Text.size() && IsEntrySeparator(Text[pos])) ++pos;
  }
  // Clamped so that a separator run reaching past the table bytes is not counted.
  return std::min(pos, TableBytes);
}

void WalkXRefStreamEntries(const TXRefStreamLayout& Layout, std::string_view Data,
                           const TXRefEntryVisitor& Visit) {
  if (!Layout.HasW) return;
  int64_t recordSize = 0;
  for (const int64_t width : Layout.W) {
    // A width above 8 would not fit the 64-bit field value.
    if (width < 0 || width > 8) return;
    recordSize += width;
  }
  // With a size of 0, every record would fit, so huge counts would never be cut short by the data.
  if (recordSize == 0) return;
  const auto size = static_cast<size_t>(recordSize);
  const auto [w0, w1, w2] = Layout.W;
  size_t pos = 0;
  for (const auto& [rawFirst, count] : Layout.Index) {
    // Clamped so that first + k cannot overflow: k stays below the data size.
    const int64_t first = std::clamp<int64_t>(rawFirst, -(int64_t{1} << 62), int64_t{1} << 62);
    for (int64_t k = 0; k < count; ++k) {
      // This cannot underflow, because pos only grows by size after this check passes.
      if (Data.size() - pos < size) return;
      // When the first width is 0, the type defaults to 1.
      const uint64_t type = w0 > 0 ? BigEndianField(Data, pos, w0) : 1;
      const uint64_t field2 = BigEndianField(Data, pos + static_cast<size_t>(w0), w1);
      const uint64_t field3 = BigEndianField(Data, pos + static_cast<size_t>(w0 + w1), w2);
      pos += size;
      const int64_t number = first + k;
      // A skipped record has already advanced pos, so the records after it stay aligned.
      if (number < 0 || number > kMaxObjectNumber) continue;
      TXRefEntry entry;
      entry.O = static_cast<int32_t>(number);
      switch (type) {
        case 0:
          entry.T = 'f';
          entry.N = static_cast<int64_t>(field2);
          entry.G = static_cast<int32_t>(static_cast<uint32_t>(field3));
          break;
        case 1:
          entry.T = 'n';
          entry.N = static_cast<int64_t>(field2);
          entry.G = w2 > 0 ? static_cast<int32_t>(static_cast<uint32_t>(field3)) : 0;
          break;
        case 2:
          entry.T = 'c';
          entry.N = static_cast<int64_t>(field2);
          entry.G = static_cast<int32_t>(static_cast<uint32_t>(field3));
          break;
        default:
          // An unknown type is visited with N and G left at 0.
          entry.T = ' ';
          break;
      }
      Visit(entry);
    }
  }
}

}  // namespace zenta
