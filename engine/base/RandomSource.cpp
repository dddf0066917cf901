#include "engine/base/RandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/base/EngineExceptions.h"

namespace zenta {
namespace {

std::mutex gSourceMutex;
RandomFiller gTestFiller;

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

}  // namespace

void RandomBytes(void* Buffer, size_t Count) {
  {
    std::lock_guard<std::mutex> lock(gSourceMutex);
    if (gTestFiller) {
      gTestFiller(Buffer, Count);
      return;
    }
  }
  FillFromKernel(Buffer, Count);
}

std::string RandomByteString(size_t Count) {
  std::string bytes(Count, '\0');
  RandomBytes(bytes.data(), Count);
  return bytes;
}

uint32_t RandomBelow(uint32_t Bound) {
  if (Bound == 0) return 0;
  // Rejection sampling keeps the result uniform.
  const uint32_t limit = UINT32_MAX - UINT32_MAX % Bound;
  for (;;) {
    uint32_t value;
    RandomBytes(&value, sizeof value);
    if (value < limit) return value % Bound;
  }
}

void SetRandomSourceForTesting(RandomFiller Filler) {
  std::lock_guard<std::mutex> lock(gSourceMutex);
  gTestFiller = std::move(Filler);
}

}  // namespace zenta
