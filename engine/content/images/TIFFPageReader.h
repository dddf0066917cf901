#pragma once
// Reads one image file directory of TIFF data into a page record: its entries, the tags the image
// builders use, and the strips they name.
#include <cstdint>
#include <string>

#include "engine/content/images/TIFFData.h"
#include "engine/content/images/TIFFPage.h"

namespace zenta {

struct TTIFFPageRead {
  TTIFFPage Page;
  // Entries read; 0 for an empty IFD or one that does not lie inside the data.
  uint32_t EntryCount = 0;
  uint32_t NextIFD = 0;               // 0 when the next-IFD pointer is missing or cut
  std::string NextIFDPointer;         // its raw bytes, as far as they lie inside the data
  bool ConflictingStripTags = false;  // strip and tile tags mixed, or one list given twice
  bool HasJPEGTags = false;           // JPEG features the image builders cannot take
};

// The IFD at Offset; every entry, value and strip is paid from Budget, and a page the budget runs
// out on is to be dropped (Budget.Exhausted()).
TTIFFPageRead ReadTIFFPage(const TTIFFData& Data, uint64_t Offset, TTIFFReadBudget& Budget);

}  // namespace zenta
