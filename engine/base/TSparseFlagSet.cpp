/*
 * A value's upper 16 bits pick its block and its lower 16 bits its offset there: 131073 is block
 * 2, offset 1. A block starts as a sorted offset list searched by binary search. Once the list
 * holds kMaxListed offsets, the next new insert turns the block into a bitmap. Insert and Contains
 * read this same layout, and AllocatedBytes adds up capacities and allocations.
 */
#include "engine/base/TSparseFlagSet.h"

#include <algorithm>

namespace zenta {

bool TSparseFlagSet::Contains(int32_t Value) const {
  // Negative values map to no block, so they are never members.
  if (Value < 0) return false;
  const size_t blockIndex = static_cast<uint32_t>(Value) >> kBlockShift;
  if (blockIndex >= FBlocks.size() || !FBlocks[blockIndex]) return false;
  const Block& block = *FBlocks[blockIndex];
  const uint32_t offset = static_cast<uint32_t>(Value) & kBlockMask;
  // Word offset/64, bit offset%64: offset 130 is word 2, bit 2.
  if (block.bitmap) return ((*block.bitmap)[offset >> 6] >> (offset & 63)) & 1u;
  return std::binary_search(block.listed.begin(), block.listed.end(), static_cast<uint16_t>(offset));
}

bool TSparseFlagSet::Insert(int32_t Value) {
  if (Value < 0) return false;
  const size_t blockIndex = static_cast<uint32_t>(Value) >> kBlockShift;
  // Slots between the old end and this block stay empty pointers, one pointer each.
  if (blockIndex >= FBlocks.size()) FBlocks.resize(blockIndex + 1);
  if (!FBlocks[blockIndex]) FBlocks[blockIndex] = std::make_unique<Block>();
  Block& block = *FBlocks[blockIndex];
  const uint32_t offset = static_cast<uint32_t>(Value) & kBlockMask;

  if (!block.bitmap) {
    auto it = std::lower_bound(block.listed.begin(), block.listed.end(), static_cast<uint16_t>(offset));
    // Already present: nothing changes and false is returned.
    if (it != block.listed.end() && *it == offset) return false;
    if (block.listed.size() < kMaxListed) {
      block.listed.insert(it, static_cast<uint16_t>(offset));
      return true;
    }
    // The list is full and the offset is new, so its 1024 offsets move into a zeroed bitmap and
    // the new bit is set below.
    block.bitmap = std::make_unique<std::array<uint64_t, kBitmapWords>>();
    block.bitmap->fill(0);
    for (uint16_t listed : block.listed) (*block.bitmap)[listed >> 6] |= uint64_t{1} << (listed & 63);
    // Swapping with an empty vector frees the list's capacity, which clear() would keep.
    std::vector<uint16_t>().swap(block.listed);
  }
  uint64_t& word = (*block.bitmap)[offset >> 6];
  const uint64_t bit = uint64_t{1} << (offset & 63);
  if (word & bit) return false;
  word |= bit;
  return true;
}

size_t TSparseFlagSet::AllocatedBytes() const {
  // Every slot counts by capacity, empty ones included.
  size_t bytes = FBlocks.capacity() * sizeof(FBlocks[0]);
  for (const auto& block : FBlocks) {
    if (!block) continue;
    bytes += sizeof(Block) + block->listed.capacity() * sizeof(uint16_t);
    if (block->bitmap) bytes += sizeof(*block->bitmap);
  }
  return bytes;
}

}  // namespace zenta
