#pragma once
// The header scan of JPEG data: frame size and kind, resolution (JFIF, or Exif where JFIF gives
// no units), Exif orientation and the Adobe segment, and whether the PDF DCT filter can take the
// picture at all. The data is untrusted: every read stops at its end.
#include <cstdint>
#include <string_view>

#include "engine/content/images/ImageRefusal.h"

namespace zenta {

struct TJPEGHeaderInfo {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Components = 3;
  int32_t BitsPerComponent = 0;  // the frame's sample precision
  bool Progressive = false;      // SOF2
  bool AdobeAPP14 = false;       // an Adobe segment: CMYK samples are stored inverted
  // Resolution: the JFIF densities and units (-1: no JFIF units seen); where JFIF gave units 0
  // and the Exif block a resolution in inches or centimetres, that resolution in dots per inch
  // with Units 1.
  int32_t XDensity = 0;
  int32_t YDensity = 0;
  int32_t Units = -1;
  bool HasExif = false;
  int32_t ExifXDensity = 0;  // the Exif block's resolution (0: none), per inch unless its unit is 1
  int32_t ExifYDensity = 0;
  int32_t Orientation = 1;  // Exif orientation, 1 to 8
  // irNone when the frame can be drawn; then Width, Height and Components are those of the frame.
  TImageRefusal Refusal = TImageRefusal::irNone;
};

TJPEGHeaderInfo ReadJPEGInfo(std::string_view Data);

}  // namespace zenta
