/*
 * Parses TIFF bytes into page records. LoadFromString checks the byte-order mark and the value 42,
 * then follows the IFD chain from the header's pointer. It hands each IFD to ReadTIFFPage under
 * one shared work budget and collects the pages, whether JPEG tags appear, and the raw bytes of
 * each next-IFD pointer. FindIFD first skips to a requested page, using only entry counts and next
 * pointers. GetPage serves the results 1-based, and Clear resets all six fields so that each load
 * starts from nothing.
 */
#include "engine/content/images/TPDFTIFF.h"

#include <unordered_set>

#include "engine/content/images/TIFFData.h"
#include "engine/content/images/TIFFPageReader.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {

namespace {

// The TIFF header: two byte-order bytes, the 16-bit value 42 and the 32-bit offset of the first
// IFD.
constexpr uint64_t kHeaderSize = 8;

// The IFD of page Wanted (0-based), walking the chain by entry counts and next pointers only;
// First when the chain ends, loops or reaches the page limit before it.
uint32_t FindIFD(const TTIFFData& Data, uint32_t First, int32_t Wanted) {
  std::unordered_set<uint32_t> seen;
  uint32_t ifd = First;
  for (int32_t page = 0; ifd != 0 && page < static_cast<int32_t>(TPDFTIFF::kMaxPages); ++page) {
    // The seen set ends a chain that points back to an IFD already visited.
    if (!seen.insert(ifd).second || !Data.Holds(ifd, 2)) break;
    if (page == Wanted) return ifd;
    // An IFD is a 2-byte entry count, 12 bytes per entry, then a 4-byte next offset. For example,
    // an IFD at 8 with 10 entries has its next pointer at 8 + 2 + 120 = 130. The 64-bit sum cannot
    // wrap for offsets near 4 GiB.
    const uint64_t next = uint64_t{ifd} + 2 + 12 * uint64_t{Data.Word(ifd)};
    if (!Data.Holds(next, 4)) break;
    ifd = Data.Long(next);
  }
  return First;
}

}  // namespace

void TPDFTIFF::Clear() {
  FValidTIFF = false;
  FHasJPEGTags = false;
  FPageCount = 0;
  FPages.clear();
  FFirstIFDPosition = 0;
  FIFDPointers.clear();
}

void TPDFTIFF::LoadFromString(std::string_view Source, int32_t ReqPageNo) {
  Clear();
  if (Source.size() < kHeaderSize) return;
  TTIFFByteOrder order;
  if (Source.starts_with("II")) {
    order = TTIFFByteOrder::boLittleEndian;
  } else if (Source.starts_with("MM")) {
    order = TTIFFByteOrder::boBigEndian;
  } else {
    return;
  }
  const TTIFFData data(Source, order);
  if (data.Word(2) != 42) return;
  FValidTIFF = true;
  FFirstIFDPosition = 4;
  // The header's pointer bytes are kept as they stand in the data, in its own byte order.
  FIFDPointers.emplace_back(Source.substr(4, 4));

  const uint32_t first = data.Long(4);
  // A requested page beyond the chain makes FindIFD return the first IFD, so page 0 is read
  // instead.
  const uint32_t start = ReqPageNo >= 0 ? FindIFD(data, first, ReqPageNo) : first;
  const size_t wanted = ReqPageNo >= 0 ? 1 : kMaxPages;
  // One budget, sized from the data length, is shared by every page read, so the total work stays
  // bounded by the input size.
  TTIFFReadBudget budget(Source.size());
  std::unordered_set<uint32_t> seen;
  for (uint32_t ifd = start; ifd != 0 && FPages.size() < wanted && seen.insert(ifd).second;) {
    TTIFFPageRead read = ReadTIFFPage(data, ifd, budget);
    // The page read when the budget ran out is dropped, and ValidTIFF turns false.
    if (budget.Exhausted()) {
      FValidTIFF = false;
      break;
    }
    // An empty IFD, or one outside the data, ends the chain.
    if (read.EntryCount == 0) break;
    FPages.push_back(std::move(read.Page));
    FHasJPEGTags = FHasJPEGTags || read.HasJPEGTags;
    FIFDPointers.push_back(std::move(read.NextIFDPointer));
    // The conflicting page and its pointer are kept before the reading stops.
    if (read.ConflictingStripTags) {
      FValidTIFF = false;
      break;
    }
    ifd = read.NextIFD;
  }
  // FPages is capped at kMaxPages (65535) by wanted, so its size fits the 16-bit count.
  FPageCount = static_cast<uint16_t>(FPages.size());
}

void TPDFTIFF::LoadFromFile(const WideString& FileName) {
  const auto stream = OpenWideFileStream(FileName, 0x20);
  LoadFromString(stream->ReadRemaining(), -1);
}

bool TPDFTIFF::GetPage(int32_t PageNo, TTIFFPage& Page) const {
  // Valid numbers run from 1 to FPageCount; with no pages every number is rejected.
  if (PageNo < 1 || PageNo > FPageCount) return false;
  Page = FPages[static_cast<size_t>(PageNo - 1)];
  return true;
}

}  // namespace zenta
