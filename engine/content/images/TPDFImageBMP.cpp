// Uncompressed Windows bitmaps: rows turned top to bottom, a black-and-white or grey palette kept
// as grey samples, every other palette and pixel format brought to 24-bit RGB.
#include <vector>

#include "engine/content/images/BMPHeaderReader.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/filters/FlateCodec.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// Size of the file header that comes before the info header, so the info header begins at byte 14.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;

struct TBGR {
  uint8_t Blue, Green, Red;
};

std::vector<TBGR> ReadPalette(std::string_view Data, const TBMPHeaderInfo& Info) {
  const auto byteAt = [&](size_t Offset) { return static_cast<uint8_t>(Data[Offset]); };
  const auto wordAt = [&](size_t Offset) { return uint32_t{byteAt(Offset)}; };
  // The info header's size is read little-endian from the four bytes after the file header: bytes
  // 28 00 00 00 give 40.
  const uint32_t headerSize = wordAt(14) | wordAt(15) << 8 | wordAt(16) << 16 | wordAt(17) << 24;
  // Only a 12-byte core header has 3-byte palette entries; the others have 4, and their fourth
  // byte is not read.
  const size_t entrySize = headerSize == kCoreHeaderSize ? 3 : 4;
  std::vector<TBGR> palette;
  for (size_t k = 0; k < Info.PaletteEntries; ++k) {
    // The palette starts right after the info header: with a 40-byte header, entry 2 is at 14 + 40
    // + 8 = 62.
    const size_t at = kFileHeaderSize + headerSize + k * entrySize;
    palette.push_back({byteAt(at), byteAt(at + 1), byteAt(at + 2)});
  }
  return palette;
}

bool IsGrey(const TBGR& Colour, uint8_t Level) {
  return Colour.Red == Level && Colour.Green == Level && Colour.Blue == Level;
}

// Either order of black and white is accepted; the Decode entry below makes sample 0 draw as
// palette entry 0.
bool IsBlackAndWhite(const std::vector<TBGR>& Palette) {
  return Palette.size() == 2 && ((IsGrey(Palette[0], 0) && IsGrey(Palette[1], 255)) ||
                                 (IsGrey(Palette[0], 255) && IsGrey(Palette[1], 0)));
}

// Entry k must be grey level k, so each 8-bit index can stand for its own grey sample.
bool IsIdentityGrey(const std::vector<TBGR>& Palette) {
  if (Palette.size() != 256) return false;
  for (size_t k = 0; k < 256; ++k)
    if (!IsGrey(Palette[k], static_cast<uint8_t>(k))) return false;
  return true;
}

}  // namespace

bool TPDFImage::BuildBitmapImage(std::string_view Data, const TBMPHeaderInfo& Info) {
  const std::vector<TBGR> palette = ReadPalette(Data, Info);
  const int32_t bits = Info.BitCount;
  const bool oneBit = bits == 1 && IsBlackAndWhite(palette);
  const bool grey = bits == 8 && IsIdentityGrey(palette);
  const size_t width = static_cast<size_t>(Info.Width);
  const size_t height = static_cast<size_t>(Info.Height);
  // Output bytes per row for width 10: 2 when one-bit, 10 when grey, 30 when RGB.
  const size_t outRow = oneBit ? (width + 7) / 8 : grey ? width : 3 * width;

  // The header reader has checked that every row lies inside the data.
  std::string pixels;
  pixels.reserve(outRow * height);
  for (size_t y = 0; y < height; ++y) {
    // Unless the header says top-down, rows are stored bottom first: with height 5, output row 0
    // reads stored row 4.
    const size_t stored = Info.TopDown ? y : height - 1 - y;
    const std::string_view row = Data.substr(Info.PixelOffset + stored * Info.RowBytes, Info.RowBytes);
    if (oneBit || grey) {
      // Taking only outRow bytes drops the row's trailing padding.
      pixels.append(row.substr(0, outRow));
      continue;
    }
    for (size_t x = 0; x < width; ++x) {
      TBGR colour;
      if (bits >= 24) {
        // Covers 24 and 32 bits by stepping bits / 8 bytes; the pixel's first three bytes are
        // blue, green, red. For 32 bits and x = 3, at is 12.
        const size_t at = x * static_cast<size_t>(bits / 8);
        colour = {static_cast<uint8_t>(row[at]), static_cast<uint8_t>(row[at + 1]),
                  static_cast<uint8_t>(row[at + 2])};
      } else {
        const size_t bit = x * static_cast<size_t>(bits);
        const auto byte = static_cast<uint8_t>(row[bit / 8]);
        // Pixels fill a byte from its highest bits: at 4 bits, x = 0 shifts by 4 (high nibble) and
        // x = 1 shifts by 0.
        const size_t index = (byte >> (8 - static_cast<size_t>(bits) - bit % 8)) & ((1u << bits) - 1);
        // An index past the palette's end draws black.
        colour = index < palette.size() ? palette[index] : TBGR{0, 0, 0};
      }
      // Written as red, green, blue, the reverse of the stored order.
      pixels.push_back(static_cast<char>(colour.Red));
      pixels.push_back(static_cast<char>(colour.Green));
      pixels.push_back(static_cast<char>(colour.Blue));
    }
  }
  // Compression here must match the FlateDecode filter added to the dictionary below.
  if (FCompress == 1) pixels = DeflateString(pixels);

  KeepData(Data);
  FImageType = TPDFImageType::itBMP;
  FWidth = Info.Width;
  FHeight = Info.Height;
  FHDPI = Info.XDPI;
  FVDPI = Info.YDPI;
  TPDFStructure& arena = *FStructure;
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Type", arena.NewCommonName("XObject"));
  dict->Add("Subtype", arena.NewCommonName("Image"));
  dict->Add("Width", arena.NewNumeric(Info.Width));
  dict->Add("Height", arena.NewNumeric(Info.Height));
  dict->Add("ColorSpace", arena.NewCommonName(oneBit || grey ? "DeviceGray" : "DeviceRGB"));
  // One bit per sample only for the black-and-white case; grey and RGB use 8.
  dict->Add("BitsPerComponent", arena.NewNumeric(oneBit ? 1 : 8));
  if (FCompress == 1) dict->Add("Filter", arena.NewCommonName("FlateDecode"));
  // Sample 0 is drawn in the colour of palette entry 0.
  if (oneBit)
    dict->Add("Decode", palette[0].Red != 0 ? arena.NewIntArray({1, 0}) : arena.NewIntArray({0, 1}));
  Finish(NewStreamObject(std::move(pixels), dict));
  return true;
}

}  // namespace zenta
