#pragma once
// A set of non-negative 32-bit integers with constant-time membership whose memory follows the
// number of members, not their size: one hostile object number near 2^31 costs a few bytes, not a
// flag array up to that number. Values are grouped in blocks of 65536; a block keeps a short
// sorted list of its members and turns into a bitmap once that list would be larger.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zenta {

class TSparseFlagSet {
 public:
  bool Contains(int32_t Value) const;
  // True when Value was not yet a member. Negative values are never members.
  bool Insert(int32_t Value);
  void Clear() { FBlocks.clear(); }
  // Heap bytes held, for checks that hostile values stay cheap.
  size_t AllocatedBytes() const;

 private:
  static constexpr int kBlockShift = 16;
  static constexpr uint32_t kBlockMask = (1u << kBlockShift) - 1;
  static constexpr size_t kBitmapWords = (size_t{1} << kBlockShift) / 64;
  // Past this many members a block becomes a bitmap; the list then costs a quarter of it.
  static constexpr size_t kMaxListed = kBitmapWords;

  struct Block {
    std::vector<uint16_t> listed;  // sorted offsets while the block is sparse
    std::unique_ptr<std::array<uint64_t, kBitmapWords>> bitmap;
  };

  std::vector<std::unique_ptr<Block>> FBlocks;  // indexed by Value >> 16 (at most 32768 slots)
};

}  // namespace zenta
