/*
 * Names a picture format from the data's first bytes. The metafile tests check more than a prefix
 * (a checksum, and a signature value at offset 40), and the bitmap test checks two reserved words.
 * The other formats are matched on a prefix alone.
 */
#include "engine/content/images/ImageTypeDetection.h"

#include <cstdint>

namespace zenta {

namespace {

// Reads Width bytes least significant first; each caller checks the data's length before calling.
uint32_t LittleEndianAt(std::string_view Data, size_t Offset, unsigned Width) {
  uint32_t value = 0;
  for (unsigned k = Width; k-- > 0;) value = (value << 8) | static_cast<uint8_t>(Data[Offset + k]);
  return value;
}

bool IsPlaceableMetafile(std::string_view Data) {
  // Twenty-two bytes hold the magic value, ten 16-bit words and the checksum at offset 20.
  if (Data.size() < 22 || LittleEndianAt(Data, 0, 4) != 0x9AC6CDD7u) return false;
  uint32_t checksum = 0;
  // The checksum is the XOR of the ten little-endian words at offsets 0 to 18.
  for (size_t offset = 0; offset < 20; offset += 2) checksum ^= LittleEndianAt(Data, offset, 2);
  return checksum == LittleEndianAt(Data, 20, 2);
}

bool IsEnhancedMetafile(std::string_view Data) {
  // Needs a record type of 1 at the start and the signature value at offset 40, so 44 bytes in
  // all.
  return Data.size() >= 44 && LittleEndianAt(Data, 0, 4) == 1 && LittleEndianAt(Data, 40, 4) == 0x464D4520u;
}

bool IsBitmap(std::string_view Data) {
  // The two 16-bit words at offsets 6 and 8 must both be zero.
  return Data.size() >= 10 && Data.starts_with("BM") && LittleEndianAt(Data, 6, 2) == 0 &&
         LittleEndianAt(Data, 8, 2) == 0;
}

}  // namespace

TPDFImageType DetectImageType(std::string_view Data) {
  if (IsPlaceableMetafile(Data)) return TPDFImageType::itWMF;
  if (IsEnhancedMetafile(Data)) return TPDFImageType::itEMF;
  if (IsBitmap(Data)) return TPDFImageType::itBMP;
  if (Data.starts_with("\xFF\xD8")) return TPDFImageType::itJPEG;
  // Only two bytes are compared, so any data that begins with these letters is taken as TIFF.
  if (Data.starts_with("MM") || Data.starts_with("II")) return TPDFImageType::itTIFF;
  if (Data.starts_with("\x89PNG\r\n\x1A\n")) return TPDFImageType::itPNG;
  if (Data.starts_with("GIF87a") || Data.starts_with("GIF89a")) return TPDFImageType::itGIF;
  return TPDFImageType::itUnknown;
}

}  // namespace zenta
