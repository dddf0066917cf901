/*
 * Checks the PNG signature and the IHDR chunk: its length, type and CRC, the sizes, the depth and
 * colour-type pair, the methods and the interlace. Only when all of these pass does it walk the
 * chunks up to the first IDAT or IEND, collecting the palette size, whether transparency is
 * present and the pHYs resolution. Fields set before a refusal keep their values.
 */
#include "engine/content/images/PNGHeaderReader.h"

#include <zlib.h>

#include <algorithm>

#include "engine/base/NumberRounding.h"

namespace zenta {

namespace {

constexpr std::string_view kSignature{"\x89PNG\r\n\x1A\n", 8};
constexpr size_t kChunkOverhead = 12;  // length, type, CRC

// Reads four bytes, most significant first; the caller guarantees that they exist.
uint32_t BigEndian32(std::string_view Bytes, size_t Offset) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<uint8_t>(Bytes[Offset + k]);
  return value;
}

// A chunk's CRC covers its type and data but not its length, computed with zlib's crc32 starting
// from 0.
bool CrcMatches(std::string_view TypeAndData, uint32_t Stored) {
  const auto* bytes = reinterpret_cast<const Bytef*>(TypeAndData.data());
  return crc32(0L, bytes, static_cast<uInt>(TypeAndData.size())) == Stored;
}

// Each colour type allows only certain depths: grey takes 1 to 16, palette 1 to 8, and the colour
// or alpha types 8 or 16. Unknown colour types are refused.
bool ValidDepth(int32_t ColorType, int32_t Depth) {
  switch (ColorType) {
    case 0:
      return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8 || Depth == 16;
    case 3:
      return Depth == 1 || Depth == 2 || Depth == 4 || Depth == 8;
    case 2:
    case 4:
    case 6:
      return Depth == 8 || Depth == 16;
    default:
      return false;
  }
}

// For example, 3780 pixels per metre × 0.0254 = 96.012, which gives 96.
int32_t DotsPerInch(uint32_t PixelsPerMetre) {
  return static_cast<int32_t>(std::min<int64_t>(RoundHalfEven(PixelsPerMetre * 0.0254), INT32_MAX));
}

TImageRefusal ReadHeader(std::string_view Data, TPNGHeaderInfo& Info) {
  if (!Data.starts_with(kSignature)) return TImageRefusal::irNotAPicture;
  // IHDR comes first: 13 bytes of width, height, depth, colour type, compression, filter, interlace.
  if (Data.size() < kSignature.size() + kChunkOverhead + 13) return TImageRefusal::irTruncated;
  // The minimum is 8 + 12 + 13 = 33 bytes. The IHDR length sits at offset 8 and its type at 12;
  // the CRC at 29 covers bytes 12 to 28, that is the type plus 13 data bytes.
  if (BigEndian32(Data, 8) != 13 || Data.substr(12, 4) != "IHDR") return TImageRefusal::irDamaged;
  if (!CrcMatches(Data.substr(12, 17), BigEndian32(Data, 29))) return TImageRefusal::irDamaged;
  const uint32_t width = BigEndian32(Data, 16);
  const uint32_t height = BigEndian32(Data, 20);
  Info.BitDepth = static_cast<uint8_t>(Data[24]);
  Info.ColorType = static_cast<uint8_t>(Data[25]);
  const auto compression = static_cast<uint8_t>(Data[26]);
  const auto filter = static_cast<uint8_t>(Data[27]);
  const auto interlace = static_cast<uint8_t>(Data[28]);
  // Sizes above INT32_MAX are refused so that they fit the int32_t fields.
  if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX) return TImageRefusal::irDamaged;
  if (!ValidDepth(Info.ColorType, Info.BitDepth) || compression != 0 || filter != 0 || interlace > 1) {
    return TImageRefusal::irDamaged;
  }
  Info.Width = static_cast<int32_t>(width);
  Info.Height = static_cast<int32_t>(height);
  Info.Interlaced = interlace == 1;
  if (uint64_t{width} * height > kMaxImagePixels) return TImageRefusal::irTooLarge;
  // The pixel limit is tested before interlacing, so a huge interlaced image reports irTooLarge.
  if (Info.Interlaced) return TImageRefusal::irUnsupportedFormat;
  return TImageRefusal::irNone;
}

// The chunks between the header and the image data; a cut or damaged chunk ends the walk.
void ReadAncillaryChunks(std::string_view Data, TPNGHeaderInfo& Info) {
  // Starts at offset 33, right after IHDR.
  size_t pos = kSignature.size() + kChunkOverhead + 13;
  // The length test below keeps pos + 12 + length within the data, so pos never passes Data.size()
  // and this subtraction cannot wrap.
  while (Data.size() - pos >= kChunkOverhead) {
    const uint32_t length = BigEndian32(Data, pos);
    if (length > Data.size() - pos - kChunkOverhead) return;
    const std::string_view type = Data.substr(pos + 4, 4);
    const std::string_view body = Data.substr(pos + 8, length);
    if (type == "IDAT" || type == "IEND") return;
    // Palette entries are 3 bytes each, so a length of 768 gives 256; a later PLTE overwrites the
    // count.
    if (type == "PLTE") Info.PaletteEntries = static_cast<int32_t>(length / 3);
    if (type == "tRNS") Info.HasTransparency = true;
    // The pHYs body is two 32-bit counts and a unit byte; unit 0, an aspect ratio only, leaves
    // both DPI fields at 0.
    if (type == "pHYs" && length == 9 && body[8] == 1) {  // unit 1: the metre
      Info.XDPI = DotsPerInch(BigEndian32(body, 0));
      Info.YDPI = DotsPerInch(BigEndian32(body, 4));
    }
    pos += kChunkOverhead + length;
  }
}

}  // namespace

TPNGHeaderInfo ReadPNGInfo(std::string_view Data) {
  TPNGHeaderInfo info;
  info.Refusal = ReadHeader(Data, info);
  // Chunks are walked only for an accepted header, so the walk can rely on the 33 bytes being
  // present.
  if (info.Refusal == TImageRefusal::irNone) ReadAncillaryChunks(Data, info);
  return info;
}

}  // namespace zenta
