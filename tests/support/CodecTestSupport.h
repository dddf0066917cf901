#pragma once
// Small forward encoders that the codec tests use to build their inputs, written from the
// format definitions and independent of the decoders under test.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/filters/DecodeLimits.h"

namespace codectest {

// Sets the decoded-size ceiling for the life of a test and restores it afterwards.
class ScopedDecodeLimit {
 public:
  explicit ScopedDecodeLimit(std::size_t limit) : saved_(zenta::GetMaxDecodedSize()) {
    zenta::SetMaxDecodedSize(limit);
  }
  ~ScopedDecodeLimit() { zenta::SetMaxDecodedSize(saved_); }
  ScopedDecodeLimit(const ScopedDecodeLimit&) = delete;
  ScopedDecodeLimit& operator=(const ScopedDecodeLimit&) = delete;

 private:
  std::size_t saved_;
};

// Deterministic bytes: a mix of runs and noise so that compression has something to do.
inline std::string SampleBytes(std::size_t size, uint32_t seed = 1) {
  std::string out(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    out[i] = (state >> 28) < 6 ? static_cast<char>(state >> 20) : static_cast<char>('a' + (i / 7) % 5);
  }
  return out;
}

// Base-85 text of data with the "~>" end marker (all-zero groups written as "z").
inline std::string EncodeASCII85(const std::string& data) {
  std::string out;
  for (std::size_t i = 0; i < data.size(); i += 4) {
    const std::size_t n = std::min<std::size_t>(4, data.size() - i);
    uint32_t value = 0;
    for (std::size_t k = 0; k < 4; ++k)
      value = (value << 8) | (k < n ? static_cast<unsigned char>(data[i + k]) : 0u);
    if (n == 4 && value == 0) {
      out += 'z';
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k) {
      digits[k] = static_cast<char>('!' + value % 85);
      value /= 85;
    }
    out.append(digits, n + 1);
  }
  return out + "~>";
}

// Packs LZW codes as an encoder would: 9-bit codes after a clear, widened when the table the
// decoder builds (one entry per code, except the first after a clear) reaches 512, 1024, 2048
// entries, or one entry earlier with early change. msbFirst packs from the high bit (PDF).
inline std::string PackLZWCodes(const std::vector<unsigned>& codes, bool earlyChange, bool msbFirst = true) {
  std::string out;
  uint64_t bits = 0;
  int count = 0;
  unsigned width = 9;
  unsigned next = 258;
  bool afterClear = true;
  for (const unsigned code : codes) {
    if (msbFirst) {
      bits = (bits << width) | code;
      count += static_cast<int>(width);
      while (count >= 8) {
        count -= 8;
        out.push_back(static_cast<char>((bits >> count) & 0xFF));
      }
    } else {
      bits |= uint64_t{code} << count;
      count += static_cast<int>(width);
      while (count >= 8) {
        out.push_back(static_cast<char>(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    }
    if (code == 256) {
      width = 9;
      next = 258;
      afterClear = true;
      continue;
    }
    if (code == 257) continue;
    if (!afterClear && next < 4096) ++next;
    afterClear = false;
    if (next + (earlyChange ? 1 : 0) >= (1u << width) && width < 12) ++width;
  }
  if (count > 0) out.push_back(static_cast<char>(msbFirst ? (bits << (8 - count)) & 0xFF : bits & 0xFF));
  return out;
}

}  // namespace codectest
