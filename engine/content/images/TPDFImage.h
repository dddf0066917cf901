#pragma once
// One image resource of a document: the bytes of a picture turned into an image XObject (or a
// form XObject that draws one) inside the document's arena, with the name pages refer to it by,
// its pixel size and its resolution. The picture's bytes are untrusted: a picture the engine
// cannot take is refused with a reason, never with an exception, and leaves no object behind.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/images/ImageRefusal.h"
#include "engine/content/images/ImageTypeDetection.h"

namespace zenta {

class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFStream;
class TPDFStructure;
class TStream;
struct TJPEGHeaderInfo;
struct TPNGHeaderInfo;
struct TBMPHeaderInfo;
struct TTIFFPage;
struct TTIFFPiece;

enum class TPDFMaskType { mtUnknown, mtStencilMask, mtSoftMask };

class TPDFImage {
 public:
  // An image that only names a resource (it can draw, but not be built).
  explicit TPDFImage(std::string AName) : FName(std::move(AName)) {}
  // An image whose objects are made in AStructure. Each new indirect object is numbered through
  // the arena's OnNewIndObj event, the document's registry of new objects.
  TPDFImage(TPDFStructure& AStructure, std::string AName)
      : FStructure(&AStructure), FName(std::move(AName)) {}
  virtual ~TPDFImage() = default;
  TPDFImage(const TPDFImage&) = delete;
  TPDFImage& operator=(const TPDFImage&) = delete;

  // Reads the picture from the stream's start (once) and builds its XObject. False, with Refusal()
  // telling why and no object made, for bytes the engine cannot take, or without an arena and its
  // new-object event. Options: for TIFF data the page wanted (1-based; 0 is page 1); a negative
  // value asks for rasterising, which is not built.
  bool NewImageFromStream(TStream& InStream, int32_t Options);
  bool NewImageFromString(std::string_view Data, int32_t Options);
  TImageRefusal Refusal() const { return FRefusal; }
  // Why the picture was refused, as the rest of a sentence about it: "is an interlaced PNG, which
  // the engine does not take", "is not a JPEG, PNG, BMP or TIFF picture"; empty when it was not.
  std::string RefusalText() const;

  // Stencil mask: /ImageMask true, no /Mask or /SMask, one bit or none given, a plain /Decode,
  // no colour-space name. Soft mask: a grey image that is no mask itself and has none.
  TPDFMaskType GetMaskType() const;

  void SetName(std::string NewName) { FName = std::move(NewName); }
  // Puts the image under an optional content group: /OC with a reference to it.
  void SetOCG(const TPDFIndRef& IndRef);
  // Wraps an image already in a loaded file: its reference, its size, and the referenced
  // stream's dictionary (a new empty one when the reference names no stream).
  void Populate(int32_t ObjNum, int32_t GenNum, int32_t ImWidth, int32_t ImHeight);

  TPDFStructure* FStructure = nullptr;  // the owning document's arena; it owns every object here
  std::string FImageData;               // the picture's bytes, kept only when FNeedData is set
  std::string FName;
  TPDFIndRef* FIndRef = nullptr;
  int32_t FWidth = 0;  // pixels, as the picture is seen upright
  int32_t FHeight = 0;
  TPDFDictionary* FImageDictionary = nullptr;  // of the XObject FIndRef names
  TPDFImageType FImageType = TPDFImageType::itUnknown;
  int32_t FCompress = 0;  // 1: pixel data the engine writes itself is Flate-compressed
  bool FNeedData = false;
  int32_t FHDPI = 0;
  int32_t FVDPI = 0;
  int32_t FDPIUnits = 0;        // 0 none given, 1 aspect ratio only, 2 dots per inch, 3 dots per centimetre
  bool FContains16Bit = false;  // 16-bit components, which need PDF 1.5
  std::string FColorSpace;      // of a JPEG image
  // The document's no-embed font names, each as "<VRXNoEmbedFont>name</VRXNoEmbedFont>": fonts a
  // picture drawn from a metafile would not embed (none of the kinds read here draws text).
  std::string FNoEmbedFontList;

 private:
  // Refused for Reason; What names the kind of picture a variant the engine does not build is
  // ("an interlaced PNG").
  bool Refuse(TImageRefusal Reason, std::string What = {});
  void KeepData(std::string_view Data);
  // Numbers Obj through the arena's new-object event and returns a new reference to it.
  TPDFIndRef* Register(TPDFObject* Obj);
  // A stream of Data with the dictionary Dict, /Length added last.
  TPDFStream* NewStreamObject(std::string Data, TPDFDictionary* Dict);
  // Makes the XObject of Dict and Data the image: its reference and dictionary.
  void Finish(TPDFStream* XObject);

  bool BuildJPEGImage(std::string_view Data, const TJPEGHeaderInfo& Info);
  // A form (/BBox [0 0 1 1]) that draws Image turned by an Exif orientation of 2 to 8.
  TPDFStream* OrientedForm(TPDFIndRef* Image, int32_t Orientation);

  bool BuildPNGImage(std::string_view Data, const TPNGHeaderInfo& Info);
  bool BuildBitmapImage(std::string_view Data, const TBMPHeaderInfo& Info);
  // TIFF page Options (1-based, 0 for 1) as its strips are stored.
  bool BuildTIFFImage(std::string_view Data, int32_t Options);
  TPDFStream* StoredStripImage(const TTIFFPage& Page, TTIFFPiece& Piece);
  TPDFStream* JPEGStripImage(std::string Strip);
  // A form of the page's size in pixels that draws each piece at its place, scaled to 1 x 1.
  TPDFStream* PiecesForm(const TTIFFPage& Page, const std::vector<TTIFFPiece>& Pieces,
                         const std::vector<TPDFIndRef*>& Images);

  TImageRefusal FRefusal = TImageRefusal::irNone;
  std::string FRefusalWhat;
};

}  // namespace zenta
