#pragma once
// An ordered list of integers (object numbers), with linear lookup and in-place sorting.
#include <cstdint>
#include <vector>

namespace zenta {

class TZentaPDFIntegerList {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  // Raises EListError when Index is out of range.
  int32_t GetValue(int Index) const;
  int Add(int32_t Value);                // the index of the new item
  void Insert(int Index, int32_t Item);  // raises EListError unless 0 <= Index <= Count
  void Delete(int Index);                // raises EListError out of range
  void Clear() { FItems.clear(); }
  int IndexOf(int32_t Value) const;  // -1 when absent
  bool Find(int32_t Value) const { return IndexOf(Value) >= 0; }
  void SortList();         // ascending
  void SortListReverse();  // descending

 private:
  std::vector<int32_t> FItems;
};

}  // namespace zenta
