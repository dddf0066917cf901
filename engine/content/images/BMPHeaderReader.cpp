/*
 * Reads a Windows bitmap's file header and its core (12-byte) or info (40-byte or larger) header
 * into TBMPHeaderInfo, and ReadBMPInfo stores the first refusal ReadHeader returns. The checks run
 * in order: signature, header size, dimensions and planes, pixel limit, depth and compression,
 * palette extent, then the padded rows against the bytes after PixelOffset. Fields filled before a
 * refusal keep their values.
 */
#include "engine/content/images/BMPHeaderReader.h"

#include <algorithm>

#include "engine/base/NumberRounding.h"

namespace zenta {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, no compression
constexpr uint32_t kInfoHeaderSize = 40;

// Assembles Width bytes least significant first, walking from the highest byte down; the caller
// must already know that Offset + Width lies within Bytes.
uint32_t LittleEndian(std::string_view Bytes, size_t Offset, unsigned Width) {
  uint32_t value = 0;
  for (unsigned k = Width; k-- > 0;) value = (value << 8) | static_cast<uint8_t>(Bytes[Offset + k]);
  return value;
}

// For example, 3780 pixels per metre gives 3780 / 1000 × 25.4 = 96.012, which rounds to 96;
// negative values clamp to 0.
int32_t DotsPerInch(int32_t PixelsPerMetre) {
  // The header's pixels per metre / 1000 x 25.4, to the nearest integer.
  return static_cast<int32_t>(
      std::clamp<int64_t>(RoundHalfEven(PixelsPerMetre / 1000.0 * 25.4), 0, INT32_MAX));
}

TImageRefusal ReadHeader(std::string_view Data, TBMPHeaderInfo& Info) {
  if (!Data.starts_with("BM")) return TImageRefusal::irNotAPicture;
  // Eighteen bytes cover the 14-byte file header plus the header-size word at offset 14.
  // PixelOffset is read here but is only checked against the data near the end.
  if (Data.size() < kFileHeaderSize + 4) return TImageRefusal::irTruncated;
  Info.PixelOffset = LittleEndian(Data, 10, 4);
  const uint32_t headerSize = LittleEndian(Data, 14, 4);
  // Sizes other than 12 that are below 40 are refused; larger headers are read through their first
  // 40 bytes.
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return TImageRefusal::irDamaged;
  // Only the first 12 or 40 bytes of the header must be present; the subtraction cannot wrap
  // because the data holds at least 18 bytes.
  if (Data.size() - kFileHeaderSize < std::min(headerSize, kInfoHeaderSize))
    return TImageRefusal::irTruncated;

  int64_t width;
  int64_t height;
  uint32_t planes;
  uint32_t paletteEntrySize = 4;
  // The core header has unsigned 16-bit sizes and 3-byte palette entries, and it leaves
  // Compression, the DPI fields and PaletteEntries at 0.
  if (headerSize == kCoreHeaderSize) {
    width = LittleEndian(Data, 18, 2);
    height = LittleEndian(Data, 20, 2);
    planes = LittleEndian(Data, 22, 2);
    Info.BitCount = static_cast<int32_t>(LittleEndian(Data, 24, 2));
    paletteEntrySize = 3;
  } else {
    // The cast to int32_t keeps a negative height, which marks top-down rows, as negative in the
    // int64_t.
    width = static_cast<int32_t>(LittleEndian(Data, 18, 4));
    height = static_cast<int32_t>(LittleEndian(Data, 22, 4));
    planes = LittleEndian(Data, 26, 2);
    Info.BitCount = static_cast<int32_t>(LittleEndian(Data, 28, 2));
    Info.Compression = LittleEndian(Data, 30, 4);
    Info.XDPI = DotsPerInch(static_cast<int32_t>(LittleEndian(Data, 38, 4)));
    Info.YDPI = DotsPerInch(static_cast<int32_t>(LittleEndian(Data, 42, 4)));
    Info.PaletteEntries = LittleEndian(Data, 46, 4);
  }
  Info.TopDown = height < 0;
  height = height < 0 ? -height : height;
  if (width <= 0 || height <= 0 || planes != 1) return TImageRefusal::irDamaged;
  Info.Width = static_cast<int32_t>(width);
  // A height of 2^31, negated from INT32_MIN, is capped before the cast; the pixel check below
  // refuses it anyway.
  Info.Height = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
  // The product is taken in 64 bits, so no pair of sizes can overflow before it is compared with
  // 2^28.
  if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxImagePixels)
    return TImageRefusal::irTooLarge;

  const int32_t bits = Info.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return TImageRefusal::irUnsupportedFormat;
  if (Info.Compression != 0) return TImageRefusal::irUnsupportedFormat;
  if (bits <= 8) {
    const uint32_t full = 1u << bits;
    // A count of 0, or one above 2^bits, means the full palette: 8 bits with 0 entries gives 256.
    if (Info.PaletteEntries == 0 || Info.PaletteEntries > full) Info.PaletteEntries = full;
    // The palette follows the header directly; an info header with 256 four-byte entries must end
    // by 14 + 40 + 1024 = 1078.
    const uint64_t paletteEnd =
        kFileHeaderSize + uint64_t{headerSize} + uint64_t{Info.PaletteEntries} * paletteEntrySize;
    if (paletteEnd > Data.size()) return TImageRefusal::irTruncated;
  } else {
    Info.PaletteEntries = 0;
  }
  // Each row is padded to whole 32-bit words: width 3 at 24 bits is 72 bits, which becomes (72 +
  // 31) / 32 = 3 words, or 12 bytes.
  Info.RowBytes = (static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  const uint64_t pixelBytes = Info.RowBytes * static_cast<uint64_t>(height);
  // Testing PixelOffset first keeps Data.size() - PixelOffset from wrapping.
  if (Info.PixelOffset > Data.size() || pixelBytes > Data.size() - Info.PixelOffset)
    return TImageRefusal::irTruncated;
  return TImageRefusal::irNone;
}

}  // namespace

TBMPHeaderInfo ReadBMPInfo(std::string_view Data) {
  TBMPHeaderInfo info;
  info.Refusal = ReadHeader(Data, info);
  return info;
}

}  // namespace zenta
