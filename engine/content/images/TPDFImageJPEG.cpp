// JPEG pictures: the DCT data goes into the PDF unchanged, byte for byte; a picture that the
// camera's Exif block says is turned is drawn upright through a small form.
#include <array>

#include "engine/content/images/JPEGHeaderReader.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// For each Exif orientation (index 1 to 8), the matrix that draws the stored picture upright in
// the unit square: orientation 6, say, keeps the picture's first row on the right.
constexpr std::array<std::string_view, 9> kOrientationMatrix = {
    "",
    "1 0 0 1 0 0",
    "-1 0 0 1 1 0",
    "-1 0 0 -1 1 1",
    "1 0 0 -1 0 1",
    "0 -1 -1 0 1 1",
    "0 -1 1 0 0 1",
    "0 1 1 0 0 0",
    "0 1 -1 0 1 0",
};

bool SwapsSides(int32_t Orientation) { return Orientation >= 5; }

}  // namespace

bool TPDFImage::BuildJPEGImage(std::string_view Data, const TJPEGHeaderInfo& Info) {
  KeepData(Data);
  FImageType = TPDFImageType::itJPEG;
  FDPIUnits = Info.Units + 1;
  FHDPI = Info.XDensity;
  FVDPI = Info.YDensity;
  const bool cmyk = Info.Components == 4;
  FColorSpace = Info.Components == 1 ? "DeviceGray" : cmyk ? "DeviceCMYK" : "DeviceRGB";

  TPDFStructure& arena = *FStructure;
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Type", arena.NewCommonName("XObject"));
  dict->Add("Subtype", arena.NewCommonName("Image"));
  dict->Add("Width", arena.NewNumeric(Info.Width));
  dict->Add("Height", arena.NewNumeric(Info.Height));
  dict->Add("ColorSpace", arena.NewCommonName(FColorSpace));
  // Adobe's writers store CMYK samples inverted and say so with their APP14 segment; others do not.
  if (cmyk && Info.AdobeAPP14) dict->Add("Decode", arena.NewIntArray({1, 0, 1, 0, 1, 0, 1, 0}));
  dict->Add("BitsPerComponent", arena.NewNumeric(8));
  dict->Add("Filter", arena.NewCommonName("DCTDecode"));
  TPDFStream* image = NewStreamObject(std::string(Data), dict);

  const int32_t orientation = Info.Orientation;
  FWidth = SwapsSides(orientation) ? Info.Height : Info.Width;
  FHeight = SwapsSides(orientation) ? Info.Width : Info.Height;
  if (orientation < 2 || orientation > 8) {
    Finish(image);
  } else {
    Finish(OrientedForm(Register(image), orientation));
  }
  return true;
}

TPDFStream* TPDFImage::OrientedForm(TPDFIndRef* Image, int32_t Orientation) {
  TPDFStructure& arena = *FStructure;
  TPDFDictionary* xobjects = arena.NewDictionary();
  xobjects->Add("Im0", Image);
  TPDFDictionary* resources = arena.NewDictionary();
  resources->Add("XObject", xobjects);
  TPDFDictionary* dict = arena.NewDictionary();
  dict->Add("Type", arena.NewCommonName("XObject"));
  dict->Add("Subtype", arena.NewCommonName("Form"));
  dict->Add("BBox", arena.NewIntArray({0, 0, 1, 1}));
  dict->Add("Resources", resources);
  std::string content = "q\n";
  content += kOrientationMatrix[static_cast<size_t>(Orientation)];
  content += " cm\n/Im0 Do\nQ\n";
  return NewStreamObject(std::move(content), dict);
}

}  // namespace zenta
