#pragma once
// The ceiling on how many bytes one stream may decode to. Compressed data is untrusted: a few
// kilobytes of Flate or LZW can expand to gigabytes, so every decoder stops at this size and
// keeps what it decoded so far, as it does on a data error.
#include <cstddef>

namespace zenta {

inline constexpr std::size_t kDefaultMaxDecodedSize = std::size_t{256} << 20;  // 256 MiB

// The current ceiling in bytes, shared by the whole process (all threads).
std::size_t GetMaxDecodedSize();

// Changes the ceiling for every decoder of the process from now on.
void SetMaxDecodedSize(std::size_t MaxBytes);

}  // namespace zenta
