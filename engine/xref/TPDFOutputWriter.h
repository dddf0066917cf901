#pragma once
// The one writer of new PDF files: the header, indirect objects one by one (as text, as an
// object, or as a stream whose data is copied by ranges from a source), then one classic
// cross-reference table, the trailer and the end marker. It keeps a small record per written
// object, never the objects, so files of any size are written in constant memory per object. The
// document's save and the direct-access writer (split, join, plain copy) both write through it.
//
// Numbers: the caller names its objects and references by its own numbers; the file numbers them
// 1..N afresh (TPDFOutputNumbering), so a file never carries a source's scattered numbers. The
// numbers a caller plans are given in ascending order, after those met before: a caller that
// plans every number it writes, in one call or in calls of ascending ranges, gets file numbers
// that are never larger than its own, so no reference grows a digit. Numbers not planned are
// numbered as the writer meets them. Generations stay as given.
//
// The table, for every file written: one subsection from 0 to the largest number the file gave.
// - of two writes of one number the first counts (the later one's bytes stay, unreferenced);
// - entry 0 heads the free list ("0000000000 65535 f"); a number met but not written (a
//   reference to an object the caller never wrote) is a free entry on that list, however late it
//   was met, so that every reference the file holds names an entry of its table;
// - a position that ten digits cannot hold is an error (EWriteError), never a damaged table;
// - /Size is the largest number given + 1, and a trailer reference to an object not written is
//   null.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/TPDFBufferedOutput.h"
#include "engine/syntax/PDFSyntaxTools.h"
#include "engine/xref/TPDFIndexedFile.h"
#include "engine/xref/TPDFOutputNumbering.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TStream;

// An object stream or a cross-reference stream. It means nothing in a file with a classic table,
// whose objects are all written on their own: every writer of such a file drops it (the copies
// write null in its place, the document's save leaves its number out).
bool IsObjectOrXRefStream(const TPDFObject* Object);

// Encrypts the strings and stream data of Obj in place for object ObjNum GenNum of the file.
using TPDFObjectEncryption = std::function<void(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum)>;

class TPDFOutputWriter {
 public:
  struct TWrittenObject {
    int64_t Position;  // of "n g obj" in the stream
    int64_t Length;    // bytes up to and with "endobj" and its line feed
    int32_t Number;    // the caller's
    int32_t FileNumber;
    int32_t Generation;
  };

  static constexpr int64_t kMaxTableOffset = 9999999999;  // ten digits
  static constexpr int32_t kMaxGeneration = 65535;

  // The output is not owned. Positions are absolute stream positions: the writer may start
  // anywhere in the stream. Output is buffered: every call may raise EWriteError when the stream
  // refuses bytes; WriteTrailer (or Flush) hands the last ones over.
  explicit TPDFOutputWriter(TStream& Output);
  TPDFOutputWriter(const TPDFOutputWriter&) = delete;
  TPDFOutputWriter& operator=(const TPDFOutputWriter&) = delete;

  // Objects handed in as objects (AddObject with a TPDFObject) go through Step before they are
  // written, with the file's number; objects handed in as text or as stored data never do.
  void SetObjectEncryption(TPDFObjectEncryption Step) { FEncryption = std::move(Step); }

  // Announces numbers the caller will write: the file numbers them in ascending order (numbers
  // met before keep theirs).
  void Plan(std::vector<int32_t> Numbers);
  // The file's number for the caller's Number (met now when it was not before). Bytes that
  // depend on it, such as strings encrypted by hand, must be made for this number.
  int32_t FileNumber(int32_t Number) { return FNumbering.Meet(Number); }

  // "%PDF-" + Version + LF, then "%" and the bytes E2 E3 CF D3 + LF.
  void WriteHeader(std::string_view Version);
  // "n g obj" LF, Text without the blanks a reader does not need and with its references
  // renumbered (a stream's data as it is; LF added unless it ends in one), "endobj" LF. n is the
  // file's number for ObjNum. An ObjNum below 1 raises EListError; a generation outside 0..65535
  // is written clamped, in the object's line and in the table alike.
  void AddObjectText(int32_t ObjNum, int32_t GenNum, std::string_view Text);
  // As AddObjectText with Obj's text, after the encryption step when one is set. Obj is left
  // encrypted then: a caller that keeps it brings it back (for FileNumber(ObjNum)).
  void AddObject(int32_t ObjNum, int32_t GenNum, TPDFObject& Obj);
  // Stream written as it is, with Data (bytes of Source) as its data, copied by ranges and never
  // held whole; Stream's /Length must say Data's count. The data is written as stored: only for
  // data already in its final form.
  void AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream, TStream& Source,
                       const TPDFStoredRange& Data);

  // The table (the rules above), "trailer", the dictionary (its references renumbered, /Size
  // set), "startxref" and "%%EOF"; then flushes. Offset is added to every position written (table
  // entries and startxref). A nil Trailer writes an empty dictionary. Returns /Size.
  int64_t WriteTrailer(TPDFDictionary* Trailer, int64_t Offset);
  void Flush() { FOut.Flush(); }
  int64_t Position() const { return FOut.Position(); }

  // The first write of the caller's Number; nullptr when never written.
  const TWrittenObject* FirstWrite(int32_t Number) const;
  const std::vector<TWrittenObject>& Written() const { return FWritten; }
  const TPDFOutputNumbering& Numbering() const { return FNumbering; }
  // Continues writing at Position with Written as the record of what stands before it and
  // Numbering as the numbers given so far. EReadError when they do not agree (a damaged record).
  void Resume(int64_t Position, std::vector<TWrittenObject> Written, TPDFOutputNumbering Numbering);

 private:
  void BeginObject(int32_t ObjNum, int32_t GenNum);
  void EndObject();
  void AppendCompact(std::string_view Text, const TReferenceRenumbering& Renumber);
  void AppendEntry(int64_t First, int32_t Second, char Kind);

  TPDFBufferedOutput FOut;
  TPDFOutputNumbering FNumbering;
  std::vector<TWrittenObject> FWritten;  // in write order
  // Index + 1 into FWritten of the first write of each file number (0: not written).
  std::vector<uint32_t> FFirstWriteOf;
  TPDFObjectEncryption FEncryption;
  // References inside objects meet their numbers.
  TReferenceRenumbering FMeet;
  std::string FScratch;  // object text and its compact form
  std::string FCompact;
};

}  // namespace zenta
