#pragma once
// Reads the cross-reference data of a PDF file: the position after the last "startxref",
// classic tables, cross-reference streams, hybrid files (/XRefStm) and the chain of older
// sections through /Prev. It builds nothing itself: every entry and every trailer it meets goes
// to its owner through events, newest section first. Only small windows of the file are read.
//
// Event order per section: OnXRefRead(start), the section's entries, its trailer (or stream
// dictionary); then, for a hybrid file, the /XRefStm stream as a section of its own; then the
// /Prev section. A failed section fires OnXRefRead(-start), and so does every newer section whose
// /Prev chain failed (a failed /XRefStm stream does not count against its classic section).
//
// Hybrid files: the usual layout marks every object kept in an object stream as free in the
// classic table. Owners keep the first entry they get per object number, so a free classic entry
// whose number the section's /XRefStm stream gives as in use (type 1 or 2) is not reported; the
// stream's entry, reported right after the classic trailer, stands for it. Every other classic
// entry is reported in table order, before the stream's entries.
//
// Bounds: a section already read (a /Prev or /XRefStm cycle, or two starts that lead to the same
// keyword) counts as read and is not read again; /Prev is followed in a loop, not by recursion;
// counts from the file never reach past the bytes actually read; and one ReadXRef call reads at
// most 256 MiB plus eight times the file size in all (a section that would need more fails), so
// hostile chains of overlapping sections end in bounded time.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/io/TStream.h"

namespace zenta {

// O object number; N offset ("n"), next free number ("f") or object-stream number ("c");
// G generation ("n", "f") or index inside the object stream ("c"); T the entry kind: for a classic
// table the character in the entry's kind column, for a stream entry of an unknown type a blank.
using TPDFXRefItemEvent = std::function<void(int32_t O, int64_t N, int32_t G, char T)>;
// The trailer (or cross-reference stream dictionary) written back as PDF text.
using TPDFXRefTrailerEvent = std::function<void(const std::string& Trailer)>;
// The start of a section before it is read; the negated start after it failed.
using TPDFXRefReadEvent = std::function<void(int64_t Pos)>;

class TPDFXRefReader {
 public:
  // Stream is not owned; it must report its size, seek and read.
  explicit TPDFXRefReader(TStream& Stream);

  // The offset after the last "startxref" before the last end-of-file marker; 0 when none.
  int64_t FindXRefPos();
  // Reads the section at Start and the sections it links to; True when this section and its
  // whole /Prev chain were read. A negative start (given, or from /Prev or /XRefStm) names no
  // section: it fails without events.
  bool ReadXRef(int64_t Start);

  // How many distinct entries an owner keeps from a file of FileSize bytes; later ones are damage.
  // A classic entry takes 20 bytes of the file and a stream entry at least one decoded byte, but
  // compressed cross-reference data could otherwise report hundreds of millions of entries from a
  // few kilobytes.
  static size_t EntryBudget(int64_t FileSize);

  // True once a classic trailer carried a numeric /XRefStm.
  bool Hybrid() const { return FHybrid; }

  TPDFXRefItemEvent OnXRefItem;
  TPDFXRefTrailerEvent OnXRefTrailer;
  TPDFXRefReadEvent OnXRefRead;

 private:
  TStream& FStream;
  bool FHybrid = false;
};

}  // namespace zenta
