#pragma once
// The entries of cross-reference sections as text and binary data: the fixed-width lines of a
// classic table and the binary records of a cross-reference stream. Both readers are bounded by the
// bytes they are given, whatever counts the file claims.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace zenta {

// One entry: O object number; N offset ("n"), next free number ("f") or object-stream number
// ("c"); G generation, or index inside the object stream ("c"); T the kind.
struct TXRefEntry {
  int32_t O = 0;
  int64_t N = 0;
  int32_t G = 0;
  char T = ' ';
};

using TXRefEntryVisitor = std::function<void(const TXRefEntry& Entry)>;

// A classic subsection header "first count" and the bytes it takes up to the first entry.
struct TXRefSubsectionHeader {
  int32_t First = 0;
  int32_t Count = 0;
  size_t Consumed = 0;
};

// Reads a subsection header from the (up to 20) bytes at its position. False when the table ends
// there: a "%" in the first three bytes, "trailer" anywhere, a first number that is not a number,
// or a count that is not a positive number.
bool ParseXRefSubsectionHeader(std::string_view Window, TXRefSubsectionHeader& Header);

// The length of the first entry of a table with its line end: 18 plus the run of CR, LF and
// blanks after it, as far as Text shows it.
size_t XRefFirstEntryLength(std::string_view Text);

// Reads up to Header.Count fixed-width entries from Text, which holds the table bytes read
// (TableBytes of them) followed by the text "trailer". An entry is the 10-character offset, the
// 5-character generation from column 11 and the kind in column 17, followed by any run of CR, LF
// and blanks. Stops at the first entry that would start past the table bytes or whose number would
// pass 2^31 - 1. Returns the index after the last entry read and its line end.
size_t ReadXRefTableEntries(std::string_view Text, size_t TableBytes, const TXRefSubsectionHeader& Header,
                            const TXRefEntryVisitor& Visit);

// The record layout of a cross-reference stream: field widths and (first, count) subsections.
struct TXRefStreamLayout {
  std::array<int64_t, 3> W{};
  bool HasW = false;
  std::vector<std::pair<int64_t, int64_t>> Index;
};

// Walks the records of a cross-reference stream's decoded Data, subsection by subsection. A
// width below 0 or above 8, a missing /W or a record size of 0 mean no records; the walk ends at
// the first record that does not fit the data. Records with an object number outside
// 0 .. 2^31 - 1 take their place in the data but are not visited.
void WalkXRefStreamEntries(const TXRefStreamLayout& Layout, std::string_view Data,
                           const TXRefEntryVisitor& Visit);

}  // namespace zenta
