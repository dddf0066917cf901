#pragma once
// One image resource of a document, as far as drawing needs it: the name pages refer to it by,
// its kind and its image dictionary (which tells whether it is a stencil mask).
#include <string>

#include "engine/content/images/ImageTypeDetection.h"

namespace zenta {

class TPDFDictionary;

enum class TPDFMaskType { mtUnknown, mtStencilMask, mtSoftMask };

class TPDFImage {
 public:
  explicit TPDFImage(std::string AName) : FName(std::move(AName)) {}

  // Stencil mask: /ImageMask true, no /Mask or /SMask, one bit or none given, a plain /Decode,
  // no colour-space name. Soft mask: a grey image that is no mask itself and has none.
  TPDFMaskType GetMaskType() const;

  std::string FName;
  TPDFImageType FImageType = TPDFImageType::itUnknown;
  TPDFDictionary* FImageDictionary = nullptr;  // owned by the document's arena
};

}  // namespace zenta
