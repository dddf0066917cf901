#include "engine/content/fonts/TZentaPDFWidthLookup.h"

#include <algorithm>

namespace zenta {

namespace {
// Room is made a block at a time: fonts add their widths one by one.
constexpr size_t kGrowth = 1024;
}  // namespace

void TZentaPDFWidthLookup::AddWidth(uint16_t CharacterCode, int Width) {
  if (FEntries.size() == FEntries.capacity()) FEntries.reserve(FEntries.size() + kGrowth);
  FEntries.push_back({CharacterCode, Width});
  FSorted = false;
}

void TZentaPDFWidthLookup::Sort() const {
  // Stable, so that of equal codes the first added stays first and is the one found.
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const TEntry& A, const TEntry& B) { return A.Code < B.Code; });
  FSorted = true;
}

int TZentaPDFWidthLookup::GetWidth(uint16_t CharacterCode) const {
  if (!FSorted) Sort();
  auto Found = std::lower_bound(FEntries.begin(), FEntries.end(), CharacterCode,
                                [](const TEntry& Entry, uint16_t Code) { return Entry.Code < Code; });
  return Found != FEntries.end() && Found->Code == CharacterCode ? Found->Width : 0;
}

}  // namespace zenta
