#pragma once
// Rebuilds the object table and the trailer of a file whose cross-reference data cannot be read,
// from a scan of its bytes. The document loader and the direct-access reader both repair through
// it, so that a damaged file reads the same whichever way it is opened.
//
// What the repair finds:
// - every "n g obj" header (TVRXRawAnalyser); an object updated in place occurs once per copy, and
//   the last copy in the file is the one that counts;
// - the objects that only object streams hold: the header pairs of every object stream among the
//   objects that count, for numbers no header names; when two object streams list a number, the
//   later one in the file wins;
// - the trailer: the dictionary after the last "trailer" keyword; for files without one (newer
//   files keep their trailer in a cross-reference stream) TrailerFromObjects makes one.
// The input is read, never held whole: one object's text at a time, one decoded object stream at
// a time.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zenta {

class TPDFObject;
class TPDFStructure;
class TStream;

struct TPDFRepairEntry {
  int32_t ObjNum = 0;
  int32_t GenNum = 0;    // -1 when the header's generation does not fit 32 bits; 0 when compact
  int64_t Position = 0;  // offset of the header; 0 when compact
  bool Compact = false;
  int32_t ObjStrNum = 0;  // compact: the object stream and the index in it
  int32_t ObjStrIndex = 0;
};

class TPDFRepairScan {
 public:
  // Scans Input. Bounds: further offsets at which an object's text ends, besides the headers found
  // (the starts of cross-reference sections a reader met). The input must stay open and unchanged
  // while the scan lives.
  explicit TPDFRepairScan(TStream& Input, std::vector<int64_t> Bounds = {});
  ~TPDFRepairScan();
  TPDFRepairScan(const TPDFRepairScan&) = delete;
  TPDFRepairScan& operator=(const TPDFRepairScan&) = delete;

  // Every header, in file order; the same number may occur several times.
  const std::vector<TPDFRepairEntry>& Headers() const { return FHeaders; }
  // True for the index of a header that counts: the last copy of its number, with a number from 1
  // and a generation that fits.
  bool Counts(size_t HeaderIndex) const;
  // The objects found only inside object streams, one per number, ascending by number.
  const std::vector<TPDFRepairEntry>& Compact() const { return FCompact; }
  // The dictionary after the last "trailer" keyword, when it reads as a dictionary; else empty.
  const std::string& Trailer() const { return FTrailer; }
  // Trailers made from the objects, for files without a "trailer" keyword (newer files keep their
  // trailer in a cross-reference stream), in the order to try them:
  // - the dictionary of the last cross-reference stream of the file;
  // - "<< /Root n g R >>" naming the last catalog (headers from the end of the file, then the
  //   objects of object streams from the largest number).
  // Empty when there is none.
  std::string TrailerFromCrossReferenceStream();
  std::string TrailerNamingCatalog();
  // The file ends after a whole object: the last header's text holds "endobj". A file cut inside
  // an object has lost what followed.
  bool EndsWithWholeObject();

 private:
  // The text of a header's object: from its header to the next bound, or to the end of the input.
  std::string HeaderText(size_t HeaderIndex);
  // The object of the header that counts for Number, parsed into Arena; nil when none.
  TPDFObject* ParseCounted(int32_t Number, TPDFStructure& Arena);
  // Text is HeaderText(HeaderIndex), which callers that looked into it already hold.
  TPDFObject* ParseHeader(size_t HeaderIndex, std::string_view Text, TPDFStructure& Arena);
  // Makes Arena resolve references through the headers that count.
  void HookLookup(TPDFStructure& Arena);
  // The object a reference names, parsed once for the life of the scan.
  TPDFObject* LookUp(int32_t Number);
  void AddObjectStreamContents();

  TStream& FInput;
  int64_t FSize = 0;
  std::vector<TPDFRepairEntry> FHeaders;
  std::vector<int64_t> FBounds;                  // sorted, unique
  std::unordered_map<int32_t, size_t> FCounted;  // number -> header that counts
  std::vector<TPDFRepairEntry> FCompact;
  std::string FTrailer;
  // Objects that references named, parsed once each.
  std::unique_ptr<TPDFStructure> FLookupArena;
  std::unordered_map<int32_t, TPDFObject*> FLookedUp;
  // Objects being parsed inside each other (a /Length reference): a number met again is a cycle.
  std::unordered_set<int32_t> FParsing;
};

}  // namespace zenta
