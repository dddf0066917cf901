// The mask kind the painter asks an image for.
#include <gtest/gtest.h>

#include "engine/content/images/TPDFImage.h"
#include "engine/syntax/PDFObjects.h"

namespace {

using zenta::TPDFImage;

// Stencil is expected only where ImageMask is true and depth, SMask and colour space are absent,
// or as in the second case. ImageMask with 8 bits, an SMask or /DeviceGray gives mtUnknown. An
// 8-bit DeviceGray image without ImageMask is a soft mask; an RGB one is not.
TEST(TPDFImage, MaskKindFromTheImageDictionary) {
  zenta::TPDFStructure arena;
  struct Case {
    const char* dict;
    zenta::TPDFMaskType kind;
  } cases[] = {{"<< /ImageMask true >>", zenta::TPDFMaskType::mtStencilMask},
               {"<< /ImageMask true /BitsPerComponent 1 /ColorSpace [/Indexed] >>",
                zenta::TPDFMaskType::mtStencilMask},
               {"<< /ImageMask true /BitsPerComponent 8 >>", zenta::TPDFMaskType::mtUnknown},
               {"<< /ImageMask true /SMask 5 0 R >>", zenta::TPDFMaskType::mtUnknown},
               {"<< /ImageMask true /ColorSpace /DeviceGray >>", zenta::TPDFMaskType::mtUnknown},
               {"<< /ColorSpace /DeviceGray /BitsPerComponent 8 >>", zenta::TPDFMaskType::mtSoftMask},
               {"<< /ColorSpace /DeviceRGB >>", zenta::TPDFMaskType::mtUnknown}};
  for (const Case& c : cases) {
    TPDFImage image("I");
    image.FImageDictionary = zenta::PDFCast<zenta::TPDFDictionary>(arena.Decode(c.dict));
    EXPECT_EQ(image.GetMaskType(), c.kind) << c.dict;
  }
  // An image whose dictionary was never set gives mtUnknown.
  EXPECT_EQ(TPDFImage("none").GetMaskType(), zenta::TPDFMaskType::mtUnknown);
}

}  // namespace
