/*
 * Builds an image resource from picture bytes. The detected type picks a header reader, and its
 * refusal becomes a stored reason, with a phrase naming the kind when the picture is a variant the
 * engine does not build. Otherwise the matching builder makes the objects, numbering each through
 * the arena's new-object event. Refuse records the reason and returns false, and RefusalText turns
 * it into the tail of a sentence. Populate and GetMaskType work on an image already in a loaded
 * document.
 */
#include "engine/content/images/TPDFImage.h"

#include <string>
#include <utility>

#include "engine/content/images/BMPHeaderReader.h"
#include "engine/content/images/JPEGHeaderReader.h"
#include "engine/content/images/PNGHeaderReader.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// What a JPEG whose frame PDF readers cannot decode is.
std::string JPEGFrameKind(const TJPEGHeaderInfo& Info) {
  // The first failing check names the kind, so a 12-bit frame of 2 components is named by its
  // depth alone.
  if (Info.BitsPerComponent == 0) return "a lossless, hierarchical or arithmetic-coded JPEG";
  if (Info.BitsPerComponent != 8) return "a " + std::to_string(Info.BitsPerComponent) + "-bit JPEG";
  if (Info.Components != 1 && Info.Components != 3 && Info.Components != 4)
    return "a JPEG of " + std::to_string(Info.Components) + " colour components";
  // Reached when the frame has 8 bits and 1, 3 or 4 components yet was refused.
  return "a JPEG whose height comes after its first scan";
}

// What a BMP the engine does not build is.
std::string BitmapKind(const TBMPHeaderInfo& Info) {
  const int32_t bits = Info.BitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
    return "a " + std::to_string(bits) + "-bit BMP";
  // Depths 1, 4, 8, 24 and 32 reach here only for a compression the engine does not build;
  // compression values 1 and 2 are named run-length.
  return Info.Compression == 1 || Info.Compression == 2 ? "a run-length compressed BMP" : "a compressed BMP";
}

}  // namespace

bool TPDFImage::NewImageFromStream(TStream& InStream, int32_t Options) {
  // Reading always starts at the stream's start, whatever its current position.
  InStream.SetPosition(0);
  const std::string data = InStream.ReadRemaining();
  return NewImageFromString(data, Options);
}

bool TPDFImage::NewImageFromString(std::string_view Data, int32_t Options) {
  // The reason is reset first, so a success leaves Refusal() at irNone.
  FRefusal = TImageRefusal::irNone;
  // Without the arena or its new-object event no object could be numbered, so the data is not even
  // examined.
  if (FStructure == nullptr || !FStructure->OnNewIndObj) return Refuse(TImageRefusal::irNoDocument);
  switch (DetectImageType(Data)) {
    case TPDFImageType::itJPEG: {
      const TJPEGHeaderInfo info = ReadJPEGInfo(Data);
      // Only unsupported frames get a named kind; other JPEG refusals keep the reader's plain
      // reason.
      if (info.Refusal == TImageRefusal::irUnsupportedFrame) return Refuse(info.Refusal, JPEGFrameKind(info));
      if (info.Refusal != TImageRefusal::irNone) return Refuse(info.Refusal);
      return BuildJPEGImage(Data, info);
    }
    case TPDFImageType::itPNG: {
      const TPNGHeaderInfo info = ReadPNGInfo(Data);
      // Only an interlaced PNG is named; other unsupported PNG variants keep the plain reason.
      if (info.Refusal == TImageRefusal::irUnsupportedFormat && info.Interlaced)
        return Refuse(info.Refusal, "an interlaced PNG");
      if (info.Refusal != TImageRefusal::irNone) return Refuse(info.Refusal);
      return BuildPNGImage(Data, info);
    }
    case TPDFImageType::itBMP: {
      const TBMPHeaderInfo info = ReadBMPInfo(Data);
      if (info.Refusal == TImageRefusal::irUnsupportedFormat) return Refuse(info.Refusal, BitmapKind(info));
      if (info.Refusal != TImageRefusal::irNone) return Refuse(info.Refusal);
      return BuildBitmapImage(Data, info);
    }
    case TPDFImageType::itTIFF:
      // TIFF data is not screened here: its builder reads the page Options asks for and refuses on
      // its own.
      return BuildTIFFImage(Data, Options);
    case TPDFImageType::itUnknown:
      return Refuse(TImageRefusal::irNotAPicture);
    case TPDFImageType::itGIF:
      // GIF and metafiles need decoders the engine does not have.
      return Refuse(TImageRefusal::irUnsupportedFormat, "a GIF picture");
    default:
      return Refuse(TImageRefusal::irUnsupportedFormat, "a metafile");
  }
}

bool TPDFImage::Refuse(TImageRefusal Reason, std::string What) {
  FRefusal = Reason;
  FRefusalWhat = std::move(What);
  return false;
}

std::string TPDFImage::RefusalText() const {
  // A named kind takes precedence over the reason.
  if (!FRefusalWhat.empty()) return "is " + FRefusalWhat + ", which the engine does not take";
  switch (FRefusal) {
    case TImageRefusal::irNone:
      return {};
    case TImageRefusal::irNotAPicture:
      return "is not a JPEG, PNG, BMP or TIFF picture";
    case TImageRefusal::irTruncated:
      return "is cut short";
    case TImageRefusal::irTooLarge:
      return "has more pixels than the engine takes";
    case TImageRefusal::irDamaged:
      return "is damaged";
    default:
      // Other reasons fall back to the text of ImageRefusalText, in brackets.
      return "is a kind of picture the engine does not take (" + std::string(ImageRefusalText(FRefusal)) +
             ")";
  }
}

void TPDFImage::KeepData(std::string_view Data) {
  if (FNeedData) FImageData.assign(Data);
}

TPDFIndRef* TPDFImage::Register(TPDFObject* Obj) {
  int32_t objNum = 0;
  int32_t genNum = 0;
  // The event fills in the number and generation, and the reference is made from what it gave.
  FStructure->FireNewIndObj(this, Obj, objNum, genNum);
  return FStructure->NewIndirectRef(objNum, genNum);
}

TPDFStream* TPDFImage::NewStreamObject(std::string Data, TPDFDictionary* Dict) {
  // The length is taken before Data is moved into the stream.
  Dict->Add("Length", FStructure->NewNumeric(static_cast<double>(Data.size())));
  return FStructure->NewStreamWithDict(std::move(Data), Dict);
}

void TPDFImage::Finish(TPDFStream* XObject) {
  // The dictionary is taken before registering, so SetOCG and GetMaskType can reach it.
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
    // A BitsPerComponent that is present but not the number 1 rules out a stencil mask.
    if (Bits != nullptr && (BitsNumber == nullptr || BitsNumber->AsDouble() != 1))
      return TPDFMaskType::mtUnknown;
    const TPDFObject* Decode = Dict.FindValueByKeyName("Decode", true);
    if (Decode != nullptr) {
      const std::string Text = Decode->Output();
      // The Decode array is compared by its written text, so only these exact spellings pass.
      if (Text != "[ 0 1 ]" && Text != "[ 1 0 ]") return TPDFMaskType::mtUnknown;
    }
    return ColorSpaceName == nullptr ? TPDFMaskType::mtStencilMask : TPDFMaskType::mtUnknown;
  }
  // Reached only when /ImageMask is absent or false and the image has neither /Mask nor /SMask.
  if (ColorSpaceName != nullptr && ColorSpaceName->Name() == "DeviceGray") return TPDFMaskType::mtSoftMask;
  return TPDFMaskType::mtUnknown;
}

}  // namespace zenta
