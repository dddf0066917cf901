#pragma once
// Which kind of picture a byte string holds, from its first bytes.
#include <string_view>

namespace zenta {

enum class TPDFImageType { itUnknown, itJPEG, itBMP, itTIFF, itPNG, itWMF, itEMF, itGIF };

// Tries, in this order: placeable metafile, enhanced metafile, bitmap ("BM" with both reserved
// words 0), JPEG (FF D8), TIFF ("MM" or "II"), PNG, GIF; a short string simply fails a test.
TPDFImageType DetectImageType(std::string_view Data);

}  // namespace zenta
