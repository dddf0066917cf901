#include "engine/base/PageRangeList.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zenta {
namespace {

// The pages listed so far as disjoint runs (first page -> last page), so that "already listed?"
// for a whole range is one lookup and a range re-listed many times costs little.
class ListedPages {
 public:
  bool Overlaps(int64_t first, int64_t last) const {
    auto next = runs_.upper_bound(last);
    return next != runs_.begin() && std::prev(next)->second >= first;
  }

  // The parts of first..last not yet listed, ascending.
  std::vector<std::pair<int64_t, int64_t>> Gaps(int64_t first, int64_t last) const {
    std::vector<std::pair<int64_t, int64_t>> gaps;
    int64_t cursor = first;
    auto run = runs_.upper_bound(first);
    if (run != runs_.begin() && std::prev(run)->second >= first) cursor = std::prev(run)->second + 1;
    for (; run != runs_.end() && run->first <= last; ++run) {
      if (run->first > cursor) gaps.emplace_back(cursor, run->first - 1);
      cursor = std::max(cursor, run->second + 1);
    }
    if (cursor <= last) gaps.emplace_back(cursor, last);
    return gaps;
  }

  void Add(int64_t first, int64_t last) {
    // Merge every run that overlaps or touches first..last.
    auto run = runs_.upper_bound(first - 1);
    if (run != runs_.begin() && std::prev(run)->second >= first - 1) --run;
    while (run != runs_.end() && run->first <= last + 1) {
      first = std::min(first, run->first);
      last = std::max(last, run->second);
      run = runs_.erase(run);
    }
    runs_.emplace(first, last);
  }

 private:
  std::map<int64_t, int64_t> runs_;
};

std::optional<int> PageNumber(std::string_view digits) {
  // from_chars would take a leading "-" as a sign; here it is a second separator.
  if (digits.empty() || digits.front() == '-') return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// First and last page of one item, or nothing when the item is to be skipped.
std::optional<std::pair<int, int>> ReadItem(std::string_view item) {
  size_t dash = item.find('-');
  if (dash == std::string_view::npos) {
    auto page = PageNumber(item);
    if (!page) return std::nullopt;
    return std::make_pair(*page, *page);
  }
  auto first = PageNumber(item.substr(0, dash));
  auto last = PageNumber(item.substr(dash + 1));  // a second "-" makes this not a number
  if (!first || !last) return std::nullopt;
  return std::make_pair(*first, *last);
}

// Pages first..last of one item, in the direction the item walks them.
struct Run {
  int64_t first;
  int64_t last;
  bool downward;
};

// Adds one item's runs in walk order; false when the call has to fail.
bool WalkItem(int first, int last, int MinPage, int MaxPage, bool FailOnOutOfRange, bool FailOnDuplicate,
              bool AllowDuplicates, ListedPages* listed, std::vector<Run>& walked, size_t& count) {
  const bool downward = first > last;
  const int64_t low = std::min(first, last);
  const int64_t high = std::max(first, last);
  if (FailOnOutOfRange && (low < MinPage || high > MaxPage)) return false;
  // Pages outside MinPage..MaxPage are skipped, so only the part inside is walked.
  const int64_t from = std::max<int64_t>(low, MinPage);
  const int64_t to = std::min<int64_t>(high, MaxPage);
  if (from > to) return true;
  if (FailOnDuplicate && listed->Overlaps(from, to)) return false;

  std::vector<std::pair<int64_t, int64_t>> runs;
  if (AllowDuplicates || !listed)
    runs.emplace_back(from, to);
  else
    runs = listed->Gaps(from, to);
  int64_t pages = 0;
  for (const auto& [a, b] : runs) pages += b - a + 1;
  if (pages > static_cast<int64_t>(kMaxPageListLength - count)) return false;
  count += static_cast<size_t>(pages);

  if (downward) std::reverse(runs.begin(), runs.end());
  for (const auto& [a, b] : runs) walked.push_back({a, b, downward});
  if (listed) listed->Add(from, to);
  return true;
}

// Writes first..last ascending (the count in 64 bits: last may be the largest int) and returns
// the end.
int* FillRun(int* Pages, int64_t first, int64_t last) {
  for (int64_t page = first; page <= last; ++page) *Pages++ = static_cast<int>(page);
  return Pages;
}

// Fills Pages (sized to the pages listed) in walk order.
void FillInWalkOrder(const std::vector<Run>& walked, int* Pages) {
  for (const Run& run : walked) {
    int* end = FillRun(Pages, run.first, run.last);
    if (run.downward) std::reverse(Pages, end);
    Pages = end;
  }
}

// Fills Pages ascending, each page as often as the runs hold it. Sorts the runs' ends, not the
// pages, so the time follows the pages listed plus the number of items.
void FillAscending(const std::vector<Run>& walked, int* Pages) {
  std::vector<std::pair<int64_t, int>> edges;  // page, change in how many runs hold it from there
  edges.reserve(2 * walked.size());
  for (const Run& run : walked) {
    edges.emplace_back(run.first, 1);
    edges.emplace_back(run.last + 1, -1);
  }
  std::sort(edges.begin(), edges.end());
  int depth = 0;
  for (size_t i = 0; i < edges.size();) {
    const int64_t from = edges[i].first;
    for (; i < edges.size() && edges[i].first == from; ++i) depth += edges[i].second;
    if (i == edges.size()) break;
    if (depth == 0) continue;  // a gap between runs, however wide, costs nothing
    if (depth == 1) {
      Pages = FillRun(Pages, from, edges[i].first - 1);
      continue;
    }
    for (int64_t page = from; page < edges[i].first; ++page)
      Pages = std::fill_n(Pages, depth, static_cast<int>(page));
  }
}

}  // namespace

void ParsePageRangeList(std::string_view RangeText, int MinPage, int MaxPage, bool FailOnOutOfRange,
                        bool FailOnBadChar, bool FailOnDuplicate, bool AllowDuplicates, bool Sort,
                        TZentaPDFPageList& PageList) {
  PageList.clear();
  std::string kept;
  for (char c : RangeText) {
    if ((c >= '0' && c <= '9') || c == ',' || c == '-')
      kept += c;
    else if (FailOnBadChar)
      return;
  }
  if (kept.empty()) return;

  // Which pages are listed matters only when a repeat fails the call or is left out.
  std::optional<ListedPages> listed;
  if (FailOnDuplicate || !AllowDuplicates) listed.emplace();

  std::vector<Run> walked;
  size_t count = 0;
  std::string_view rest = kept;
  while (true) {
    size_t comma = rest.find(',');
    if (auto item = ReadItem(rest.substr(0, comma))) {
      if (!WalkItem(item->first, item->second, MinPage, MaxPage, FailOnOutOfRange, FailOnDuplicate,
                    AllowDuplicates, listed ? &*listed : nullptr, walked, count))
        return;
    }
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  PageList.resize(count);
  if (Sort)
    FillAscending(walked, PageList.data());
  else
    FillInWalkOrder(walked, PageList.data());
}

}  // namespace zenta
