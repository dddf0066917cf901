// The document's pictures: made in its arena, named "ZentaPDFIm" and a random tag, and kept in one
// list for the document's life.
#include <algorithm>

#include "engine/content/images/TPDFImage.h"
#include "engine/document/TPDFDocument.h"

namespace zenta {

TPDFImage* TPDFDocument::NewImageFromStream(TStream& InStream, int32_t Options, int32_t Compress) {
  auto image = std::make_unique<TPDFImage>(FStructure, NewResourceName(kImageResourcePrefix));
  image->FCompress = Compress;
  if (!image->NewImageFromStream(InStream, Options)) return nullptr;
  FImages.push_back(std::move(image));
  return FImages.back().get();
}

TPDFImage* TPDFDocument::NewImageFromMetafile(TStream&, int32_t, int32_t) { return nullptr; }

TPDFImage* TPDFDocument::Image(int Index) const {
  return Index >= 0 && Index < ImageCount() ? FImages[static_cast<size_t>(Index)].get() : nullptr;
}

bool TPDFDocument::IsImage(const TPDFImage* AImage) const {
  return std::any_of(FImages.begin(), FImages.end(),
                     [&](const auto& image) { return image.get() == AImage; });
}

std::unique_ptr<TPDFImage> TPDFDocument::ReleaseImage(const TPDFImage* AImage) {
  const auto it =
      std::find_if(FImages.begin(), FImages.end(), [&](const auto& image) { return image.get() == AImage; });
  if (it == FImages.end()) return nullptr;
  std::unique_ptr<TPDFImage> released = std::move(*it);
  FImages.erase(it);
  return released;
}

}  // namespace zenta
