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
#include <unordered_set>
#include <vector>

#include "engine/base/TPDFImageList.h"
#include "engine/base/TVRXSortedUniqueIntegerList.h"
#include "engine/base/WideText.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/document/TPDFDocumentResources.h"
#include "engine/document/TPDFDocumentSource.h"
#include "engine/document/TVRXLoadResult.h"
#include "engine/interactive/TPDFForm.h"
#include "engine/security/TPDFEncryption.h"
#include "engine/syntax/TPDFStructure.h"
#include "engine/xref/TPDFXRefEntry.h"

namespace zenta {

class TOrlithPDFLibraryXMP;
class TPDFArray;
class TPDFDictionary;
struct TPDFFileIndex;
class TPDFImage;
class TPDFIndexedFile;
class TPDFIndObj;
class TPDFIndRef;
class TPDFObject;
class TPDFObjectStream;
class TPDFOutputWriter;
class TPDFSecurityHandler;
class TPDFPageTree;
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

  // Saving writes the whole document anew: header, every object the trailer reaches in list
  // order (objects of object streams as plain objects; object and cross-reference streams and
  // objects nothing reaches left out), one classic cross-reference table, the trailer. Objects
  // nothing parsed yet are parsed aside, written and dropped, so a save holds one such object at
  // a time. False when anything fails; the stream then holds what was written.
  bool SaveToStream(TStream& Stream);
  // Writes a file aside and renames it over FileName when complete: a failed save returns false
  // with FileName as it was (also when it is the file the document was loaded from) and nothing
  // left beside it.
  bool SaveToFile(const WideString& FileName);
  // The system's error number behind the last failed save (a full disk: ENOSPC), 0 when the
  // save succeeded or failed for another reason.
  int SaveSystemError() const { return FSaveSystemError; }
  // The saved file's bytes; empty when the save fails.
  std::string SaveToString();

  // The catalog, the trailer's /Root (a reference followed); a new empty one, registered as a new
  // object, when it is not a dictionary.
  TPDFDictionary* GetRootDict();
  // The catalog's /Pages (a reference followed); nil when it is not a dictionary.
  TPDFDictionary* GetPagesDict();

  // Registers Obj (of this document's arena) as a new indirect object numbered one past the
  // largest number the document has held, generation 0; numbers freed by deletions are never
  // taken again. That lies past the source's table, whose references past it are read as null
  // (LargestNumberOf): no reference of the source names a new object. The trailer's /Size follows.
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
  // The value IndObj's text gives (ParseIndirectObjectValue of GetObjectSource's text: no stream
  // data), parsed into Arena; an object of an object stream is parsed where the stream holds it.
  TPDFObject* ParseObjectValue(const TPDFIndObj& IndObj, TPDFStructure& Arena, std::string& Storage);
  // The largest number a reference in IndObj's text names (TPDFStructure::DecodeWithLength): the
  // largest of the source's table for a text of the source, whose references past it name
  // nothing, so that none of them names an object the document numbers past the table; any for a
  // text the document made (re-serialised), whose references may name such objects.
  int32_t LargestNumberOf(const TPDFIndObj& IndObj) const;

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
  // The file loaded begins with a linearization dictionary: its first object is a dictionary with
  // /Linearized that nothing of the document reaches (a catalog carrying the key is the catalog).
  // The dictionary is left as it is: a save writes only what the trailer reaches.
  bool Linearized();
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

  // ---- Standard security handler ----------------------------------------------------------------
  // The document installs its own handler on the three events above when it is made. One handler
  // reads the loaded file (its /Encrypt and /ID, the password step, decryption on first access);
  // Encrypt gives the document a second one, for the file it saves next. Without Encrypt, a
  // protected document is saved with the encryption it was loaded with.
  //
  // Reads the trailer's /Encrypt and first /ID string for the password step; a password that
  // passed before must pass again. Loading calls it.
  void ExtractEncryption();
  // The state of the encryption in force (the new one after Encrypt).
  TPDFEncrypted GetEncrypted() const;
  // Its key length in bits; 0 without an accepted /Encrypt dictionary.
  int32_t EncryptionStrength() const;
  TPDFEncryptionStrength EncryptionStrengthKind() const;
  const TPDFEncryption& Encryption() const;
  // New encryption for the next save: new keys for the passwords (an empty owner password takes
  // the user password's place), a new /Encrypt object, an identifier when the trailer has none.
  // The passwords count as the owner's. False, changing nothing, for a strength the engine does
  // not write (es48Bit, esVariable) and for a document whose own encryption it cannot read.
  bool Encrypt(const std::string& Owner, const std::string& User, TPDFEncryptionStrength Strength,
               TPDFPermissions Perm, TPDFExtraPermissions ExtraPerm);
  // The permission word in force, from the permission sets, or set as given.
  void BuildPermKey();
  void SetPermKey(uint32_t P);
  uint32_t PermKey() const;
  bool MalformedPermKey() const;
  TPDFPermissions Permissions() const;
  TPDFExtraPermissions ExtraPermissions() const;
  // The handler in force (the new one after Encrypt).
  const TPDFSecurityHandler& Security() const;
  // Parses (and so decrypts) object ObjNum and every object it leads to through references, each
  // once; nothing when there is no such object or it was decrypted before. For a page, that is the
  // page and everything it refers to.
  void PageTreeDecrypt(int32_t ObjNum, int32_t GenNum);
  // The same for every object Obj leads to through references (in dictionaries, arrays and stream
  // dictionaries).
  void DecryptReferences(TPDFObject* Obj);
  // Parses (and so decrypts) every object not held in an object stream and, with Recode, re-
  // serialises it into a text of its own (spooled when the document has a spool file). Decrypted
  // objects stay marked plain, so that none is decrypted twice. An object that fails to parse or
  // to re-serialise is passed over.
  void LoadAllObjects(bool Recode);

 private:
  TPDFSecurityHandler& OutputSecurity() const;
  void InstallSecurityHandler();
  // After a password passed: object-stream caches made from encrypted data are made again.
  void ForgetObjectsReadEncrypted();
  // The text of Indirect's object encrypted as object FileNumber of the file being written; the
  // object stays plain.
  void OutputEncryptedObject(TPDFIndObj& Indirect, int32_t FileNumber, std::string& Text);
  // Parses every object Pending leads to through references, each number once (Visited).
  void ParseReferencedObjects(std::vector<TPDFObject*> Pending, std::unordered_set<int32_t>& Visited);
  std::unique_ptr<TPDFSecurityHandler> FSecurity;
  std::unique_ptr<TPDFSecurityHandler> FNewSecurity;

 public:
  // ---- end of the standard security handler ------------------------------------------------------
  // ---- Pages, page deletion and outlines ----------------------------------------------------
  // The page tree of the catalog's /Pages, made on first use with page 1 selected; a load or a
  // clear drops it.
  TPDFPageTree& PageTree();
  // The number of pages the tree holds.
  int PageCount();
  // Removes pages StartPage..StartPage+PageCount-1 (clipped to the document) from the file. The
  // tree loses them; what still leads to one is mended: outline items lose their /Dest or GoTo
  // /A, links to one leave their page's /Annots, named destinations and an /OpenAction naming
  // one go, widgets of deleted pages leave the form (a field left without widgets goes too), and
  // any other reference to one becomes null. Then every object the trailer reached before but
  // reaches no longer fires OnDeleteObj and leaves the document (a free entry when saved).
  // Nothing still reachable changes otherwise. Answers the number of pages taken out.
  int DeletePages(int StartPage, int PageCount);
  // The same for a list of page numbers (any order; repeats and numbers out of range ignored).
  int DeletePageList(const std::vector<int>& Pages);
  // The catalog the trailer names shows, through its /Pages, exactly the pages of the tree, in
  // order: what a save writes holds the pages kept. A walk of the tree in memory, asked after a
  // deletion so that an output that lost them is never reported as written.
  bool CatalogReachesPages();
  using TPDFDeleteObjEvent = std::function<void(int32_t ObjNum, int32_t GenNum)>;
  TPDFDeleteObjEvent OnDeleteObj;
  // Drops the object numbered (ObjNum, GenNum) from the document; nothing when there is none.
  void DeleteIndObj(int32_t ObjNum, int32_t GenNum);
  // The catalog's /Outlines as a reference: an /Outlines or /Outline dictionary, or one of
  // another type that has /First, kept (made indirect, /Type /Outlines); otherwise a new empty
  // dictionary.
  TPDFIndRef* GetOutlinesRef();
  // Outline items below the root (GetOutlinesRef first); walks end at an item met again.
  int OutlineCount();
  // Item Index (1-based, pre-order); nil when there is none.
  TPDFIndRef* GetOutlineFromIndex(int Index);
  // Removes /Dest, or a GoTo /A, from the item when its explicit destination names one of
  // PageRefs.
  void UnlinkOutlineFromPageList(TPDFIndRef* OutlineRef, const std::vector<TPDFIndRef*>& PageRefs);
  // A new last child of ParentRef (nil: the root) leading to page DestPage at DestPosition.
  TPDFIndRef* NewOutline(TPDFIndRef* ParentRef, const WideString& Title, int DestPage, double DestPosition);
  // The catalog's /Pages when it is a reference, else nil.
  TPDFIndRef* GetPagesRef();
  // On the dictionary Ref leads to: Key removed, then set to Value unless Value is nil.
  void SetRefDictValue(TPDFIndRef* Ref, std::string_view Key, TPDFObject* Value);
  // ---- end of pages, page deletion and outlines ----------------------------------------------

  // What the file index of the last load holds.
  TVRXSortedUniqueIntegerList XRefObjLoaded;  // numbers of the objects in the table
  std::vector<TPDFXRefEntry> XRefTable;       // entries in use or compressed, by number
  std::vector<int64_t> XRefPosList;           // section starts read, newest first

  int64_t SourceFileSize = 0;
  WideString SourceFileName;

 private:
  friend class TPDFIndObj;

  // Notes the system's error number of the exception being handled by a failed save.
  void NoteSaveFailure() noexcept;
  int FSaveSystemError = 0;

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
  // /Root, its reference followed, without creating anything; nil when it is not a dictionary.
  TPDFDictionary* FindCatalog() const;
  // /Root /Pages, references followed, without creating anything; nil when it is not a dictionary.
  TPDFDictionary* FindPagesDict() const;
  // The trailer's value of Key with one reference followed.
  TPDFObject* TrailerValue(std::string_view Key) const;
  // A new identifier array: two equal hex strings, the MD5 of the time and random bytes.
  TPDFArray* NewIdentifier();
  TOrlithPDFLibraryXMP& MetadataEditor();
  void WriteDocument(TStream& Stream);
  // Writes the unchanged object IndObj (nothing parsed it) with the data of a stream stored plainly
  // in the source copied by ranges, or drops it when it is an object or cross-reference stream:
  // true. False, with nothing written, when it is no such stream.
  bool WriteStoredStream(TPDFIndObj& IndObj, TPDFOutputWriter& Writer);

  void IndObjLookup(TPDFIndRef& Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj);
  // The cache of the object stream with number ObjStrNum, made on first use; nil when that object
  // is missing or is not an object stream.
  const TPDFObjectStream* ObjectStreamOf(int32_t ObjStrNum);
  // Drops the cache attached to Stream (its object is being replaced).
  void ReleaseObjectStream(TPDFStream& Stream);

  void CloseSpool();
  void UnspoolAll();

  // ---- Pages, page deletion and outlines (private) ------------------------------------------
  // An object the reach walk parsed aside (not read yet, parsed without its stream data), by its
  // place in the object list, handed over before the walk lets it go.
  using TParsedAsideEvent = std::function<void(size_t ListIndex, const TPDFObject& Value)>;
  // The objects Starts reach (themselves included), not entering Blocked, in ascending order;
  // LeadingToBlocked (when given) gets those among them that name one of Blocked; OnParsedAside
  // (when set) gets each object parsed aside.
  std::vector<int32_t> ReachableObjects(std::vector<int32_t> Starts,
                                        const std::unordered_set<int32_t>& Blocked,
                                        std::vector<int32_t>* LeadingToBlocked = nullptr,
                                        const TParsedAsideEvent& OnParsedAside = {});
  // Mends what leads to the pages Gone (object numbers), see DeletePages; Cut gets the references
  // of every value it takes out.
  void UnlinkDeletedPages(const std::unordered_set<int32_t>& Gone, std::vector<int32_t>& Cut);
  // The shared resource dictionaries (one object, or one a node holds for the pages under it)
  // the pages Pages (1-based) use, as keys for LeaveOutUnpaintedPictures.
  std::unordered_set<int64_t> SharedResourceKeys(const std::vector<int>& Pages);
  // Pages that use one of the shared resource dictionaries SharedWithRemoved get a copy of it
  // whose /XObject lists only what their contents paint; the dictionary itself, which forms or
  // annotations may name, is not changed. Nothing changes for a group of pages when one of their
  // contents cannot be read whole.
  void LeaveOutUnpaintedPictures(const std::unordered_set<int64_t>& SharedWithRemoved);
  // Drops the objects Numbers (OnDeleteObj for each), object streams left empty with them unless
  // Reached holds their number.
  void DropObjects(const std::unordered_set<int32_t>& Numbers, const std::unordered_set<int32_t>& Reached);
  std::unique_ptr<TPDFPageTree> FPageTree;
  // ---- end of pages, page deletion and outlines (private) -----------------------------------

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
  // ==== Resource registries, catalog settings and whole-document edits ===========================
  // Fonts, pictures, graphics states, tiling patterns and optional-content groups the painter puts
  // on pages, each made once and named by a prefix and a random tag; the catalog's viewer settings
  // and the form model; edits of the document as a whole. (TPDFDocumentFonts.cpp,
  // TPDFDocumentImages.cpp, TPDFDocumentStates.cpp, TPDFDocumentOCG.cpp, TPDFDocumentCatalog.cpp,
  // TPDFDocumentPageSettings.cpp, TPDFDocumentHTMLFonts.cpp, TPDFDocumentMerge.cpp,
  // TPDFDocumentEdits.cpp.)
 public:
  // 1: embedded font files are Flate-compressed.
  int CompressFonts = 0;
  // Resources made so far (fonts, pictures, states, patterns); forms' standard fonts not counted.
  int IndexCount() const { return FIndexCount; }
  // Room for Count more objects in the object list.
  void ReserveIndObj(int Count);

  // Fonts: nil (and nothing registered) when the font cannot be made.
  TPDFFont* NewStdFont(TPDFStdFont StdFont);
  TPDFFont* NewTrueTypeFont(const std::string& FontName, bool Embed, bool Force, bool LoadKernPairs);
  TPDFFont* NewSubsettedTrueTypeFont(const std::string& FontName, std::u16string_view SubsetChars,
                                     int Options);
  // A whole OpenType font with CFF outlines read from Source.
  TPDFFont* NewOpenTypeFont(TStream& Source);
  // A simple TrueType font embedding the TrueType font file read from Source.
  TPDFFont* NewTrueTypeFontFromStream(TStream& Source);
  // A Type 3 font drawn from the outlines of an installed face, glyph space in 1/1000 em.
  TPDFFont* NewSubsettedFont(const std::string& FontName, int CharSet, std::u16string_view SubsetChars);
  // A Type 1 font embedding the font program FileName, measured by the AFM file beside it.
  TPDFFont* NewType1Font(const WideString& FileName);
  // Registers every font dictionary of the document that is not a registered font yet (a CID
  // font only through the Type0 font it belongs to); the number added.
  int FindFonts();
  // A predefined CJK font the viewer supplies (CJKFontID 1..16); nil for another identifier.
  TPDFFont* NewCJKFont(int CJKFontID);
  // A standard font for form fields (an identifier outside 0..13 gives Helvetica), named by its
  // short form name ("Helv") and put in the form's default resources when there is a form. Its
  // reference.
  TPDFIndRef* StandardFont(int StandardFontID);
  // nil out of range.
  TPDFFont* GetFont(int Index) const;
  int GetFontCount() const { return static_cast<int>(FFonts.size()); }
  bool IsFont(const TPDFFont* Font) const;
  // A registered font whose object has these numbers.
  bool FontExists(int32_t ObjNum, int32_t GenNum) const;
  // Names of fonts that pictures drawn from metafiles would not embed; each new picture is told
  // them. Set copies the list, Clear empties it.
  void SetNoEmbedFontList(const std::vector<std::string>& FontList) { FNoEmbedFontList = FontList; }
  void ClearNoEmbedFontList() { FNoEmbedFontList.clear(); }
  const std::vector<std::string>& NoEmbedFontList() const { return FNoEmbedFontList; }

  // Pictures: nil (and nothing registered) when the picture code refuses the data; Refusal, when
  // given, then says why (TPDFImage::RefusalText). Metafiles are not drawn by this engine: always nil.
  TPDFImage* NewImageFromStream(TStream& InStream, int32_t Options, int32_t Compress,
                                std::string* Refusal = nullptr);
  TPDFImage* NewImageFromMetafile(TStream& InMetafile, int32_t Options, int32_t Compress);
  int ImageCount() const { return static_cast<int>(FImages.size()); }
  TPDFImage* Image(int Index) const;
  bool IsImage(const TPDFImage* AImage) const;
  // Takes the picture out of the registry and hands it over; nil when it was not there.
  std::unique_ptr<TPDFImage> ReleaseImage(const TPDFImage* AImage);
  // Image lists of the operations that draw pages, owned by the document like its pictures.
  TPDFImageList* NewImageList();
  bool IsImageList(const TPDFImageList* ImageList) const;
  // Takes the list out of the registry and hands it over; nil when it was not there.
  std::unique_ptr<TPDFImageList> ReleaseImageList(const TPDFImageList* ImageList);

  // The graphics state of an opacity percentage (clamped to 0..100): /ca and /CA of TransPer / 100,
  // made once per document and shared by every page that names it. With a page selected it is
  // named in the page's resources and selected in its painter for what is drawn next.
  TPDFTransparencyGS AddTransparency(int TransPer);
  TPDFBlendModeGS AddBlendMode(TPDFBlendMode BlendMode);
  int TransparencyCount() const { return static_cast<int>(FTransparencyList.size()); }
  // A tiling pattern drawn by the form XObject XObjectStream; nil for a name already used. A form
  // without a rectangular /BBox registers the name without a pattern object and gives nil.
  const TPDFTilingPattern* NewTilingPattern(std::string_view TilingPatternName, TPDFStream* XObjectStream);

  // Optional content: groups in the catalog's /OCProperties.
  TPDFIndRef* NewOCG(const WideString& GroupName);
  int OCGCount();
  // Index counts from 1; nil when that entry is not a reference.
  TPDFIndRef* OCGRef(int Index);
  WideString OCGName(const TPDFIndRef* Group);
  // False when /OCProperties has no /D.
  bool SetOCGVisible(const TPDFIndRef* Group, bool Visible);
  bool GetOCGVisible(const TPDFIndRef* Group);
  bool GetOCGPrintable(const TPDFIndRef*) { return false; }
  std::vector<TPDFPrintOCG> GetPrintOCGList();
  bool DeleteOCG(const TPDFIndRef* Group);

  // Raises the header version to MinVer ("1.7"), never lowers it; MinVer of another shape does
  // nothing. A version shorter than three characters counts as older.
  void SetMinimumVersion(std::string_view MinVer);

  // Catalog settings. Each answers True (a missing catalog is made).
  bool SetPageMode(TPDFPageMode PageMode);
  TPDFPageMode GetPageMode();
  bool SetPageLayout(TPDFPageLayout PageLayout);
  TPDFPageLayout GetPageLayout();
  bool SetBoolViewerPreferences(std::string_view Key, bool Value);
  bool SetNameViewerPreferences(std::string_view Key, std::string_view Value);
  bool SetOpenActionMenu(std::string_view MenuItem);
  bool IsTaggedPDF();
  void SetMarkInfo(bool NewMarkInfo);

  // The form model: made on the first call from the catalog's /AcroForm (also spelt /Acroform).
  bool HasFormData();
  TPDFForm* AcroForm() const { return FAcroForm.get(); }
  // Searches the catalog again.
  bool ResetForm();
  bool ReloadFormData() { return ResetForm(); }
  // A new empty indirect form unless the catalog's /AcroForm is a direct dictionary.
  void NewAcroForm();
  // Registers Font in the form's default resources under its resource name; the number of fonts
  // there, 0 without a form.
  int AddFormFont(TPDFFont& Font);

  bool HasOwnerPassword() const { return IsEncrypted(); }
  bool HasUserPassword() const { return IsEncrypted() && !FUserPasswordBlank; }

  // The object numbered ObjNum (any generation) becomes NewObject, a direct object of this
  // document; False when there is none.
  bool ReplaceObj(int32_t ObjNum, int32_t GenNum, TPDFObject* NewObject);
  // Re-serialises every object (texts over 1024 bytes go to the spool file when there is one).
  // Objects are parsed again from those texts: the page tree (no page selected) and the form
  // model are made again.
  void Compact();
  // Saves the document and loads it again, leaving the spool file behind; only with a spool file.
  // False, with the document as it was, when the save fails.
  bool Reload();
  // Makes an encrypted document whose password matched plain: objects are written decrypted and
  // /Encrypt goes. False for a document that is not encrypted or not opened.
  bool Decrypt();
  void SetOldFormat(bool OldFormat) { FStructure.OldFormat = OldFormat; }
  // Pages (through the page tree). FindPage: the number of the page PageRef names, 0 when none.
  int FindPage(const TPDFIndRef* PageRef);
  // Copies inherited resources and boxes into every page (each page selected in turn).
  void FixPageResources();
  // /OpenAction := a GoTo to page Page: Zoom -1 fits the page, -2 fits its width, 0..1600 is a
  // percentage at the page's top-left corner as seen after its rotation; another Zoom names the
  // page alone. 0 when Page is not a page of the document, else 1.
  int SetOpenActionDestination(int Page, int Zoom);
  // The selected page's /AA := a named action run when the page opens; False without a page.
  bool SetPageActionMenu(std::string_view MenuItem);
  // /Rotate of the selected page; False unless a multiple of 90.
  bool RotatePage(int PageRotation);
  // Compresses the layers of page PageNumber, or of every page (OnProgress after each with the
  // percentage done).
  void CompressPage(int PageNumber);
  bool Compress();
  std::function<void(int Percent)> OnProgress;
  // A page has /Font resources, its own or inherited.
  bool HasFontResources();
  // Turns every TrueType font the pages (own or inherited resources) and the form name into a
  // standard font of the same look where one is known: the font file emptied, widths and
  // descriptor dropped.
  void ReplaceFonts();
  // Appends Next's pages: Next's objects are copied in under their numbers raised by the largest
  // number this document has held (numbers Next does not use stay free), Next's page tree becomes
  // the last kid of this root, and Next's form fields and form fonts join this form (its fields
  // keeping the default appearance and alignment Next's form gave them). Next's pages get their
  // inherited resources copied in first; Next is otherwise left as it was. False, with nothing
  // changed, when either document's /Pages is not an object of its own.
  bool Merge(TPDFDocument& Next);

  // HTML text: four fonts (normal, bold, italic, bold italic) and tag equivalents for the
  // selected page's painter. AddDefaultHTMLFonts makes the Helvetica family once; SetHTMLFont
  // sets slot Index (1..4), all four slots when none is set yet; SetHTMLFonts fills empty slots
  // with the defaults and hands fonts and equivalents to the painter, naming the fonts in the
  // page's resources. SetHTMLOption keeps "EquivalentTag" values "new=existing" (always False).
  void AddDefaultHTMLFonts();
  void SetHTMLFont(int Index, TPDFFont* AFont);
  void SetHTMLFonts();
  bool SetHTMLOption(std::string_view OptionName, std::string_view OptionValue);
  TPDFFont* GetHTMLFont(int Index) const;

  // One line per object in list order: "N G obj", CR LF.
  std::string IndObjects() const;
  // One line per object: its number, its state and the start of its text.
  std::string IndObjSummary();

 private:
  void ClearRegistries();
  TPDFFont* AddFont(std::unique_ptr<TPDFFont> Font, bool Made);
  std::string NewResourceName(std::string_view Prefix);
  TPDFDictionary* OCProperties(bool Create);
  // /ViewerPreferences, a direct dictionary made when missing.
  TPDFDictionary* ViewerPreferences();

  // Registers Obj (of this arena) under Number, which must exceed every number held so far.
  TPDFIndObj* AddIndObjAt(int32_t Number, TPDFObject* Obj);
  // The selected page of the tree, nil when the tree or the selection is not there.
  TPDFDictionary* SelectedPage();
  // Registers a graphics state on the selected page and selects it in its painter.
  void ApplyGS(const std::string& GSName, const TPDFIndRef* GS);
  void MergeForm(TPDFDocument& Next, int32_t Offset);

  int FIndexCount = 0;
  TPDFFont* FHTMLFont[4] = {nullptr, nullptr, nullptr, nullptr};
  bool FHasDefaultHTMLFonts = false;
  bool FHTMLSlotsSet = false;
  std::vector<std::string> FHTMLEquivalentTags;
  std::vector<std::unique_ptr<TPDFFont>> FFonts;
  std::vector<std::string> FNoEmbedFontList;
  std::vector<std::unique_ptr<TPDFImage>> FImages;
  std::vector<std::unique_ptr<TPDFImageList>> FImageLists;
  std::vector<TPDFTransparencyGS> FTransparencyList;
  std::vector<TPDFBlendModeGS> FBlendModeList;
  std::vector<std::unique_ptr<TPDFTilingPattern>> FTilingPatterns;
  bool FFormSearched = false;
  std::unique_ptr<TPDFForm> FAcroForm;
  // ==== End of resource registries, catalog settings and whole-document edits ====================
};

}  // namespace zenta
