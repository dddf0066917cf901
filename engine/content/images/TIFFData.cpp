/*
 * Reads over a borrowed byte view, each checked against its size: a span outside the data gives an
 * empty view or 0. The read budget counts bytes down, and a single refused payment exhausts it for
 * good.
 */
#include "engine/content/images/TIFFData.h"

namespace zenta {

std::string_view TTIFFData::Slice(uint64_t Offset, uint64_t Count) const {
  if (Offset >= Size()) return {};
  const uint64_t available = Size() - Offset;
  return FBytes.substr(static_cast<size_t>(Offset),
                       static_cast<size_t>(Count < available ? Count : available));
}

uint64_t TTIFFData::Unsigned(uint64_t Offset, unsigned Width) const {
  if (!Holds(Offset, Width)) return 0;
  uint64_t value = 0;
  for (unsigned k = 0; k < Width; ++k) {
    // Big-endian data takes its first byte as the most significant, so bytes 01 02 read 258; read
    // little-endian, they give 513.
    const unsigned index = FOrder == TTIFFByteOrder::boBigEndian ? k : Width - 1 - k;
    value = (value << 8) | static_cast<uint8_t>(FBytes[static_cast<size_t>(Offset + index)]);
  }
  return value;
}

uint16_t TTIFFData::Word(uint64_t Offset) const { return static_cast<uint16_t>(Unsigned(Offset, 2)); }
uint32_t TTIFFData::Long(uint64_t Offset) const { return static_cast<uint32_t>(Unsigned(Offset, 4)); }
uint64_t TTIFFData::Quad(uint64_t Offset) const { return Unsigned(Offset, 8); }

bool TTIFFReadBudget::Spend(uint64_t Bytes) {
  if (FExhausted || Bytes > FLeft) {
    FExhausted = true;
    return false;
  }
  FLeft -= Bytes;
  return true;
}

}  // namespace zenta
