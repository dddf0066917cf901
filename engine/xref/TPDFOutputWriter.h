#pragma once
// The one writer of new PDF files: the header, indirect objects one by one (as text, as an
// object, or as a stream whose data is copied by ranges from a source), then one classic
// cross-reference table, the trailer and the end marker. It keeps a small record per written
// object, never the objects, so files of any size are written in constant memory per object. The
// document's save and the direct-access writer (split, join, plain copy) both write through it.
//
// The table, for every file written:
// - of two writes of one number the first counts (the later one's bytes stay, unreferenced);
// - entry 0 is the head of an empty free list ("0000000000 65535 f"); a number not written
//   appears nowhere: one subsection per run of consecutive written numbers, the first from 0.
//   A gap of one number as a free entry takes 20 bytes, a subsection header a few, so this is the
//   shortest table, and a lone object numbered in the billions costs one entry;
// - a position that ten digits cannot hold is an error (EWriteError), never a damaged table;
// - /Size is the largest number written + 1.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/TPDFBufferedOutput.h"
#include "engine/xref/TPDFIndexedFile.h"

namespace zenta {

class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TStream;

// An object stream or a cross-reference stream. It means nothing in a file with a classic table,
// whose objects are all written on their own: every writer of such a file drops it (the copies
// write null in its place, the document's save leaves its number out).
bool IsObjectOrXRefStream(const TPDFObject* Object);

// Encrypts the strings and stream data of Obj in place for object ObjNum GenNum.
using TPDFObjectEncryption = std::function<void(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum)>;

class TPDFOutputWriter {
 public:
  struct TWrittenObject {
    int64_t Position;  // of "n g obj" in the stream
    int64_t Length;    // bytes up to and with "endobj" and its line feed
    int32_t Number;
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
  // written; objects handed in as text or as stored data never do.
  void SetObjectEncryption(TPDFObjectEncryption Step) { FEncryption = std::move(Step); }

  // "%PDF-" + Version + LF, then "%" and the bytes E2 E3 CF D3 + LF.
  void WriteHeader(std::string_view Version);
  // "n g obj" LF, Text without the blanks a reader does not need (a stream's data as it is; LF
  // added unless it ends in one), "endobj" LF. A negative ObjNum raises EListError; a generation
  // outside 0..65535 is written clamped, in the object's line and in the table alike.
  void AddObjectText(int32_t ObjNum, int32_t GenNum, std::string_view Text);
  // As AddObjectText with Obj's text, after the encryption step when one is set. Obj is left
  // encrypted then: a caller that keeps it brings it back.
  void AddObject(int32_t ObjNum, int32_t GenNum, TPDFObject& Obj);
  // Stream written as it is, with Data (bytes of Source) as its data, copied by ranges and never
  // held whole; Stream's /Length must say Data's count. The data is written as stored: only for
  // data already in its final form.
  void AddStoredStream(int32_t ObjNum, int32_t GenNum, const TPDFStream& Stream, TStream& Source,
                       const TPDFStoredRange& Data);

  // The table (the rules above), "trailer", the dictionary, "startxref" and "%%EOF"; then
  // flushes. Offset is added to every position written (table entries and startxref). SetSize:
  // Trailer's /Size := the largest number written + 1 first (false leaves the caller's). A nil
  // Trailer writes an empty dictionary. Returns the largest number written + 1.
  int64_t WriteTrailer(TPDFDictionary* Trailer, int64_t Offset, bool SetSize);
  void Flush() { FOut.Flush(); }
  int64_t Position() const { return FOut.Position(); }

  // The first write of Number; nullptr when never written.
  const TWrittenObject* FirstWrite(int32_t Number) const;
  const std::vector<TWrittenObject>& Written() const { return FWritten; }
  // Continues writing at Position with Written as the record of what stands before it.
  void Resume(int64_t Position, std::vector<TWrittenObject> Written);

 private:
  void BeginObject(int32_t ObjNum, int32_t GenNum);
  void EndObject();
  void AppendCompact(std::string_view Text);
  void AppendEntry(int64_t First, int32_t Second, char Kind);
  // Indexes into FWritten of the first write of every number, in number order.
  const std::vector<uint32_t>& FirstWrites() const;

  TPDFBufferedOutput FOut;
  std::vector<TWrittenObject> FWritten;  // in write order
  TPDFObjectEncryption FEncryption;
  std::string FScratch;  // object text and its compact form
  std::string FCompact;
  mutable std::vector<uint32_t> FByNumber;  // FirstWrites, valid for FIndexedCount records
  mutable size_t FIndexedCount = 0;
};

}  // namespace zenta
