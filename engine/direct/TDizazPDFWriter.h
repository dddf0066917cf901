#pragma once
// Writes a new PDF file sequentially: the header, then indirect objects one by one as their text
// is handed in (numbers in any order), then a classic cross-reference table, the trailer and the
// end marker. The split, the join and the decrypted copy write all their output through it; the
// bytes and the table are those of the engine's one output writer (TPDFOutputWriter), which this
// class gives the split's and the join's calling conventions and a stored table.
#include <cstdint>
#include <string_view>

#include "engine/xref/TPDFOutputWriter.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TStream;

class TDizazPDFWriter {
 public:
  // The output is not owned. Positions are absolute stream positions: the writer may start
  // anywhere in the stream. Output is buffered: New, AddObject and AddTrailer raise EWriteError
  // when the stream refuses bytes; AddTrailer (or Flush) hands the last ones over, and a writer
  // destroyed before that leaves them unwritten.
  explicit TDizazPDFWriter(TStream& OutputStream);
  ~TDizazPDFWriter() = default;
  TDizazPDFWriter(const TDizazPDFWriter&) = delete;
  TDizazPDFWriter& operator=(const TDizazPDFWriter&) = delete;

  // "%PDF-" + Version + LF, then "%" and the bytes E2 E3 CF D3 + LF.
  void New(std::string_view Version);
  // "n g obj" LF, the data without the blanks a reader does not need (a stream's data as it is;
  // LF added unless it ends in one), "endobj" LF. A negative ObjNum raises EListError; a
  // generation outside 0..65535 is written clamped, here and in the table alike.
  void AddObject(int32_t ObjNum, int32_t GenNum, std::string_view ObjectData);
  // As above with Object's text, encrypted first when SetObjectEncryption gave a step (Object is
  // left encrypted then).
  void AddObject(int32_t ObjNum, int32_t GenNum, TPDFObject& Object);
  void SetObjectEncryption(TPDFObjectEncryption Step) { FOut.SetObjectEncryption(std::move(Step)); }
  // As AddObject for Stream written as it is, with Data (Count bytes of Source at Position) as
  // its data, copied by ranges and never held whole; Stream's /Length must say Data's count.
  void AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream, TStream& Source,
                       const TPDFStoredRange& Data);
  // The table (the output writer's one policy: the first write of a number counts, one
  // subsection per run of written numbers), "trailer", the dictionary, "startxref" and "%%EOF";
  // then flushes. Offset is added to every position written (table entries and startxref).
  // AddFree true: TrailerDict's /Size := the largest number written + 1; false: the caller's
  // /Size stays (the join and the plain copy number their objects 1..N themselves). A nil
  // TrailerDict writes an empty dictionary. A position beyond ten digits raises EWriteError.
  void AddTrailer(TPDFDictionary* TrailerDict, int64_t Offset, bool AddFree);
  void Flush() { FOut.Flush(); }

  // Position (or bytes written) of the first write of ObjectNumber; 0 when never written.
  int64_t GetObjectPosition(int32_t ObjectNumber) const;
  int64_t GetObjectLength(int32_t ObjectNumber) const;
  int WrittenCount() const { return static_cast<int>(FOut.Written().size()); }

  // Stores the table: the output position (8 bytes, little-endian), the object count (4 bytes),
  // then per object the low 32 bits of its position, its number and its generation (4 bytes
  // each). A position that does not fit 32 bits raises EWriteError instead of being cut.
  void Serialize(TStream& StoreStream);
  // Reads that layout back, moves the output to the stored position and replaces positions,
  // numbers and generations; lengths stay as they were (0 for records beyond the old count).
  void Unserialize(TStream& StoreStream);

 private:
  TPDFOutputWriter FOut;
};

}  // namespace zenta
