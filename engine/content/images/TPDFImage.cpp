#include "engine/content/images/TPDFImage.h"

#include "engine/syntax/PDFObjects.h"

namespace zenta {

TPDFMaskType TPDFImage::GetMaskType() const {
  if (FImageDictionary == nullptr) return TPDFMaskType::mtUnknown;
  const TPDFDictionary& Dict = *FImageDictionary;
  if (Dict.FindIndexByKeyName("Mask") >= 0 || Dict.FindIndexByKeyName("SMask") >= 0) {
    return TPDFMaskType::mtUnknown;
  }
  const auto* ImageMask = PDFCast<TPDFBoolean>(Dict.FindValueByKeyName("ImageMask", true));
  const TPDFObject* ColorSpace = Dict.FindValueByKeyName("ColorSpace", true);
  const auto* ColorSpaceName = PDFCast<TPDFName>(ColorSpace);
  if (ImageMask != nullptr && ImageMask->AsBoolean()) {
    const TPDFObject* Bits = Dict.FindValueByKeyName("BitsPerComponent", true);
    const auto* BitsNumber = PDFCast<TPDFNumeric>(Bits);
    if (Bits != nullptr && (BitsNumber == nullptr || BitsNumber->AsDouble() != 1))
      return TPDFMaskType::mtUnknown;
    const TPDFObject* Decode = Dict.FindValueByKeyName("Decode", true);
    if (Decode != nullptr) {
      const std::string Text = Decode->Output();
      if (Text != "[ 0 1 ]" && Text != "[ 1 0 ]") return TPDFMaskType::mtUnknown;
    }
    return ColorSpaceName == nullptr ? TPDFMaskType::mtStencilMask : TPDFMaskType::mtUnknown;
  }
  if (ColorSpaceName != nullptr && ColorSpaceName->Name() == "DeviceGray") return TPDFMaskType::mtSoftMask;
  return TPDFMaskType::mtUnknown;
}

}  // namespace zenta
