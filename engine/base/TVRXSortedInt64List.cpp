/*
 * Sorts the values in place, then answers index lookups and the next value above a given one from
 * the sorted order.
 */
#include "engine/base/TVRXSortedInt64List.h"

#include <algorithm>
#include <utility>

#include "engine/base/ShellSort.h"

namespace zenta {

void TVRXSortedInt64List::Sort() {
  ShellSortIndexed(
      FValues.size(), [this](size_t a, size_t b) { return FValues[a] < FValues[b]; },
      [this](size_t a, size_t b) { std::swap(FValues[a], FValues[b]); });
}

int64_t TVRXSortedInt64List::GetValue(int Index) const {
  if (Index < 0 || Index >= Count()) return 0;
  return FValues[static_cast<size_t>(Index)];
}

int64_t TVRXSortedInt64List::GetNextNum(int64_t Value) const {
  // An empty list gives Value back unchanged.
  if (FValues.empty()) return Value;
  auto it = std::lower_bound(FValues.begin(), FValues.end(), Value);
  // Past every element or on the last one, the last value is returned: with 1,3,5, Value 5 or 9
  // gives 5.
  if (it >= FValues.end() - 1) return FValues.back();
  if (*it != Value) return *it;
  // Duplicates of an exact match are skipped: with 1,3,3,5, Value 3 gives 5.
  it = std::upper_bound(it, FValues.end(), Value);
  return it == FValues.end() ? FValues.back() : *it;
}

}  // namespace zenta
