#pragma once
// The pictures an operation that draws pages takes from them: each one's kind and size in pixels.
// The document and the direct-access view keep such lists for those operations; this engine draws
// no pages, so only their callers fill them.
#include <cstdint>
#include <vector>

namespace zenta {

class TPDFImageList {
 public:
  struct TItem {
    int32_t ImageType = 0;
    int32_t Width = 0;  // pixels
    int32_t Height = 0;
  };
  // The properties IntProperty answers.
  static constexpr int kImageType = 400;
  static constexpr int kPixelWidth = 401;
  static constexpr int kPixelHeight = 402;

  void Add(const TItem& Item) { FItems.push_back(Item); }
  int Count() const { return static_cast<int>(FItems.size()); }
  // Of item Index (from 0): the kind (its low 7 bits), the width or the height; 0 for another
  // property or an index outside the list.
  int32_t IntProperty(int Index, int PropertyID) const;

 private:
  std::vector<TItem> FItems;
};

}  // namespace zenta
