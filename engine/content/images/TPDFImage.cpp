#include "engine/content/images/TPDFImage.h"

#include "engine/content/images/BMPHeaderReader.h"
#include "engine/content/images/JPEGHeaderReader.h"
#include "engine/content/images/PNGHeaderReader.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

bool TPDFImage::NewImageFromStream(TStream& InStream, int32_t Options) {
  InStream.SetPosition(0);
  const std::string data = InStream.ReadRemaining();
  return NewImageFromString(data, Options);
}

bool TPDFImage::NewImageFromString(std::string_view Data, int32_t Options) {
  FRefusal = TImageRefusal::irNone;
  if (FStructure == nullptr || !FStructure->OnNewIndObj) return Refuse(TImageRefusal::irNoDocument);
  switch (DetectImageType(Data)) {
    case TPDFImageType::itJPEG: {
      const TJPEGHeaderInfo info = ReadJPEGInfo(Data);
      if (info.Refusal != TImageRefusal::irNone) return Refuse(info.Refusal);
      return BuildJPEGImage(Data, info);
    }
    case TPDFImageType::itPNG: {
      const TPNGHeaderInfo info = ReadPNGInfo(Data);
      if (info.Refusal != TImageRefusal::irNone) return Refuse(info.Refusal);
      return BuildPNGImage(Data, info);
    }
    case TPDFImageType::itBMP: {
      const TBMPHeaderInfo info = ReadBMPInfo(Data);
      if (info.Refusal != TImageRefusal::irNone) return Refuse(info.Refusal);
      return BuildBitmapImage(Data, info);
    }
    case TPDFImageType::itTIFF:
      return BuildTIFFImage(Data, Options);
    case TPDFImageType::itUnknown:
      return Refuse(TImageRefusal::irNotAPicture);
    default:
      // GIF and metafiles need decoders the engine does not have.
      return Refuse(TImageRefusal::irUnsupportedFormat);
  }
}

bool TPDFImage::Refuse(TImageRefusal Reason) {
  FRefusal = Reason;
  return false;
}

void TPDFImage::KeepData(std::string_view Data) {
  if (FNeedData) FImageData.assign(Data);
}

TPDFIndRef* TPDFImage::Register(TPDFObject* Obj) {
  int32_t objNum = 0;
  int32_t genNum = 0;
  FStructure->FireNewIndObj(this, Obj, objNum, genNum);
  return FStructure->NewIndirectRef(objNum, genNum);
}

TPDFStream* TPDFImage::NewStreamObject(std::string Data, TPDFDictionary* Dict) {
  Dict->Add("Length", FStructure->NewNumeric(static_cast<double>(Data.size())));
  return FStructure->NewStreamWithDict(std::move(Data), Dict);
}

void TPDFImage::Finish(TPDFStream* XObject) {
  FImageDictionary = XObject->Dictionary();
  FIndRef = Register(XObject);
}

void TPDFImage::SetOCG(const TPDFIndRef& IndRef) {
  if (FStructure == nullptr || FImageDictionary == nullptr) return;
  FImageDictionary->Add("OC", FStructure->NewIndirectRef(IndRef.ObjNum, IndRef.GenNum));
}

void TPDFImage::Populate(int32_t ObjNum, int32_t GenNum, int32_t ImWidth, int32_t ImHeight) {
  if (FStructure == nullptr) return;
  FIndRef = FStructure->NewIndirectRef(ObjNum, GenNum);
  FWidth = ImWidth;
  FHeight = ImHeight;
  const auto* stream = PDFCast<TPDFStream>(FIndRef->Obj());
  FImageDictionary = stream != nullptr && stream->Dictionary() != nullptr ? stream->Dictionary()
                                                                          : FStructure->NewDictionary();
}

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
