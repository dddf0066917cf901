#pragma once
// A set of non-negative integers (object numbers already seen) with constant-time membership.
#include <cstddef>
#include <cstdint>

#include "engine/base/TSparseFlagSet.h"

namespace zenta {

class TVRXSortedUniqueIntegerList {
 public:
  // True when New was not yet in the set; it is afterwards. A negative New is refused (false).
  bool AddUnique(int32_t New) { return FList.Insert(New); }
  bool Contains(int32_t Number) const { return FList.Contains(Number); }
  void Clear() { FList.Clear(); }
  size_t AllocatedBytes() const { return FList.AllocatedBytes(); }

 private:
  TSparseFlagSet FList;
};

}  // namespace zenta
