#pragma once
// The one source of random bytes in the engine: getrandom(2) unless a test installs its own.
// Thread-safe. Keys, salts, IVs, tags and probe names all come from here.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zenta {

// Fills Buffer with Count random bytes.
void RandomBytes(void* Buffer, size_t Count);
std::string RandomByteString(size_t Count);
// A uniform value in [0, Bound); Bound must be positive.
uint32_t RandomBelow(uint32_t Bound);

// The same for values that are written in the clear (IVs, names of files aside), never for keys
// or salts: the bytes come from getrandom too, drawn a block at a time and handed out in order,
// so that many small draws cost one system call. Each thread has its own block; a process made
// by fork never hands out its parent's.
void RandomPublicBytes(void* Buffer, size_t Count);
uint32_t RandomPublicBelow(uint32_t Bound);

// Replaces the source (nullptr restores getrandom). For tests that need repeatable values.
using RandomFiller = std::function<void(void* Buffer, size_t Count)>;
void SetRandomSourceForTesting(RandomFiller Filler);

}  // namespace zenta
