#pragma once
// The header of a Windows bitmap: size, depth, row order and resolution, with the pixel data
// checked against the data present before any pixel buffer is made. The data is untrusted.
#include <cstdint>
#include <string_view>

#include "engine/content/images/ImageRefusal.h"

namespace zenta {

struct TBMPHeaderInfo {
  int32_t Width = 0;
  int32_t Height = 0;  // always positive; TopDown tells the row order
  bool TopDown = false;
  int32_t BitCount = 0;      // 1, 4, 8, 24 or 32 when accepted
  uint32_t Compression = 0;  // 0: uncompressed
  uint32_t PixelOffset = 0;  // where the rows start
  uint64_t RowBytes = 0;     // one row, padded to 4 bytes
  uint32_t PaletteEntries = 0;
  int32_t XDPI = 0;  // pixels per metre turned into dots per inch
  int32_t YDPI = 0;
  // irNone when the uncompressed rows are all present and the size is within kMaxImagePixels.
  TImageRefusal Refusal = TImageRefusal::irNone;
};

TBMPHeaderInfo ReadBMPInfo(std::string_view Data);

}  // namespace zenta
