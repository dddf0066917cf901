#pragma once
// Reads one PDF file object by object without loading it whole and without building a document:
// the file index (TPDFFileIndex: header, cross-reference chain, repairs, object extents, trailers,
// by the same rules as the document loader), positioned reads of any object on demand
// (TPDFIndexedFile), parsed into an arena the caller gives or into the reader's own arena through a
// small first-in-first-out cache. It also prepares the trailer for a rewrite of the file
// (FixTrailer). The split, the join and the decrypted copy read every object through it.
//
// A file whose cross-reference data cannot be read, or leads to no catalog with a page tree, is
// read through the repair scan (the index does that): Repaired() tells so.
//
// Robustness: the entry table is a hash map (a hostile object number allocates nothing large),
// object numbers above kMaxObjectNumber and entries beyond a budget set by the file's size are
// dropped as damage, nested fetches (a stream /Length or an object stream that leads back to
// itself) are cut, and decoded object streams are held within a memory budget.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/direct/TDizazPDFErrorCode.h"
#include "engine/xref/TDizazPDFReaderState.h"
#include "engine/xref/TDizazPDFXRefEntry.h"
#include "engine/xref/TPDFIndexedFile.h"

namespace zenta {

class TBlockReadCache;
class TPDFDictionary;
class TPDFIndRef;
class TPDFObject;
class TPDFObjectStreamCache;
class TPDFStructure;
class TStream;

class TDizazPDFReader {
 public:
  static constexpr int kObjectCacheSize = 100;
  // Larger object numbers are not taken from the file, so that the reader's object count plus
  // another file's count, or plus one for a new object, always fits 32 bits.
  static constexpr int32_t kMaxObjectNumber = TPDFFileIndex::kMaxObjectNumber;

  using TNotifyEvent = std::function<void(TDizazPDFReader& Sender)>;
  // Lets the owner of a changed-object table answer a number before the cache does (nil: not
  // changed). Every fetch through the cache, including references resolved in the reader's arena,
  // asks it first, so a changed object is never replaced by a fresh parse.
  using TFindChangedObjectEvent = std::function<TPDFObject*(int32_t ObjectNumber)>;

  // The stream is not owned and must stay open and unchanged while the reader lives. Opening never
  // raises for a bad file: see ErrorCode.
  explicit TDizazPDFReader(TStream& InputStream);
  // Opens InputStream with what an earlier reader of the same unchanged file learnt (State()):
  // nothing of the cross-reference data is read again, the trailers are parsed afresh from their
  // text. With Blocks (that reader's Blocks()) the file's blocks it read are not read again
  // either, and with ObjectStreams (its ObjectStreams(), of a file that is not protected) nor are
  // the object streams it decoded. The caller vouches that the file is the same.
  TDizazPDFReader(TStream& InputStream, std::shared_ptr<const TDizazPDFReaderState> State,
                  std::shared_ptr<TBlockReadCache> Blocks = nullptr,
                  std::shared_ptr<TPDFObjectStreamCache> ObjectStreams = nullptr);
  ~TDizazPDFReader();
  TDizazPDFReader(const TDizazPDFReader&) = delete;
  TDizazPDFReader& operator=(const TDizazPDFReader&) = delete;

  TDizazPDFErrorCode ErrorCode() const { return FErrorCode; }
  // What opening learnt, for a later reader of the same file; nil unless opening succeeded.
  std::shared_ptr<const TDizazPDFReaderState> State() const;
  // The blocks of the file read so far (held on while a later reader of the same file uses them).
  std::shared_ptr<TBlockReadCache> Blocks() const { return FFile->Blocks(); }
  // The object streams decoded so far, likewise. Once decryption is set (SetObjectDecryption) they
  // are the reader's own, decoded from decrypted data, and must not be handed to another reader.
  std::shared_ptr<TPDFObjectStreamCache> ObjectStreams() const { return FFile->ObjectStreams(); }
  // The entry table and the trailer were rebuilt by the repair scan.
  bool Repaired() const { return FState->Repaired; }
  // Version text from the header ("1.4"); may be empty ("%PDF-" followed by a letter).
  const std::string& Version() const { return FState->Version; }
  // 1-based position of "%PDF-": in the first 1024 bytes, else the first in the file; 0 when only
  // "%!PS-Adobe-" was found, or no header at all (such a file is read as other readers read it).
  int HeaderPosition() const { return FState->HeaderPosition; }
  int64_t LastXRefPos() const { return FState->LastXRefPos; }
  bool HasXRefStream() const { return false; }
  bool IsEncrypted() const { return FIsEncrypted; }
  // A protected file's objects are decrypted as they are parsed, once its security handler is
  // given here (a password passed): every object stored on its own with its number's key, the
  // objects of an object stream with their stream. What was read before is forgotten and read
  // again. Nil stops decryption. Streams are then always parsed whole (GetObjectHead included).
  using TObjectCryptEvent = std::function<void(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum)>;
  void SetObjectDecryption(TObjectCryptEvent Decrypt);
  // What the reader parses is plain: the file is not protected, or its objects are decrypted.
  bool ReadsPlain() const { return !FIsEncrypted || FDecrypting; }
  TPDFStructure& ReaderStructure() const { return *FStructure; }
  // The first trailer read (for a file whose newest section is a cross-reference stream, that
  // stream's dictionary), once opening succeeded; nil otherwise.
  TPDFDictionary* TrailerDict() const { return FTrailerDict; }
  TPDFDictionary* PreviousTrailer() const {
    return FPreviousTrailers.empty() ? nullptr : FPreviousTrailers.front();
  }
  // Every trailer in the order read, newest section first.
  const std::vector<TPDFDictionary*>& PreviousTrailers() const { return FPreviousTrailers; }
  // The largest object number the cross-reference data reported (-1 when it reported none).
  int32_t ObjectCount() const { return static_cast<int32_t>(FState->TableLength - 1); }

  // The entry of ObjectNumber when one was stored for it; nil otherwise.
  const TDizazPDFXRefEntry* Entry(int32_t ObjectNumber) const;
  // Numbers 1..ObjectCount whose entry is in use or compressed, ascending: what a whole-file copy
  // visits (it need not walk every number up to ObjectCount).
  std::vector<int32_t> UsedObjectNumbers() const;

  // Structure given: a fresh parse into it; nil: through the cache.
  TPDFObject* GetObject(int32_t ObjectNumber, TPDFStructure* Structure);
  // Parses the object into Structure (nil: the reader's arena); nil when there is no object text.
  // A stream gets the data found between "stream" and "endstream" and /Length set to its size.
  TPDFObject* GetRawObject(int32_t ObjectNumber, TPDFStructure* Structure);
  // As GetRawObject into Structure, except that a stream stored plainly in the file comes without
  // its data: Data then says where its stored bytes lie (see TPDFIndexedFile::ParseObjectHead),
  // for a copy by ranges from InputStream().
  TPDFObject* GetObjectHead(int32_t ObjectNumber, TPDFStructure& Structure,
                            std::optional<TPDFStoredRange>& Data);
  TStream& InputStream() const { return FStream; }
  // The bytes of Data, whole (raises EReadError when the file holds fewer).
  std::string ReadStoredData(const TPDFStoredRange& Data);
  // A parse into the reader's arena, kept among the last kObjectCacheSize distinct objects (first
  // in, first out). An object dropped from the cache stays alive in the arena. Missing objects are
  // not cached.
  TPDFObject* GetCachedObject(int32_t ObjectNumber);
  // From now on the cache answers ObjectNumber with the object parsed from Text into the reader's
  // arena instead of the file's object (the changed-object lookup still comes first): for what an
  // earlier reader of the same unchanged file learnt and keeps in a shorter form. The split keeps
  // the root node of a page tree without its /Kids, which its page index holds, so that a tree
  // of thousands of pages under one node is not parsed again for each output.
  void UseStandIn(int32_t ObjectNumber, std::string_view Text);
  // The object's text after its "obj" keyword; empty when there is none or its "n g obj" header
  // names another number.
  std::string GetObjectSource(int32_t ObjectNumber);
  std::string GetObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index);
  // Locates the stream data in an object's text (0-based start and length).
  bool IsStream(std::string_view Content, size_t& SStart, size_t& SLen);

  // The dictionary a trailer key names (first trailer that yields an object, references resolved
  // through the cache), nil unless a dictionary.
  TPDFDictionary* FindDict(std::string_view Name);
  // The value of Name in the first trailer that has the key, when it is a reference.
  TPDFIndRef* FindDictRef(std::string_view Name);

  // The generation; 0 for a compressed object and outside 1..ObjectCount.
  int32_t GetGenNum(int32_t ObjectNumber) const;
  // Byte offset of a non-compressed entry (0 for an unreported number); -1 for a compressed
  // object and outside 1..ObjectCount.
  int64_t GetObjectPosition(int32_t ObjectNumber) const;
  bool IsCompact(int32_t ObjNum) const;

  // Prepares TrailerDict for a rewrite: /Size, /Info and /Root from older trailers when missing,
  // a new second /ID item (or a new /ID, which fires OnIDChange), cross-reference keys removed.
  void FixTrailer();

  TNotifyEvent OnIDChange;
  TFindChangedObjectEvent OnFindChangedObject;

 private:
  void HookStructure();
  // Takes the trailers from the index; ecBadTrailer when none reads.
  void TakeTrailers();
  TPDFObject* ResolveThroughCache(TPDFObject* Value);

  TStream& FStream;
  std::unique_ptr<TPDFStructure> FStructure;
  TDizazPDFErrorCode FErrorCode = TDizazPDFErrorCode::ecNone;
  bool FIsEncrypted = false;
  bool FDecrypting = false;
  TPDFDictionary* FTrailerDict = nullptr;
  std::vector<TPDFDictionary*> FPreviousTrailers;

  // The header, the cross-reference table (only filled entries) and the offsets that end object
  // texts; never changed once opened, and shared with later readers of the same file.
  std::shared_ptr<const TDizazPDFReaderState> FState;
  std::unique_ptr<TPDFIndexedFile> FFile;

  std::deque<std::pair<int32_t, TPDFObject*>> FCacheOrder;
  std::unordered_map<int32_t, TPDFObject*> FCacheIndex;
  std::unordered_map<int32_t, TPDFObject*> FStandIns;

  // Fetches in progress: a number met again inside its own fetch is a cycle.
  std::unordered_set<int32_t> FParsing;
};

}  // namespace zenta
