#pragma once
// Reading a page-range list such as "1-3,7,9-5" typed by the user for a split.
#include <cstddef>
#include <string_view>

#include "engine/base/TZentaPDFPageList.h"

namespace zenta {

// Longest list the reader builds; a text asking for more fails (a split never has that many
// pages, and the bound keeps repeated ranges from taking unbounded memory).
constexpr size_t kMaxPageListLength = size_t{1} << 24;

// Fills PageList from RangeText; failure is reported only by an empty list.
// - Only "0123456789,-" are read. Any other character fails the call when FailOnBadChar, else it
//   is ignored ("1 - 3" reads as "1-3"). Nothing left to read fails.
// - Items are separated by ","; an item is a page "p" or a range "first-last", walked upward or
//   downward ("5-3" gives 5, 4, 3). An item whose parts are not numbers (empty, "5-", "-5",
//   "1-2-3", beyond the int range) is skipped.
// - A page outside MinPage..MaxPage fails the call when FailOnOutOfRange, else it is skipped.
// - A page already listed fails the call when FailOnDuplicate; else it is appended again only
//   when AllowDuplicates.
// - Sort orders the result ascending (duplicates stay).
// Time and memory follow the pages listed, not the size of the ranges typed.
void ParsePageRangeList(std::string_view RangeText, int MinPage, int MaxPage, bool FailOnOutOfRange,
                        bool FailOnBadChar, bool FailOnDuplicate, bool AllowDuplicates, bool Sort,
                        TZentaPDFPageList& PageList);

}  // namespace zenta
