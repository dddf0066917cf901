/*
 * Turns PNG chunks into raw pixel rows. ReadPNGChunks gathers the palette, the transparency and
 * the concatenated IDAT data. InflatePNGRows decompresses that data into exactly Height rows, each
 * a filter byte plus the row bytes, or, with a null Rows, only checks that it can. UnfilterPNGRows
 * then undoes each row's filter in place on that buffer and packs the rows together.
 */
#include "engine/content/images/PNGImageData.h"

#include <zlib.h>

#include <cstdlib>

namespace zenta {

namespace {

constexpr size_t kSignatureSize = 8;
constexpr size_t kChunkOverhead = 12;  // length, type, CRC
// Deflate never expands data by more than this factor when decompressed (a run of 258 bytes
// costs at least two bits); more rows than that cannot be in the data.
constexpr uint64_t kMaxInflateRatio = 1032;

uint32_t BigEndian32(std::string_view Bytes, size_t Offset) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<uint8_t>(Bytes[Offset + k]);
  return value;
}

// Picks the neighbour nearest to a + b - c, preferring a, then b, on ties. For a=10, b=20, c=15:
// p=15, pa=5, pb=5, pc=0, so the result is c.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

}  // namespace

// Walks from just after the signature without checking it; a cut chunk or IEND ends the walk. A
// later PLTE or tRNS replaces an earlier one, and IDAT bodies are appended in order.
TPNGChunks ReadPNGChunks(std::string_view Data) {
  TPNGChunks chunks;
  size_t pos = kSignatureSize;
  while (pos <= Data.size() && Data.size() - pos >= kChunkOverhead) {
    const uint32_t length = BigEndian32(Data, pos);
    if (length > Data.size() - pos - kChunkOverhead) break;
    const std::string_view type = Data.substr(pos + 4, 4);
    const std::string_view body = Data.substr(pos + 8, length);
    if (type == "IEND") break;
    if (type == "PLTE") chunks.Palette.assign(body);
    if (type == "tRNS") chunks.Transparency.assign(body);
    if (type == "IDAT") chunks.ImageData.append(body);
    pos += kChunkOverhead + length;
  }
  return chunks;
}

// The number of samples per pixel. Palette images hold one index per pixel, and unknown colour
// types also count as 1.
int32_t PNGChannels(int32_t ColorType) {
  switch (ColorType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

// For example, width 5 in 8-bit RGB is 5 × 24 = 120 bits, or 15 bytes; width 10 in 1-bit grey is
// 10 bits, rounded up to 2 bytes.
uint64_t PNGRowBytes(const TPNGHeaderInfo& Info) {
  const uint64_t bits = uint64_t{static_cast<uint32_t>(Info.Width)} *
                        static_cast<uint32_t>(PNGChannels(Info.ColorType) * Info.BitDepth);
  return (bits + 7) / 8;
}

TImageRefusal InflatePNGRows(std::string_view ImageData, const TPNGHeaderInfo& Info, std::string* Rows) {
  // Each row carries one extra leading byte for its filter type.
  const uint64_t expected = uint64_t{static_cast<uint32_t>(Info.Height)} * (1 + PNGRowBytes(Info));
  // This refuses data too short to hold the rows before any buffer is made: 1,032,000 expected
  // bytes need at least 1000 compressed bytes.
  if (ImageData.empty() || expected / kMaxInflateRatio > ImageData.size()) return TImageRefusal::irTruncated;
  if (Rows != nullptr) Rows->resize(static_cast<size_t>(expected));
  // Without Rows, output goes into a 64 KiB scratch buffer that is overwritten each pass, so only
  // the byte count is kept.
  std::string scratch(Rows != nullptr ? 0 : 65536, '\0');

  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return TImageRefusal::irDamaged;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(ImageData.data()));
  zs.avail_in = static_cast<uInt>(ImageData.size());
  uint64_t produced = 0;
  int status = Z_OK;
  while (produced < expected && status == Z_OK) {
    // Output windows are capped at 2^30 bytes so that avail_out fits zlib's uInt.
    const uint64_t want =
        std::min<uint64_t>(expected - produced, Rows != nullptr ? (1u << 30) : scratch.size());
    zs.next_out = reinterpret_cast<Bytef*>(Rows != nullptr ? Rows->data() + produced : scratch.data());
    zs.avail_out = static_cast<uInt>(want);
    status = inflate(&zs, Z_NO_FLUSH);
    produced += want - zs.avail_out;
    // Z_BUF_ERROR with output room left means the input has run out; with the window full, the
    // loop continues with a new window.
    if (status == Z_BUF_ERROR && zs.avail_out != 0) break;  // no more input
    if (status == Z_BUF_ERROR) status = Z_OK;
  }
  inflateEnd(&zs);
  // Reaching the expected count succeeds whatever the status; compressed data beyond it is not
  // read.
  if (produced == expected) return TImageRefusal::irNone;
  // zlib errors count as damage, while a stream that ends or runs out of input early counts as
  // truncation.
  if (status == Z_DATA_ERROR || status == Z_NEED_DICT || status == Z_MEM_ERROR || status == Z_STREAM_ERROR)
    return TImageRefusal::irDamaged;
  return TImageRefusal::irTruncated;
}

TImageRefusal UnfilterPNGRows(std::string& Filtered, const TPNGHeaderInfo& Info) {
  const size_t rowBytes = static_cast<size_t>(PNGRowBytes(Info));
  const size_t height = static_cast<size_t>(Info.Height);
  // The number of bytes in one whole pixel, at least 1: for depths below 8 the left neighbour is
  // the previous byte, and for 16-bit RGBA it is 8 bytes back.
  const size_t bpp = static_cast<size_t>(std::max(1, PNGChannels(Info.ColorType) * Info.BitDepth / 8));
  auto* bytes = reinterpret_cast<uint8_t*>(Filtered.data());
  const uint8_t* previous = nullptr;
  for (size_t row = 0; row < height; ++row) {
    const uint8_t filter = bytes[row * (rowBytes + 1)];
    // Each row moves one byte back over its filter byte, so the rows end up packed.
    uint8_t* out = bytes + row * rowBytes;
    // The input lies row + 1 bytes ahead of the output, so each in[k] is read before out[k]
    // overwrites it, and no write reaches the next row's filter byte.
    const uint8_t* in = bytes + row * (rowBytes + 1) + 1;
    // The rows before this one are already unfiltered, so a refusal leaves the buffer partly
    // packed.
    if (filter > 4) return TImageRefusal::irDamaged;
    for (size_t k = 0; k < rowBytes; ++k) {
      // a is the unfiltered byte one pixel to the left, b the one above and c the one above-left;
      // each is 0 on the first row or within the first pixel.
      const int a = k >= bpp ? out[k - bpp] : 0;
      const int b = previous != nullptr ? previous[k] : 0;
      const int c = previous != nullptr && k >= bpp ? previous[k - bpp] : 0;
      int value = in[k];
      switch (filter) {
        case 1:
          value += a;
          break;
        case 2:
          value += b;
          break;
        case 3:
          // The average is taken on the unwrapped values and floored: a=255 and b=1 give 128.
          value += (a + b) / 2;
          break;
        case 4:
          value += Paeth(a, b, c);
          break;
        default:
          break;
      }
      // The sum wraps modulo 256, as the filters require.
      out[k] = static_cast<uint8_t>(value);
    }
    previous = out;
  }
  // Packing leaves Height spare bytes at the end, which are cut off here.
  Filtered.resize(rowBytes * height);
  return TImageRefusal::irNone;
}

}  // namespace zenta
