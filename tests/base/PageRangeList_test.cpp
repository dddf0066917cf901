/*
 * Tests ParsePageRangeList, which turns typed text such as "1-3,7,9-5" into a page list under
 * bounds and five flags. A fixed table covers notable cases. A second test compares thousands of
 * random texts with PageByPage, a slow reference that walks every page of every item. A third test
 * checks that huge ranges and long repeated lists stay bounded.
 */
#include "engine/base/PageRangeList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>
#include <random>
#include <string>

namespace zenta {
namespace {

struct Flags {
  bool failOnOutOfRange = false;
  bool failOnBadChar = false;
  bool failOnDuplicate = false;
  bool allowDuplicates = false;
  bool sort = false;
};

// Split keeps repeats, so "3,1,2,1" stays four pages long.
constexpr Flags kSplitFlags{.allowDuplicates = true};  // what the split operation passes

TZentaPDFPageList Parse(std::string_view text, int minPage, int maxPage, Flags f) {
  // The list is seeded with -1 so that a parser that appends without clearing shows up as a
  // mismatch.
  TZentaPDFPageList list = {-1};  // the call must replace whatever was there
  ParsePageRangeList(text, minPage, maxPage, f.failOnOutOfRange, f.failOnBadChar, f.failOnDuplicate,
                     f.allowDuplicates, f.sort, list);
  return list;
}

TEST(PageRangeListTest, ReadsTheListsUsersType) {
  using L = TZentaPDFPageList;
  struct Case {
    std::string text;
    int minPage, maxPage;
    Flags flags;
    L expected;
  };
  // "9-5" runs downward. "12-9" is clipped to the pages that exist, giving 10,9. In
  // "5-,-5,1-2-3,5--3,,6", every item with a missing end or a second dash is dropped, so only 6
  // survives.
  const Case cases[] = {
      {"1-3,7,9-5", 1, 10, kSplitFlags, {1, 2, 3, 7, 9, 8, 7, 6, 5}},
      {"1-3,7,9-5", 1, 10, {.sort = true}, {1, 2, 3, 5, 6, 7, 8, 9}},
      {"1-3,7,9-5", 1, 10, {.allowDuplicates = true, .sort = true}, {1, 2, 3, 5, 6, 7, 7, 8, 9}},
      {"1-3,7,9-5", 1, 10, {.failOnDuplicate = true}, {}},
      {"3,1,2,1", 1, 10, {}, {3, 1, 2}},
      {"3,1,2,1", 1, 10, kSplitFlags, {3, 1, 2, 1}},
      {"3-1", 1, 10, {}, {3, 2, 1}},
      {"2-6,4-1", 1, 10, {}, {2, 3, 4, 5, 6, 1}},  // repeats left out inside a downward range
      {"2,x,4", 1, 10, {}, {2, 4}},
      {"2,x,4", 1, 10, {.failOnBadChar = true}, {}},
      {"1 - 3", 1, 10, {}, {1, 2, 3}},
      {"0-2", 1, 10, {}, {1, 2}},
      {"0-2", 1, 10, {.failOnOutOfRange = true}, {}},
      {"9-12,2", 1, 10, {}, {9, 10, 2}},
      {"12-9", 1, 10, {}, {10, 9}},
      {"11", 1, 10, {}, {}},
      {"4", 5, 3, {}, {}},
      {"", 1, 10, {}, {}},
      {"abc", 1, 10, {}, {}},
      {",,", 1, 10, {}, {}},
      {"5-,-5,1-2-3,5--3,,6", 1, 10, {}, {6}},
      {"007", 1, 10, {}, {7}},
      {"99999999999,2", 1, 10, {}, {2}},  // beyond the int range: not a number
      {"1-2000000000", 1, 5, {}, {1, 2, 3, 4, 5}},
      {"2000000000-1", 1, 4, kSplitFlags, {4, 3, 2, 1}},
      {"1-2000000000", 1, 5, {.failOnOutOfRange = true}, {}},
      {"2147483646-2147483647", 2147483645, INT_MAX, {}, {2147483646, 2147483647}},
  };
  for (const auto& c : cases) EXPECT_EQ(Parse(c.text, c.minPage, c.maxPage, c.flags), c.expected) << c.text;
}

// The rules as the user reads them: walk every page of every item, one at a time, and look the
// page up in the list built so far.
TZentaPDFPageList PageByPage(const std::string& text, int minPage, int maxPage, Flags f) {
  TZentaPDFPageList list;
  std::string kept;
  // Only digits, commas and dashes are kept, so "1 - 3" reads as "1-3". With failOnBadChar, any
  // other character, a space included, empties the result.
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '-')
      kept += c;
    else if (f.failOnBadChar)
      return {};
  }
  if (kept.empty()) return {};
  auto number = [](const std::string& s) -> std::optional<int> {
    // Texts longer than nine digits are treated as no number, which keeps std::stoi from
    // overflowing. The random texts never come near that length.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
      return std::nullopt;
    return std::stoi(s);
  };
  size_t start = 0;
  // The "<=" makes a trailing comma produce one last empty item, which number() then rejects.
  while (start <= kept.size()) {
    size_t comma = std::min(kept.find(',', start), kept.size());
    const std::string item = kept.substr(start, comma - start);
    start = comma + 1;
    // Only the first dash splits the item. In "1-2-3" the right side "2-3" is not a number, and in
    // "-5" the left side is empty, so both items are skipped.
    const size_t dash = item.find('-');
    auto first = number(item.substr(0, dash));
    auto last = dash == std::string::npos ? first : number(item.substr(dash + 1));
    if (!first || !last) continue;
    // The walk includes both ends and stops on reaching last. Pages outside the bounds are passed
    // over, not clipped away, so "0-2" in 1..10 still gives 1,2.
    const int step = *first <= *last ? 1 : -1;
    for (int page = *first;; page += step) {
      if (page < minPage || page > maxPage) {
        if (f.failOnOutOfRange) return {};
      } else {
        const bool listed = std::find(list.begin(), list.end(), page) != list.end();
        // The failure check runs before the allowDuplicates check, so failOnDuplicate wins when
        // both flags are set.
        if (listed && f.failOnDuplicate) return {};
        if (!listed || f.allowDuplicates) list.push_back(page);
      }
      if (page == *last) break;
    }
  }
  // Sorting comes after duplicates are settled, so it reorders pages but never adds or removes
  // one.
  if (f.sort) std::sort(list.begin(), list.end());
  return list;
}

TEST(PageRangeListTest, AgreesWithThePageByPageReadingOnRandomLists) {
  std::mt19937 random(20240131);
  // Pages 0..15 and bounds near them make items overlap each other and cross the bounds.
  auto page = [&] { return std::to_string(random() % 16); };  // small, so items overlap and cross the bounds
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int items = 1 + static_cast<int>(random() % 6);
    for (int i = 0; i < items; ++i) {
      if (i > 0) text += ',';
      switch (random() % 8) {
        case 0:
          text += page();
          break;
        case 1:
          text += page() + "-";
          break;
        case 2:
          text += "-" + page();
          break;
        case 3:
          text += page() + "-" + page() + "-" + page();
          break;
        case 4:
          text += page() + " - " + page();
          break;
        case 5:
          text += "x";
          break;
        default:
          text += page() + "-" + page();
          break;
      }
    }
    const int minPage = static_cast<int>(random() % 4);
    // maxPage ranges from minPage-1 to minPage+10, so empty page ranges where max is below min
    // also occur.
    const int maxPage = minPage + static_cast<int>(random() % 12) - 1;
    // The low five bits pick the flags independently, covering all 32 combinations.
    const unsigned bits = random();
    const Flags flags{.failOnOutOfRange = (bits & 1) != 0,
                      .failOnBadChar = (bits & 2) != 0,
                      .failOnDuplicate = (bits & 4) != 0,
                      .allowDuplicates = (bits & 8) != 0,
                      .sort = (bits & 16) != 0};
    ASSERT_EQ(Parse(text, minPage, maxPage, flags), PageByPage(text, minPage, maxPage, flags))
        << '"' << text << "\" pages " << minPage << ".." << maxPage << " flags " << (bits & 31);
  }
}

TEST(PageRangeListTest, HugeRangesAndLongListsStayBounded) {
  // Each repeat of the same huge range adds nothing new and must not walk it again.
  std::string repeated;
  // 20000 copies of a two-billion-page range, clipped to 100000 pages, must give each page once,
  // in order.
  for (int i = 0; i < 20000; ++i) repeated += "1-2000000000,";
  TZentaPDFPageList list = Parse(repeated, 1, 100000, {});
  ASSERT_EQ(list.size(), 100000u);
  EXPECT_EQ(list.front(), 1);
  EXPECT_EQ(list.back(), 100000);

  // Sorted pages far apart: the gap between them is never walked.
  EXPECT_EQ(Parse("2000000000,1,2000000000", 1, INT_MAX, {.allowDuplicates = true, .sort = true}),
            (TZentaPDFPageList{1, 2000000000, 2000000000}));

  // More pages than any document holds: the call fails instead of filling memory.
  EXPECT_TRUE(Parse("1-2000000000", 1, INT_MAX, kSplitFlags).empty());
  // The text repeats no page, so this refusal rests on the size of the range alone.
  EXPECT_TRUE(Parse("1-2000000000", 1, INT_MAX, {.failOnDuplicate = true}).empty());
}

}  // namespace
}  // namespace zenta
