/*
 * Turns four bytes from the per-thread public random block into eight hexadecimal digits, high
 * nibble first.
 */
#include "engine/base/RandomTag.h"

#include <cstdint>

#include "engine/base/RandomSource.h"

namespace zenta {

std::string NewRandomTag() {
  uint8_t bytes[4];
  RandomPublicBytes(bytes, sizeof bytes);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string tag;
  tag.reserve(8);
  for (uint8_t b : bytes) {
    tag += kDigits[b >> 4];
    tag += kDigits[b & 0x0F];
  }
  return tag;
}

}  // namespace zenta
