/*
 * Serves small positioned reads from a fixed set of cached blocks aligned on multiples of
 * kBlockSize. Fetch finds a held block or loads one into a new or least recently used slot,
 * stamping it from the shared FUseClock. ReadAt copies across consecutive blocks until Count is
 * met or a short block marks the end.
 */
#include "engine/io/TBlockReadCache.h"

#include <algorithm>
#include <cstring>

#include "engine/io/PositionedRead.h"

namespace zenta {

struct TBlockReadCache::TBlock {
  // Index -1 marks a slot not yet filled; Length is how many bytes the stream had in that block, 0
  // past its end.
  int64_t Index = -1;
  uint64_t LastUse = 0;
  int64_t Length = 0;
  std::unique_ptr<char[]> Bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(kBlockSize));
};

TBlockReadCache::TBlockReadCache(TStream& Stream) : FStream(&Stream) {}

TBlockReadCache::~TBlockReadCache() = default;

const TBlockReadCache::TBlock* TBlockReadCache::Fetch(int64_t Index) {
  for (const auto& block : FBlocks)
    if (block->Index == Index) {
      block->LastUse = ++FUseClock;
      // A held block of length 0 is a remembered end of stream, so no new read is made.
      return block->Length > 0 ? block.get() : nullptr;
    }
  TBlock* slot = nullptr;
  if (FBlocks.size() < kBlockCount) {
    slot = FBlocks.emplace_back(std::make_unique<TBlock>()).get();
  } else {
    // All slots are taken, so the block with the smallest use stamp is reused and overwritten by
    // the read below.
    slot = std::min_element(FBlocks.begin(), FBlocks.end(), [](const auto& A, const auto& B) {
             return A->LastUse < B->LastUse;
           })->get();
  }
  slot->Index = Index;
  slot->LastUse = ++FUseClock;
  slot->Length = ReadStreamAt(*FStream, Index * kBlockSize, slot->Bytes.get(), kBlockSize);
  return slot->Length > 0 ? slot : nullptr;
}

int64_t TBlockReadCache::ReadAt(int64_t Position, void* Buffer, int64_t Count) {
  if (Position < 0 || Count <= 0) return 0;
  if (Count > kBlockSize) return ReadStreamAt(*FStream, Position, Buffer, Count);
  char* target = static_cast<char*>(Buffer);
  int64_t done = 0;
  while (done < Count) {
    const int64_t at = Position + done;
    const TBlock* block = Fetch(at / kBlockSize);
    // Example: Position 70000 falls in block 1 at offset 70000 - 65536 = 4464.
    const int64_t offset = at % kBlockSize;
    if (block == nullptr || block->Length <= offset) break;
    const int64_t take = std::min(Count - done, block->Length - offset);
    std::memcpy(target + done, block->Bytes.get() + offset, static_cast<size_t>(take));
    done += take;
    // A block shorter than full is the end of the stream.
    if (block->Length < kBlockSize) break;
  }
  return done;
}

}  // namespace zenta
