/*
 * Answers one integer property of a listed image by index; unknown properties and indices outside
 * 0..Count()-1 give 0.
 */
#include "engine/base/TPDFImageList.h"

#include <cstddef>

namespace zenta {

int32_t TPDFImageList::IntProperty(int Index, int PropertyID) const {
  if (Index < 0 || Index >= Count()) return 0;
  const TItem& item = FItems[static_cast<size_t>(Index)];
  switch (PropertyID) {
    case kImageType:
      // Only the low seven bits of the stored type are reported.
      return item.ImageType & 0x7F;
    case kPixelWidth:
      return item.Width;
    case kPixelHeight:
      return item.Height;
    default:
      return 0;
  }
}

}  // namespace zenta
