/*
 * Sorts keys and values together by key with the shell sort, then finds a value by binary search
 * over the sorted keys.
 */
#include "engine/base/TVRXIntegerPairList.h"

#include <algorithm>
#include <utility>

#include "engine/base/ShellSort.h"

namespace zenta {

void TVRXIntegerPairList::Sort() {
  ShellSortIndexed(
      FKeys.size(), [this](size_t a, size_t b) { return FKeys[a] < FKeys[b]; },
      [this](size_t a, size_t b) {
        std::swap(FKeys[a], FKeys[b]);
        std::swap(FValues[a], FValues[b]);
      });
}

int32_t TVRXIntegerPairList::GetValue(int32_t Key) const {
  auto it = std::lower_bound(FKeys.begin(), FKeys.end(), Key);
  // A missing key and a key stored with value 0 both give 0.
  if (it == FKeys.end() || *it != Key) return 0;
  return FValues[static_cast<size_t>(it - FKeys.begin())];
}

}  // namespace zenta
