// Fuzz target for the readers of picture bytes: detection, the JPEG header scan with its Exif
// block, the TIFF reader (every page, and one wanted page), the PNG and bitmap headers, and the
// image object built from the bytes. The whole input goes to each; what they answer must agree
// with the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/content/images/BMPHeaderReader.h"
#include "engine/content/images/ImageTypeDetection.h"
#include "engine/content/images/JPEGHeaderReader.h"
#include "engine/content/images/PNGHeaderReader.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/content/images/TPDFTIFF.h"
#include "engine/syntax/PDFObjects.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckPixels(int64_t width, int64_t height) { Check(width * height <= int64_t{zenta::kMaxImagePixels}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zenta::DetectImageType(bytes);

  const zenta::TJPEGHeaderInfo jpeg = zenta::ReadJPEGInfo(bytes);
  if (jpeg.Refusal == zenta::TImageRefusal::irNone) {
    CheckPixels(jpeg.Width, jpeg.Height);
    Check(jpeg.Components == 1 || jpeg.Components == 3 || jpeg.Components == 4);
    Check(jpeg.Orientation >= 1 && jpeg.Orientation <= 8);
  }

  zenta::TPDFTIFF tiff;
  tiff.LoadFromString(bytes, -1);
  uint64_t stripBytes = 0;
  zenta::TTIFFPage page;
  for (int32_t k = 1; tiff.GetPage(k, page); ++k) {
    for (const auto& strip : page.Strips) stripBytes += strip.size();
  }
  Check(stripBytes <= 16 * uint64_t{size} + (1u << 20));
  tiff.LoadFromString(bytes, size > 0 ? data[size - 1] : 0);
  Check(tiff.PageCount() <= 1);

  const zenta::TPNGHeaderInfo png = zenta::ReadPNGInfo(bytes);
  if (png.Refusal == zenta::TImageRefusal::irNone) CheckPixels(png.Width, png.Height);
  const zenta::TBMPHeaderInfo bmp = zenta::ReadBMPInfo(bytes);
  if (bmp.Refusal == zenta::TImageRefusal::irNone) {
    CheckPixels(bmp.Width, bmp.Height);
    Check(bmp.RowBytes * static_cast<uint64_t>(bmp.Height) + bmp.PixelOffset <= size);
  }

  // An image is made whole or not at all: a refusal leaves the arena empty.
  zenta::TPDFStructure arena;
  int32_t registered = 0;
  arena.OnNewIndObj = [&](void*, int32_t& objNum, int32_t& genNum, zenta::TPDFObject*) {
    objNum = ++registered;
    genNum = 0;
  };
  zenta::TPDFImage image(arena, "Im1");
  if (image.NewImageFromString(bytes, size > 0 ? data[0] % 3 : 0)) {
    Check(image.FIndRef != nullptr && image.FImageDictionary != nullptr);
    CheckPixels(image.FWidth, image.FHeight);
  } else {
    Check(arena.ObjectCount() == 0 && registered == 0);
    Check(!zenta::ImageRefusalText(image.Refusal()).empty());
  }
  return 0;
}
