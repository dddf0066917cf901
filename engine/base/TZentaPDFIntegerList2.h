#pragma once
// Integers (object numbers) in insertion order plus a constant-time membership test.
// Negative values are not taken.
#include <cstdint>
#include <vector>

#include "engine/base/TSparseFlagSet.h"

namespace zenta {

class TZentaPDFIntegerList2 {
 public:
  TZentaPDFIntegerList2() { FValues.reserve(1000); }

  void Add(int32_t Value);  // appends, also when Value is already there; ignores a negative Value
  bool Contains(int32_t Value) const { return FContains.Contains(Value); }
  int32_t GetValue(int Index) const;  // 0 out of range
  int Count() const { return static_cast<int>(FValues.size()); }
  size_t AllocatedBytes() const { return FValues.capacity() * sizeof(int32_t) + FContains.AllocatedBytes(); }

 private:
  std::vector<int32_t> FValues;
  TSparseFlagSet FContains;
};

}  // namespace zenta
