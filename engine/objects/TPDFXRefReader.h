#pragma once
// Reads the cross-reference data of a PDF file: the position after the last "startxref",
// classic tables, cross-reference streams, hybrid files (/XRefStm) and the chain of older
// sections through /Prev. It builds nothing itself: every entry and every trailer it meets goes
// to its owner through events, newest section first. Only small windows of the file are read.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/objects/TStream.h"

namespace zenta {

// O object number; N offset ("n"), next free number ("f") or object-stream number ("c");
// G generation ("n", "f") or index inside the object stream ("c"); T the entry kind.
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
  // whole /Prev chain were read.
  bool ReadXRef(int64_t Start);

  bool Hybrid() const { return FHybrid; }

  TPDFXRefItemEvent OnXRefItem;
  TPDFXRefTrailerEvent OnXRefTrailer;
  TPDFXRefReadEvent OnXRefRead;

 private:
  TStream& FStream;
  bool FHybrid = false;
};

}  // namespace zenta
