#include "engine/base/RandomSource.h"

#include <pthread.h>
#include <sys/random.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/base/EngineExceptions.h"

namespace zenta {
namespace {

std::mutex gSourceMutex;
RandomFiller gTestFiller;
// Read without the lock on every draw; the filler itself only under it.
std::atomic<bool> gTestFillerSet{false};

// Counts the forks of this process, so that a child drops the block it inherited.
std::atomic<unsigned> gForkCount{0};
std::once_flag gForkHandlerOnce;

void FillFromKernel(void* Buffer, size_t Count) {
  auto* out = static_cast<unsigned char*>(Buffer);
  while (Count > 0) {
    ssize_t n = getrandom(out, Count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EOSError(std::string("getrandom failed: ") + std::strerror(errno));
    }
    out += n;
    Count -= static_cast<size_t>(n);
  }
}

// The test source when one is installed; false when the kernel's is to be used.
bool FillFromTestSource(void* Buffer, size_t Count) {
  if (!gTestFillerSet.load(std::memory_order_acquire)) return false;
  std::lock_guard<std::mutex> lock(gSourceMutex);
  if (!gTestFiller) return false;
  gTestFiller(Buffer, Count);
  return true;
}

// A block of kernel bytes handed out in order. Larger draws bypass it.
struct TPublicBlock {
  static constexpr size_t kSize = 4096;
  unsigned char Bytes[kSize];
  size_t Used = kSize;
  unsigned ForkCount = 0;
};

void FillFromBlock(void* Buffer, size_t Count) {
  thread_local TPublicBlock block;
  std::call_once(gForkHandlerOnce, [] {
    ::pthread_atfork(nullptr, nullptr, [] { gForkCount.fetch_add(1, std::memory_order_relaxed); });
  });
  if (const unsigned forks = gForkCount.load(std::memory_order_relaxed); forks != block.ForkCount) {
    block.Used = TPublicBlock::kSize;
    block.ForkCount = forks;
  }
  if (Count > TPublicBlock::kSize / 4) {
    FillFromKernel(Buffer, Count);
    return;
  }
  if (TPublicBlock::kSize - block.Used < Count) {
    FillFromKernel(block.Bytes, TPublicBlock::kSize);
    block.Used = 0;
  }
  std::memcpy(Buffer, block.Bytes + block.Used, Count);
  // Bytes handed out are not handed out again, nor left readable in the block.
  std::memset(block.Bytes + block.Used, 0, Count);
  block.Used += Count;
}

// A uniform value in [0, Bound) from Draw; rejection sampling keeps it uniform.
template <typename TDraw>
uint32_t UniformBelow(uint32_t Bound, TDraw Draw) {
  if (Bound == 0) return 0;
  const uint32_t limit = UINT32_MAX - UINT32_MAX % Bound;
  for (;;) {
    uint32_t value;
    Draw(&value, sizeof value);
    if (value < limit) return value % Bound;
  }
}

}  // namespace

void RandomBytes(void* Buffer, size_t Count) {
  if (!FillFromTestSource(Buffer, Count)) FillFromKernel(Buffer, Count);
}

void RandomPublicBytes(void* Buffer, size_t Count) {
  if (!FillFromTestSource(Buffer, Count)) FillFromBlock(Buffer, Count);
}

std::string RandomByteString(size_t Count) {
  std::string bytes(Count, '\0');
  RandomBytes(bytes.data(), Count);
  return bytes;
}

uint32_t RandomBelow(uint32_t Bound) { return UniformBelow(Bound, RandomBytes); }

uint32_t RandomPublicBelow(uint32_t Bound) { return UniformBelow(Bound, RandomPublicBytes); }

void SetRandomSourceForTesting(RandomFiller Filler) {
  std::lock_guard<std::mutex> lock(gSourceMutex);
  gTestFiller = std::move(Filler);
  gTestFillerSet.store(static_cast<bool>(gTestFiller), std::memory_order_release);
}

}  // namespace zenta
