#include "engine/syntax/TPDFObject.h"

#include <new>

#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

// Blocks are pooled by size in steps of 16 bytes up to 256; the pool of one thread holds at most
// 2 MiB, the rest goes back to the system. Builds with sanitizers do without the pool, so that
// every object's memory stays watched.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif
constexpr size_t kGranule = 16;
constexpr size_t kPooledSizes = 16;
constexpr size_t kMaxPooledBytes = size_t{2} << 20;

struct TFreeBlock {
  TFreeBlock* Next;
};

// The pool of one thread: plain data, so that reaching it costs no initialisation check. The
// cleaner hands the blocks back to the system when the thread ends; it is made with the first
// block pooled.
thread_local TFreeBlock* tHeads[kPooledSizes] = {};
thread_local size_t tPooledBytes = 0;
thread_local bool tPoolOpen = false;  // the cleaner exists and has not run
thread_local bool tPoolClosed = false;

struct TPoolCleaner {
  TPoolCleaner() { tPoolOpen = true; }
  ~TPoolCleaner() {
    tPoolOpen = false;
    tPoolClosed = true;
    for (TFreeBlock*& head : tHeads)
      while (head != nullptr) {
        TFreeBlock* next = head->Next;
        ::operator delete(head);
        head = next;
      }
    tPooledBytes = 0;
  }
};

// False once the thread is ending: blocks freed then go straight back to the system.
bool OpenPool() {
  if (tPoolOpen) return true;
  if (tPoolClosed) return false;
  thread_local TPoolCleaner cleaner;
  return tPoolOpen;
}

size_t SizeClass(size_t Size) { return Size == 0 ? 0 : (Size - 1) / kGranule; }

}  // namespace

void* TPDFObject::operator new(size_t Size) {
  const size_t sizeClass = SizeClass(Size);
  if (!kPooled || sizeClass >= kPooledSizes) return ::operator new(Size);
  if (TFreeBlock* block = tHeads[sizeClass]) {
    tHeads[sizeClass] = block->Next;
    tPooledBytes -= (sizeClass + 1) * kGranule;
    return block;
  }
  return ::operator new((sizeClass + 1) * kGranule);
}

void TPDFObject::operator delete(void* Block, size_t Size) noexcept {
  if (Block == nullptr) return;
  const size_t sizeClass = SizeClass(Size);
  const size_t blockSize = (sizeClass + 1) * kGranule;
  if (kPooled && sizeClass < kPooledSizes && tPooledBytes + blockSize <= kMaxPooledBytes && OpenPool()) {
    auto* block = static_cast<TFreeBlock*>(Block);
    block->Next = tHeads[sizeClass];
    tHeads[sizeClass] = block;
    tPooledBytes += blockSize;
    return;
  }
  ::operator delete(Block);
}

void TPDFObject::PurgeAt(int Depth) { FOwner->RemoveObject(this); }

}  // namespace zenta
