// The document's pictures: made in its arena, named "ZentaPDFIm" and a random tag, and kept in one
// list for the document's life; and its image lists, kept the same way.
#include <algorithm>

#include "engine/content/images/TPDFImage.h"
#include "engine/document/TPDFDocument.h"

namespace zenta {

// Compress is stored as given, not reduced to a flag as for fonts. On failure the image is
// destroyed, Refusal (when given) receives its refusal text, and nullptr is returned.
TPDFImage* TPDFDocument::NewImageFromStream(TStream& InStream, int32_t Options, int32_t Compress,
                                            std::string* Refusal) {
  auto image = std::make_unique<TPDFImage>(FStructure, NewResourceName(kImageResourcePrefix));
  image->FCompress = Compress;
  // Each no-embed font name is passed to the image wrapped in its own VRXNoEmbedFont tags.
  for (const std::string& font : FNoEmbedFontList)
    image->FNoEmbedFontList += "<VRXNoEmbedFont>" + font + "</VRXNoEmbedFont>";
  if (!image->NewImageFromStream(InStream, Options)) {
    if (Refusal != nullptr) *Refusal = image->RefusalText();
    return nullptr;
  }
  FImages.push_back(std::move(image));
  return FImages.back().get();
}

TPDFImage* TPDFDocument::NewImageFromMetafile(TStream&, int32_t, int32_t) { return nullptr; }

// Any index outside 0 to count minus 1 gives nullptr.
TPDFImage* TPDFDocument::Image(int Index) const {
  return Index >= 0 && Index < ImageCount() ? FImages[static_cast<size_t>(Index)].get() : nullptr;
}

bool TPDFDocument::IsImage(const TPDFImage* AImage) const {
  return std::any_of(FImages.begin(), FImages.end(),
                     [&](const auto& image) { return image.get() == AImage; });
}

// Hands ownership back to the caller and removes the image from the list, so later images move
// down one index. Returns nullptr when the image is not in the list.
std::unique_ptr<TPDFImage> TPDFDocument::ReleaseImage(const TPDFImage* AImage) {
  const auto it =
      std::find_if(FImages.begin(), FImages.end(), [&](const auto& image) { return image.get() == AImage; });
  if (it == FImages.end()) return nullptr;
  std::unique_ptr<TPDFImage> released = std::move(*it);
  FImages.erase(it);
  return released;
}

// The list stays owned by the document; the pointer is valid until it is released or
// ClearRegistries runs.
TPDFImageList* TPDFDocument::NewImageList() {
  return FImageLists.emplace_back(std::make_unique<TPDFImageList>()).get();
}

bool TPDFDocument::IsImageList(const TPDFImageList* ImageList) const {
  return ImageList != nullptr && std::any_of(FImageLists.begin(), FImageLists.end(),
                                             [&](const auto& list) { return list.get() == ImageList; });
}

// Like ReleaseImage: the caller takes ownership, and an unknown or null list gives nullptr.
std::unique_ptr<TPDFImageList> TPDFDocument::ReleaseImageList(const TPDFImageList* ImageList) {
  const auto it = std::find_if(FImageLists.begin(), FImageLists.end(),
                               [&](const auto& list) { return list.get() == ImageList; });
  if (it == FImageLists.end()) return nullptr;
  std::unique_ptr<TPDFImageList> released = std::move(*it);
  FImageLists.erase(it);
  return released;
}

}  // namespace zenta
