#pragma once
// What a reader learns when it opens a PDF file, by one set of rules for every front-end: the
// header (found late when it is not near the start, or missing), the cross-reference chain through
// /Prev and /XRefStm within its read budget, the two forms of a table numbered one too high,
// offsets that count from a header behind leading junk, the starts of the sections read, the
// repair scan with one trailer policy when the chain is damaged or leads to no page tree, and the
// offsets that end object texts (an object's text runs to the next larger offset).
//
// The direct-access reader reads objects through it with positioned reads (TPDFIndexedFile); the
// document loader builds its object list from it over the whole source. It never changes once
// built, so readers of the same unchanged file share it (the split of one file into many outputs
// keeps it across calls).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/xref/XRefEntries.h"

namespace zenta {

class TPDFDictionary;
class TPDFStructure;
class TStream;

struct TPDFFileIndex {
  // Larger object numbers are not taken from the file, so that an object count plus another
  // file's count, or plus one for a new object, always fits 32 bits.
  static constexpr int32_t kMaxObjectNumber = (int32_t{1} << 30) - 1;

  enum class TOutcome {
    ioReady,      // a trailer and a catalog with a page tree (or one encryption hides)
    ioNoHeader,   // no "%PDF-" anywhere, and nothing else to read either
    ioNoTrailer,  // neither the cross-reference data nor the repair scan gives a usable trailer
  };

  // Reads Input (which must stay unchanged while readers use the index). Never raises for a bad
  // file: Outcome tells.
  static std::shared_ptr<const TPDFFileIndex> Build(TStream& Input);

  TOutcome Outcome = TOutcome::ioNoTrailer;
  // Version text from the header ("1.4"): the digits and the first dot after "%PDF-" (a writer's
  // "1.4.1" reads "1.4"); empty when a letter follows or there is no header.
  std::string Version;
  // 1-based position of "%PDF-": in the first 1024 bytes, else the first in the file; 0 when only
  // "%!PS-Adobe-" was found, or no header at all.
  int HeaderPosition = 0;
  int64_t LastXRefPos = 0;
  int64_t StreamSize = 0;
  bool Repaired = false;
  bool Encrypted = false;
  // Only filled entries are stored, each under its number O; the first report of a number wins.
  // Entries holds them while the index is built; Build then moves them into Table, sorted by
  // number, which takes less than half the memory (a file of many objects keeps its index through
  // a split).
  std::unordered_map<int32_t, TXRefEntry> Entries;
  std::vector<TXRefEntry> Table;
  int64_t TableLength = 0;  // largest reported number + 1
  // The largest number the table reports (0 for none): a reference of the file to a larger one
  // names nothing, and the file's text is read so (TPDFStructure::DecodeWithLength).
  int32_t LargestNumber() const { return static_cast<int32_t>(std::max<int64_t>(TableLength - 1, 0)); }
  // Text, one of Trailers, read into Arena as the file's objects are read, but for an /Encrypt
  // reference past the table: it stays the reference to nothing it is, a protection the engine
  // does not read (such a file is refused, so no object is ever numbered there). Nil when the
  // text is no dictionary.
  TPDFDictionary* DecodeTrailer(std::string_view Text, TPDFStructure& Arena) const;
  // Offsets of the in-use entries inside the file and the starts of the tables read, sorted and
  // unique: the offsets that end object texts.
  std::vector<int64_t> ObjectPositions;
  // The starts of the sections the chain read, in the order read (newest first).
  std::vector<int64_t> SectionStarts;
  // The text of every trailer, in the order read (newest section first); one after a repair.
  std::vector<std::string> Trailers;

  // The entry of Number when one was stored; nil otherwise.
  const TXRefEntry* Entry(int32_t Number) const;
  // Where the text of the object at Offset ends: the next larger object offset or section start,
  // else the end of the file.
  int64_t TextEnd(int64_t Offset) const;
  // Numbers 1..TableLength-1 whose entry is in use or compressed, ascending.
  std::vector<int32_t> UsedObjectNumbers() const;
  // Their entries in Table (O their number), ascending: of an index Build made.
  std::vector<const TXRefEntry*> UsedEntries() const;
};

}  // namespace zenta
