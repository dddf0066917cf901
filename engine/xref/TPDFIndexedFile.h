#pragma once
// A file read object by object through its index: the text of an object from its offset to the
// next larger one (positioned reads through a small block cache, never the whole file), the text of an object
// inside an object stream (TPDFObjectStream, decoded once and held within a memory budget by a
// TPDFObjectStreamCache), and the object
// parsed from either through ParseIndirectObjectBody, its references past the table read as null. The
// direct-access reader reads every object through it; building the index checks the catalog through it.
//
// Nested fetches (a stream /Length or an object stream that leads back to itself) are cut.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zenta {

class TBlockReadCache;
class TPDFObject;
class TPDFObjectStream;
class TPDFObjectStreamCache;
class TPDFStructure;
class TStream;
struct TPDFFileIndex;

// Where a stream's stored bytes lie in the file (absolute position, byte count).
struct TPDFStoredRange {
  int64_t Position = 0;
  int64_t Length = 0;
};

class TPDFIndexedFile {
 public:
  // Both must outlive this object; the input must stay unchanged. Blocks, when given, are the
  // blocks of an earlier read of the same unchanged file, taken on (and read on from Input);
  // without them the file gets blocks of its own. ObjectStreams likewise: the object streams an
  // earlier read of the same unchanged file decoded, not protected (they are used as they are).
  TPDFIndexedFile(TStream& Input, const TPDFFileIndex& Index,
                  std::shared_ptr<TBlockReadCache> Blocks = nullptr,
                  std::shared_ptr<TPDFObjectStreamCache> ObjectStreams = nullptr);
  ~TPDFIndexedFile();
  TPDFIndexedFile(const TPDFIndexedFile&) = delete;
  TPDFIndexedFile& operator=(const TPDFIndexedFile&) = delete;

  // Resolves a reference met while parsing (a stream's /Length): the owner's cache or a fresh
  // parse. Without it such a reference resolves to nothing.
  std::function<TPDFObject*(int32_t ObjectNumber)> OnResolve;
  // Decrypts an object of a protected file once parsed: every object stored on its own in the
  // file (an object stream included, before it is decoded), never one taken from an object
  // stream. While it is set, ParseObjectHead parses streams whole, so that their data are
  // decrypted too.
  std::function<void(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum)> OnDecryptObject;

  // The object's text after its "obj" keyword; empty when there is none or its "n g obj" header
  // names another number or generation than the index (ReadHeaderOfObject).
  std::string ObjectSource(int32_t ObjectNumber);
  std::string ObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index);
  // The object parsed into Arena; nil when it has no text. Not marked as an indirect object.
  TPDFObject* ParseObject(int32_t ObjectNumber, TPDFStructure& Arena);
  // As ParseObject, except that a stream stored plainly in the file (not inside an object stream)
  // comes without its data: Data says where its stored bytes lie, found as ParseObject finds them
  // (the declared /Length, else "endstream") by small reads, and /Length holds their count. The
  // bytes can then be copied by ranges and are never held whole. Data stays unset for any other
  // object, which comes whole.
  TPDFObject* ParseObjectHead(int32_t ObjectNumber, TPDFStructure& Arena,
                              std::optional<TPDFStoredRange>& Data);
  // From now on object streams are decoded anew into a cache of this file's own (the objects they
  // were read through are gone); a cache shared with other reads keeps what it holds.
  void ForgetObjectStreams();
  // The blocks read so far, for a later read of the same unchanged file.
  const std::shared_ptr<TBlockReadCache>& Blocks() const { return FBlocks; }
  // The object streams decoded so far, likewise.
  const std::shared_ptr<TPDFObjectStreamCache>& ObjectStreams() const { return FObjectStreams; }

 private:
  std::string ReadAt(int64_t Position, int64_t Count);
  // The object's text is parsed into Arena, the head alone when it is a plain stream; nil when
  // the head is not enough to tell (the caller then parses the whole text).
  TPDFObject* ParseStreamHead(int32_t ObjectNumber, int32_t Generation, int64_t Start, int64_t Extent,
                              TPDFStructure& Arena, std::optional<TPDFStoredRange>& Data, bool& Missing);
  // CutStreamData over the file between DataStart and TextEnd, by windows.
  std::optional<TPDFStoredRange> CutStoredData(int64_t DataStart, int64_t TextEnd, int64_t Declared);
  // The first Needle at or after From that ends by To; -1 when none.
  int64_t FindForward(int64_t From, int64_t To, std::string_view Needle);
  TPDFObject* ResolveLength(int32_t ObjectNumber);
  const TPDFObjectStream* LoadObjectStream(int32_t StreamObjectNum);

  TStream& FInput;
  const TPDFFileIndex& FIndex;
  std::shared_ptr<TBlockReadCache> FBlocks;  // every read of object text goes through it
  std::shared_ptr<TPDFObjectStreamCache> FObjectStreams;
  std::unordered_set<int32_t> FLoadingObjectStreams;
  int FFetchDepth = 0;
};

}  // namespace zenta
