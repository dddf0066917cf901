#pragma once
// Positioned reads of an unchanging stream through a few large aligned blocks, the least recently
// used let go first: a walk over a file's objects costs a few large reads instead of one or more
// small reads per object. Reads larger than a block go to the stream directly (stream data is
// copied, not kept).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zenta {

class TStream;

class TBlockReadCache {
 public:
  static constexpr int64_t kBlockSize = int64_t{64} << 10;
  static constexpr size_t kBlockCount = 16;

  // The stream is not owned; it must outlive the cache and stay unchanged.
  explicit TBlockReadCache(TStream& Stream);
  ~TBlockReadCache();
  TBlockReadCache(const TBlockReadCache&) = delete;
  TBlockReadCache& operator=(const TBlockReadCache&) = delete;

  // As ReadStreamAt: up to Count bytes from Position; fewer at the end of the stream.
  int64_t ReadAt(int64_t Position, void* Buffer, int64_t Count);
  // Reads go to Stream from now on and the blocks held are kept: Stream holds the same bytes (the
  // same unchanged file opened again, as by the calls of one split).
  void UseStream(TStream& Stream) { FStream = &Stream; }

 private:
  struct TBlock;
  // The block of the given index, read when not held; nil when the stream has no byte there.
  const TBlock* Fetch(int64_t Index);

  TStream* FStream;
  std::vector<std::unique_ptr<TBlock>> FBlocks;
  uint64_t FUseClock = 0;
};

}  // namespace zenta
