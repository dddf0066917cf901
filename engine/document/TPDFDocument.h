#pragma once
// A whole PDF document: its source (the text given, or the file it was loaded from, read on demand:
// TPDFDocumentSource), the arena that owns every object, one lazily parsed TPDFIndObj per indirect
// object, and the trailer. Loading reads the cross-reference data (or, when it is damaged, rebuilds
// the object table by a scan of the file) and builds the object table; objects are parsed on first
// use.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/TVRXSortedUniqueIntegerList.h"
#include "engine/base/WideText.h"
#include "engine/document/TPDFDocumentSource.h"
#include "engine/document/TVRXLoadResult.h"
#include "engine/syntax/TPDFStructure.h"
#include "engine/xref/TPDFXRefEntry.h"

namespace zenta {

class TOrlithPDFLibraryXMP;
class TPDFArray;
class TPDFBufferedOutput;
class TPDFDictionary;
struct TPDFFileIndex;
class TPDFIndexedFile;
class TPDFIndObj;
class TPDFIndRef;
class TPDFObject;
class TPDFObjectStream;
class TPDFStream;
class TStream;
class TZentaPDFWideFileStream;

class TPDFDocument {
 public:
  TPDFDocument();
  virtual ~TPDFDocument();
  TPDFDocument(const TPDFDocument&) = delete;
  TPDFDocument& operator=(const TPDFDocument&) = delete;

  // Loading. A refused or failed load leaves the document empty. LoadFromFile raises
  // EFCreateError when the file cannot be opened; engine exceptions while reading make the
  // result lrError, and only a failure that is not the engine's (out of memory, a fault) passes.
  TVRXLoadResult LoadFromFile(const WideString& FileName, const WideString& Password);
  // Reads InStream from its position to its end.
  TVRXLoadResult LoadFromStream(TStream& InStream, const WideString& Password);
  TVRXLoadResult LoadFromString(std::string Source, const WideString& Password);

  // A new document of one empty 612 x 792 page: the page tree, the page, the catalog and an
  // empty information dictionary, numbered 1 to 4, and a new identifier. Always true.
  bool CreateBlank();
  // An empty document: no objects, an empty trailer, no metadata editor.
  void ClearDocument();

  // Saving writes the whole document anew: header, every object in list order (objects of
  // object streams as plain objects; object and cross-reference streams left out), one classic
  // cross-reference table, the trailer. Objects nothing parsed yet are parsed aside, written and
  // dropped, so a save holds one such object at a time. False when anything fails; the stream then
  // holds what was written.
  bool SaveToStream(TStream& Stream);
  // Writes a file aside and renames it over FileName when complete: a failed save returns false
  // with FileName as it was (also when it is the file the document was loaded from) and nothing
  // left beside it.
  bool SaveToFile(const WideString& FileName);
  // The saved file's bytes; empty when the save fails.
  std::string SaveToString();

  // The catalog, the trailer's /Root (a reference followed); a new empty one, registered as a new
  // object, when it is not a dictionary.
  TPDFDictionary* GetRootDict();
  // The catalog's /Pages (a reference followed); nil when it is not a dictionary.
  TPDFDictionary* GetPagesDict();

  // Registers Obj (of this document's arena) as a new indirect object numbered one past the
  // largest number the document has held, generation 0; numbers freed by deletions are never
  // taken again. The trailer's /Size follows.
  TPDFIndObj* NewIndObj(TPDFObject* Obj);
  // NewIndObj, and a new reference to it.
  TPDFIndRef* NewObjRef(TPDFObject* AObj);
  TPDFIndRef* NewEmptyDictRef();

  // Document information: the trailer's /Info (a reference followed), made as a new object when
  // it is not a dictionary.
  TPDFDictionary* GetInfoDict();
  // The bytes of an entry: a string's bytes, a stream's decoded data (a reference followed); empty
  // for anything else.
  std::string GetRawInfo(std::string_view Key);
  // GetRawInfo as a text string: UTF-16BE after FE FF, UTF-16LE after FF FE, UTF-8 after EF BB BF,
  // else PDFDocEncoding.
  WideString GetInfo(std::string_view Key);
  // Stores bytes: an existing string gets them in place; anything else is replaced by a new
  // literal string.
  void SetRawInfo(std::string_view Key, std::string Value);
  // Stores Value as a text string (PDFDocEncoding when it can, else UTF-16BE) and, for the keys
  // the metadata packet mirrors, sets its property too.
  void SetInfo(std::string_view Key, const WideString& Value);
  // The trailer's /ID (a reference followed) when it is an array; otherwise a new identifier
  // replaces it. An encrypted document's identifier is part of its keys and is never replaced:
  // nil when it has no usable one.
  TPDFArray* GetID();
  // Item Part of GetID when it is a string: its bytes, with Options = 1 as upper-case hex.
  // Empty otherwise.
  std::string GetDocID(int Part, int Options);

  // The catalog's /Metadata packet: the decoded data of a stream of /Type /Metadata and /Subtype
  // XML; empty otherwise.
  std::string GetMetadata();
  // Stores XMP as the catalog's /Metadata stream, uncompressed (a new stream object when there is
  // none).
  void SetMetadata(std::string XMP);
  // Mode 2 (PDF/A-1b identification in the packet), only for a document not loaded from a file.
  bool SetPDFAMode(int NewMode);
  int PDFAMode() const { return FPDFAMode; }
  // The metadata editor, made by the first SetInfo or SetPDFAMode; nil before.
  TOrlithPDFLibraryXMP* XMP() const { return FXMP.get(); }

  // The object with number ObjNum (the generation is not compared); nil when there is none.
  TPDFIndObj* FindObj(int32_t ObjNum, int32_t GenNum = 0) const;
  int GetObjCount() const { return static_cast<int>(FIndObjList.size()); }
  // The objects in list order (file-offset order after a load); nil out of range.
  TPDFIndObj* IndObj(int Index) const;
  // The text of IndObj as the file holds it: a view into the source, or for an object inside an
  // object stream a text built in Storage ("N G obj", CR, the object's bytes; a null object when
  // the object stream does not hold it).
  std::string_view GetObjectSource(const TPDFIndObj& IndObj, std::string& Storage);

  TPDFStructure& Structure() { return FStructure; }
  // Never nil: an empty document has an empty trailer.
  TPDFDictionary* Trailer() const { return FTrailer; }
  const TPDFDocumentSource& Source() const { return FSource; }
  const std::string& Version() const { return FVersion; }
  // A version other than digit, dot, digit is held as "1.4", so that every saved header names one.
  void SetVersion(std::string Value);
  bool Changed() const { return FChanged; }
  // The last load rebuilt the object table by scanning the file.
  bool Repaired() const { return FRepaired; }
  bool Linearized() const { return FLinearized; }
  bool NoPagesDict() const { return FNoPagesDict; }
  // The largest object number the document has held: met in the cross-reference data or given
  // to a new object.
  int32_t MaxObjNum() const { return FMaxObjNum; }
  // The object-stream caches made so far (each object stream is decoded once).
  int ObjectStreamCount() const { return static_cast<int>(FObjectStreams.size()); }

  // Spool file for re-serialised objects. SetTempFileName deletes an existing file of that name
  // and creates it empty; False when that fails. Texts spooled under an earlier name are taken
  // back into memory first.
  bool SetTempFileName(const WideString& FN);
  bool HasTempFile() const { return !FTempFileName.empty(); }
  const WideString& TempFileName() const { return FTempFileName; }
  // Appends one record (number, length, text) to the spool file, opening it when needed. False,
  // with nothing stored, without a spool file, for empty Data, or when the write fails.
  bool StoreData(int32_t ObjNum, std::string_view Data);
  // The text last stored under ObjNum; empty when there is none.
  std::string GetData(int32_t ObjNum);

  // Security seam. A standard security handler attaches through these: OnTryPassword checks one
  // password and tells which one matched; OnDecryptObject and OnEncryptObject convert every string
  // and stream datum of one indirect object with that object's key. Without a handler an
  // encrypted document opens with no password matched (lrWrongPassword).
  using TPDFPasswordEvent =
      std::function<void(const WideString& Password, bool& IsUserPassword, bool& IsOwnerPassword)>;
  using TPDFObjectCryptEvent = std::function<void(TPDFObject& Obj, int32_t ObjNum, int32_t GenNum)>;
  TPDFPasswordEvent OnTryPassword;
  TPDFObjectCryptEvent OnDecryptObject;
  TPDFObjectCryptEvent OnEncryptObject;
  // The trailer names an encryption dictionary.
  bool IsEncrypted() const;
  // Encrypted and a password matched, so objects can be decrypted.
  bool CanDecrypt() const;
  bool IsUserPassword() const { return FIsUserPassword; }
  bool IsOwnerPassword() const { return FIsOwnerPassword; }
  bool UserPasswordBlank() const { return FUserPasswordBlank; }

  // What the file index of the last load holds.
  TVRXSortedUniqueIntegerList XRefObjLoaded;  // numbers of the objects in the table
  std::vector<TPDFXRefEntry> XRefTable;       // entries in use or compressed, by number
  std::vector<int64_t> XRefPosList;           // section starts read, newest first

  int64_t SourceFileSize = 0;
  WideString SourceFileName;

 private:
  friend class TPDFIndObj;

  void InitDocument();
  // Forgets everything a load produced, so that a second parse starts afresh.
  void ResetLoadState();

  // Loads from the source set (FSource) with a fresh state; a failed load clears the document.
  TVRXLoadResult LoadSource(const WideString& Password);
  TVRXLoadResult ParseDocument(const WideString& Password);
  TVRXLoadResult PasswordStep(const WideString& Password);
  // The version, the trailer and the object list from the file index; false without a trailer.
  bool TakeIndex(const TPDFFileIndex& Index);
  void SortObjectIndex();
  // /Root /Pages, references followed, without creating anything; nil when it is not a dictionary.
  TPDFDictionary* FindPagesDict() const;
  void CheckLinearization();
  // The trailer's value of Key with one reference followed.
  TPDFObject* TrailerValue(std::string_view Key) const;
  // A new identifier array: two equal hex strings, the MD5 of the time and random bytes.
  TPDFArray* NewIdentifier();
  TOrlithPDFLibraryXMP& MetadataEditor();
  void WriteDocument(TStream& Stream);
  // Writes the unchanged object IndObj (nothing parsed it) with the data of a stream stored plainly
  // in the source copied by ranges; false, with nothing written, when it is no such stream.
  bool WriteStoredStream(TPDFIndObj& IndObj, TPDFBufferedOutput& Out);

  void IndObjLookup(TPDFIndRef& Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj);
  // The cache of the object stream with number ObjStrNum, made on first use; nil when that object
  // is missing or is not an object stream.
  const TPDFObjectStream* ObjectStreamOf(int32_t ObjStrNum);
  // Drops the cache attached to Stream (its object is being replaced).
  void ReleaseObjectStream(TPDFStream& Stream);

  void CloseSpool();
  void UnspoolAll();

  // Objects are parsed inside each other (a /Length reference, the object stream of a compressed
  // object); past this depth an object not yet parsed is not parsed, which ends any chain.
  static constexpr int kMaxNestedDecodes = 32;
  int FDecodeDepth = 0;

  std::string FVersion;
  TPDFDocumentSource FSource;
  // The file index of the last load and the source read through it, for the save's copies of
  // unchanged stream data by ranges; nil without a loaded source.
  std::shared_ptr<const TPDFFileIndex> FIndex;
  std::unique_ptr<TPDFIndexedFile> FIndexedSource;
  TPDFStructure FStructure;
  std::vector<std::unique_ptr<TPDFIndObj>> FIndObjList;
  std::vector<int32_t> FIndObjIndex;  // object numbers, ascending
  std::vector<int32_t> FIndObjKey;    // for each position of FIndObjIndex, the index into FIndObjList
  TPDFDictionary* FTrailer = nullptr;
  std::vector<std::unique_ptr<TPDFObjectStream>> FObjectStreams;

  bool FChanged = false;
  bool FRepaired = false;
  bool FLinearized = false;
  bool FNoPagesDict = false;
  bool FPDFAModePossible = true;
  int FPDFAMode = 0;
  // The largest number an object of the document has had (the file's table included).
  int32_t FMaxObjNum = 0;
  std::unique_ptr<TOrlithPDFLibraryXMP> FXMP;

  WideString FPassword;
  bool FIsUserPassword = false;
  bool FIsOwnerPassword = false;
  bool FUserPasswordBlank = false;

  // Spool file: its name, the open stream while texts are spooled, and where each number's latest
  // record lies (offset of its text, length).
  WideString FTempFileName;
  std::unique_ptr<TZentaPDFWideFileStream> FMainFS;
  struct TSpoolRecord {
    int64_t Offset = 0;
    uint32_t Length = 0;
  };
  std::unordered_map<int32_t, TSpoolRecord> FSpoolIndex;
  int64_t FLastDataPos = 0;
};

}  // namespace zenta
