#pragma once
// Writes a new PDF file sequentially: the header, then indirect objects one by one as their text
// is handed in (numbers in any order), then a classic cross-reference table, the trailer and the
// end marker. The split, the join and the decrypted copy write all their output through it; the
// bytes, the numbers and the table are those of the engine's one output writer (TPDFOutputWriter:
// objects numbered 1..N afresh, one subsection from 0), which this class gives the split's and
// the join's calling conventions and a stored table.
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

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
  // Announces the numbers the caller will write: the file numbers them 1..N in ascending order.
  void Plan(std::vector<int32_t> Numbers) { FOut.Plan(std::move(Numbers)); }
  // The file's number for the caller's ObjectNumber (bytes encrypted by hand are made for it).
  int32_t FileNumber(int32_t ObjectNumber) { return FOut.FileNumber(ObjectNumber); }
  // "n g obj" LF, the data without the blanks a reader does not need and with its references
  // renumbered (a stream's data as it is; LF added unless it ends in one), "endobj" LF; n is the
  // file's number for ObjNum. An ObjNum below 1 raises EListError; a generation outside 0..65535
  // is written clamped, here and in the table alike.
  void AddObject(int32_t ObjNum, int32_t GenNum, std::string_view ObjectData);
  // As above with Object's text, encrypted first (for the file's number) when
  // SetObjectEncryption gave a step (Object is left encrypted then).
  void AddObject(int32_t ObjNum, int32_t GenNum, TPDFObject& Object);
  void SetObjectEncryption(TPDFObjectEncryption Step) { FOut.SetObjectEncryption(std::move(Step)); }
  // As AddObject for Stream written as it is, with Data (Count bytes of Source at Position) as
  // its data, copied by ranges and never held whole; Stream's /Length must say Data's count.
  void AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream, TStream& Source,
                       const TPDFStoredRange& Data);
  // The table (the output writer's one rule: one subsection from 0, the first write of a number
  // counts, a number referenced and never written free), "trailer", the dictionary with its
  // references renumbered and /Size := the largest number given + 1, "startxref" and "%%EOF"; then flushes.
  // Offset is added to every position written (table entries and startxref). A nil TrailerDict writes an
  // empty dictionary. A position beyond ten digits raises EWriteError.
  void AddTrailer(TPDFDictionary* TrailerDict, int64_t Offset);
  void Flush() { FOut.Flush(); }

  // Position (or bytes written) of the first write of the caller's ObjectNumber; 0 when never
  // written.
  int64_t GetObjectPosition(int32_t ObjectNumber) const;
  int64_t GetObjectLength(int32_t ObjectNumber) const;
  int WrittenCount() const { return static_cast<int>(FOut.Written().size()); }

  // Stores the table: the output position (8 bytes, little-endian), the object count (4 bytes),
  // then per object the low 32 bits of its position, its number, its file number and its
  // generation (4 bytes each), then the count of numbers met but not written (4 bytes) and per
  // such number the number and its file number (4 bytes each). A position that does not fit 32
  // bits raises EWriteError instead of being cut.
  void Serialize(TStream& StoreStream);
  // Reads that layout back, moves the output to the stored position and replaces the record of
  // what was written and the numbers given; lengths stay as they were (0 for records beyond the
  // old count). A store that does not hold that layout raises EReadError.
  void Unserialize(TStream& StoreStream);

 private:
  TPDFOutputWriter FOut;
};

}  // namespace zenta
