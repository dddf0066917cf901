#pragma once
// In-place shell sort with gaps shrinking by a factor of 2.2 (n/2, then rounded divisions down to
// 1). It needs no extra memory, and items with equal keys end in the same order on every platform.
#include <cmath>
#include <cstddef>
#include <utility>

namespace zenta {

// Less(i, j) compares the items at i and j; Swap(i, j) exchanges them (and anything tied to them).
template <typename Less, typename Swap>
void ShellSortIndexed(size_t Count, Less less, Swap swap) {
  size_t gap = Count / 2;
  while (gap > 0) {
    for (size_t i = gap; i < Count; ++i) {
      for (size_t j = i; j >= gap && less(j, j - gap); j -= gap) swap(j, j - gap);
    }
    gap = static_cast<size_t>(std::nearbyint(static_cast<double>(gap) / 2.2));
  }
}

}  // namespace zenta
