#pragma once
// Writes a new PDF file sequentially: the header, then indirect objects one by one as their text
// is handed in (numbers in any order), then a classic cross-reference table, the trailer and the
// end marker. It keeps only a small record per written object, never the objects, so files of
// any size are written in constant memory per object. The split, the join and the decrypted copy
// write all their output through it.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/io/TPDFBufferedOutput.h"
#include "engine/xref/TPDFIndexedFile.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TStream;

// An object stream or a cross-reference stream: it means nothing in a file with a classic table
// (what this writer writes, every object plain), so outputs write null in its place.
bool IsObjectOrXRefStream(const TPDFObject* Object);

class TDizazPDFWriter {
 public:
  // The one-subsection table with free entries (AddTrailer below) takes 20 bytes for every number
  // up to the largest written: a small output of a large file (one page of thousands), or one
  // hostile object number, would be mostly free entries. The rule: that table is written only
  // while it is no longer than the table of the written numbers alone (one subsection per run,
  // as with AddFree false; /Size is still set).
  static constexpr int64_t kEntryBytes = 20;
  static constexpr int64_t kSubsectionHeaderBytes = 22;  // at most: two numbers, a blank, an end of line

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
  // "n g obj" LF, the data without the blanks a reader does not need (AppendCompactObjectText; a
  // stream's data as it is; LF added unless it ends in one), "endobj" LF. A negative ObjNum raises
  // EListError; a generation outside 0..65535 is written clamped, here and in the table alike.
  void AddObject(int32_t ObjNum, int32_t GenNum, std::string_view ObjectData);
  // As AddObject for Stream written as it is, with Data (Count bytes of Source at Position) as
  // its data, copied by ranges and never held whole; Stream's /Length must say Data's count.
  void AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream, TStream& Source,
                       const TPDFStoredRange& Data);
  // The table, "trailer", the dictionary, "startxref" and "%%EOF"; then flushes. Offset is added to
  // every position written (table entries and startxref). AddFree true: one subsection 0..M (M the
  // largest number written) with free entries chained through the gaps (within the rule above)
  // and /Size := M + 1 in TrailerDict; false: one subsection per run of written numbers, the first
  // from 0. A nil TrailerDict writes an empty dictionary. A position beyond ten digits raises EWriteError.
  void AddTrailer(TPDFDictionary* TrailerDict, int64_t Offset, bool AddFree);
  void Flush() { FOut.Flush(); }

  // Position (or bytes written) of the first write of ObjectNumber; 0 when never written.
  int64_t GetObjectPosition(int32_t ObjectNumber) const;
  int64_t GetObjectLength(int32_t ObjectNumber) const;
  int WrittenCount() const { return static_cast<int>(FWritten.size()); }

  // Stores the table: the output position (8 bytes, little-endian), the object count (4 bytes),
  // then per object the low 32 bits of its position, its number and its generation (4 bytes
  // each). A position that does not fit 32 bits raises EWriteError instead of being cut.
  void Serialize(TStream& StoreStream);
  // Reads that layout back, moves the output to the stored position and replaces positions,
  // numbers and generations; lengths stay as they were (0 for records beyond the old count).
  void Unserialize(TStream& StoreStream);

 private:
  struct TWrittenObject {
    int64_t Position;
    int64_t Length;
    int32_t Number;
    int32_t Generation;
  };

  const TWrittenObject* FirstWrite(int32_t ObjectNumber) const;
  void RebuildIndex();
  void AppendEntry(int64_t First, int32_t Second, char Kind);
  void BeginObject(int32_t ObjNum, int32_t GenNum);
  void EndObject();
  void AppendInUseEntry(const TWrittenObject& Object, int64_t Offset);
  // Object text as AddObject writes it, ending in a line feed.
  void AppendCompact(std::string_view Text);

  TPDFBufferedOutput FOut;
  std::vector<TWrittenObject> FWritten;                  // in write order
  std::unordered_map<int32_t, size_t> FFirstWriteIndex;  // number -> index of its first write
  std::string FCompact;                                  // scratch of AppendCompact
};

}  // namespace zenta
