#pragma once
// The header of PNG data: size, depth, colour type, interlace and resolution, checked before any
// pixel buffer is made. The data is untrusted: every read stops at its end.
#include <cstdint>
#include <string_view>

#include "engine/content/images/ImageRefusal.h"

namespace zenta {

struct TPNGHeaderInfo {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t BitDepth = 0;
  int32_t ColorType = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey and alpha, 6 RGBA
  bool Interlaced = false;
  int32_t PaletteEntries = 0;    // PLTE entries before the image data
  bool HasTransparency = false;  // a tRNS chunk before the image data
  // pHYs: pixels per metre turned into dots per inch (0: not given, or given as an aspect only).
  int32_t XDPI = 0;
  int32_t YDPI = 0;
  // irNone when the image can be built: Adam7 interlacing and sizes beyond kMaxImagePixels are
  // refused.
  TImageRefusal Refusal = TImageRefusal::irNone;
};

TPNGHeaderInfo ReadPNGInfo(std::string_view Data);

}  // namespace zenta
