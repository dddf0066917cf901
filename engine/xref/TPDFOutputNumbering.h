#pragma once
// The numbers of a file being written: the caller names its objects by its own numbers (a
// source's, or a join's numbers moved above each other file's), and the file numbers them 1, 2,
// 3, ... in the order it first meets them: when the caller plans them (announces the numbers it
// will write) or else when an object with that number is written or a reference to it is. The
// file's numbers therefore have no gaps but for numbers met and never written.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zenta {

class TPDFOutputNumbering {
 public:
  // The file's number for the caller's Number, the next one when Number is met first. A number
  // below 1 names no object: 0.
  int32_t Meet(int64_t Number);
  // The file's number for Number; 0 when it was never met.
  int32_t Find(int64_t Number) const;
  // Numbers given so far: the file's numbers run 1..Count().
  int32_t Count() const { return FCount; }
  // Gives Number the file's number Given (a record of an earlier writer taken up again); the
  // next number met takes one above the largest given.
  void Restore(int64_t Number, int32_t Given);
  // Every number met with the file's number it was given.
  std::vector<std::pair<int64_t, int32_t>> Entries() const;
  // The numbers given are 1..Count(), each once (true of every numbering made by Meet).
  bool Dense() const;

 private:
  // Where Number's file number is kept (0 while it has none).
  int32_t& Slot(int64_t Number);

  // Numbers up to a bound that follows the count met, by index (most callers' numbers run from 1
  // with few gaps); any other number in a hash map, so a lone number in the billions costs one
  // entry.
  std::vector<int32_t> FByNumber;
  std::unordered_map<int64_t, int32_t> FOthers;
  int32_t FCount = 0;
  size_t FEntries = 0;
};

}  // namespace zenta
