// Page-range lists as a user might type them: any bytes, any flags, small and huge page bounds.
// The reader must stay within its bounds and never produce a page outside MinPage..MaxPage.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/base/PageRangeList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t flags = data[0];
  const int minPage = data[1] % 4;
  // Mostly a document-sized bound; sometimes the largest int, to exercise the length limit.
  const int maxPage = data[2] == 0xFF ? 2147483647 : minPage + data[2] * 37;
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  zenta::TZentaPDFPageList list;
  zenta::ParsePageRangeList(text, minPage, maxPage, flags & 1, flags & 2, flags & 4, flags & 8, flags & 16,
                            list);
  if (list.size() > zenta::kMaxPageListLength) std::abort();
  for (int page : list)
    if (page < minPage || page > maxPage) std::abort();
  return 0;
}
