#pragma once
// File offsets: collected, sorted once, then asked for the offset that follows a given one.
#include <cstdint>
#include <vector>

namespace zenta {

class TVRXSortedInt64List {
 public:
  TVRXSortedInt64List() { FValues.reserve(1000); }

  void Add(int64_t Value) { FValues.push_back(Value); }
  void Sort();  // ascending, in place
  int Count() const { return static_cast<int>(FValues.size()); }
  int64_t GetValue(int Index) const;  // 0 out of range
  // On a sorted list: the smallest value greater than Value, or the largest value when none is
  // greater. An empty list gives Value itself.
  int64_t GetNextNum(int64_t Value) const;

 private:
  std::vector<int64_t> FValues;
};

}  // namespace zenta
