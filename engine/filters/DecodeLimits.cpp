/*
 * Keeps the decoded-size ceiling in one atomic, read and set with relaxed ordering, so threads
 * need no lock.
 */
#include "engine/filters/DecodeLimits.h"

#include <atomic>

namespace zenta {

namespace {
std::atomic<std::size_t> gMaxDecodedSize{kDefaultMaxDecodedSize};
}  // namespace

std::size_t GetMaxDecodedSize() { return gMaxDecodedSize.load(std::memory_order_relaxed); }

void SetMaxDecodedSize(std::size_t MaxBytes) { gMaxDecodedSize.store(MaxBytes, std::memory_order_relaxed); }

}  // namespace zenta
