#pragma once
// A map from integer keys to integer values: pairs are collected, sorted by key once, then looked
// up by binary search.
#include <cstdint>
#include <vector>

namespace zenta {

class TVRXIntegerPairList {
 public:
  TVRXIntegerPairList() {
    FKeys.reserve(1000);
    FValues.reserve(1000);
  }

  void Add(int32_t Key, int32_t Value) {
    FKeys.push_back(Key);
    FValues.push_back(Value);
  }
  void Sort();  // by key, ascending; values move with their keys
  int Count() const { return static_cast<int>(FKeys.size()); }
  // On a sorted list: the value of the first pair with Key, 0 when there is none.
  int32_t GetValue(int32_t Key) const;

 private:
  std::vector<int32_t> FKeys;
  std::vector<int32_t> FValues;
};

}  // namespace zenta
