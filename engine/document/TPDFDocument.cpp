/*
 * Sets up, resets and clears the document's state and gives access to its indirect objects. The
 * constructor routes the arena's reference lookups and new-object numbering back to the document.
 * ResetLoadState drops everything a load produced, with dependents going first; ClearDocument also
 * drops the metadata editor, the PDF/A mode, the source and the password. Objects are found by a
 * binary search over sorted object numbers, which map to places in the object list. An object held
 * in an object stream is read through a cache that is made once per stream and linked to that
 * stream's object.
 */
#include "engine/document/TPDFDocument.h"

#include <algorithm>

#include "engine/base/IntegerText.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/document/TOrlithPDFLibraryXMP.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFIndRef.h"
#include "engine/syntax/TPDFNull.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/xref/TPDFFileIndex.h"
#include "engine/xref/TPDFIndexedFile.h"
#include "engine/xref/TPDFObjectStream.h"

namespace zenta {

TPDFDocument::TPDFDocument() {
  InitDocument();
  // ClearDocument runs ResetLoadState, which gives the new document an empty trailer dictionary,
  // so Trailer() is not nil right after construction.
  ClearDocument();
}

TPDFDocument::~TPDFDocument() {
  // The spool stream is closed before its file is looked for and deleted.
  CloseSpool();
  if (!FTempFileName.empty()) {
    try {
      if (WideFileExists(FTempFileName)) DeleteWideFile(FTempFileName);
    } catch (const std::exception&) {
      // A spool file that cannot be removed is left behind.
    }
  }
}

void TPDFDocument::InitDocument() {
  FChanged = false;
  FRepaired = false;
  FLastDataPos = 0;
  FPassword.clear();
  FSource.Clear();
  FTempFileName.clear();
  // References resolve through FindObj; a number the document does not hold sets Obj to nil.
  FStructure.OnIndObjLookup = [this](TPDFIndRef& Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj) {
    IndObjLookup(Sender, ObjNum, GenNum, Obj);
  };
  // Objects that other parts of the engine register (page-tree nodes, fonts, images) are numbered
  // by the document like its own.
  FStructure.OnNewIndObj = [this](void*, int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj) {
    const TPDFIndObj* indirect = NewIndObj(Obj);
    ObjNum = indirect->ObjNum();
    GenNum = indirect->GenNum();
  };
  XRefTable.clear();
  InstallSecurityHandler();
}

void TPDFDocument::ResetLoadState() {
  // The caches, the page tree, the registries and the object table point into the arena, so they
  // go first; the indexed source reads the source.
  FPageTree.reset();
  FIndexedSource.reset();
  FIndex.reset();
  FObjectStreams.clear();
  ClearRegistries();
  FIndObjList.clear();
  FIndObjIndex.clear();
  FIndObjKey.clear();
  FStructure.Clear();
  // The trailer is made only after the arena is cleared, so the empty document's trailer lives in
  // the fresh arena.
  FTrailer = FStructure.NewDictionary();
  XRefObjLoaded.Clear();
  XRefTable.clear();
  XRefPosList.clear();
  FMaxObjNum = 0;
  FRepaired = false;
  FNoPagesDict = false;
  FIsUserPassword = false;
  FIsOwnerPassword = false;
  FUserPasswordBlank = false;
  // A fresh handler replaces the last load's, and FNewSecurity is dropped, so an earlier Encrypt
  // does not carry over to the next save.
  FSecurity = std::make_unique<TPDFSecurityHandler>(DocumentSecurity);
  FNewSecurity.reset();
}

void TPDFDocument::ClearDocument() {
  // The editor's packet belongs to the objects cleared here; a save must not bring it back.
  FXMP.reset();
  FPDFAMode = 0;
  ResetLoadState();
  FSource.Clear();
  FPassword.clear();
  FPDFAModePossible = true;
}

// FIndObjIndex is ascending and FIndObjKey maps its positions to list indexes. With index {3,7,12}
// and key {2,0,1}, ObjNum 7 gives list entry 0, while ObjNum 8 lands on 12 and gives nil. GenNum
// is not compared.
TPDFIndObj* TPDFDocument::FindObj(int32_t ObjNum, int32_t GenNum) const {
  const auto it = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), ObjNum);
  if (it == FIndObjIndex.end() || *it != ObjNum) return nullptr;
  return FIndObjList[static_cast<size_t>(FIndObjKey[static_cast<size_t>(it - FIndObjIndex.begin())])].get();
}

TPDFIndObj* TPDFDocument::IndObj(int Index) const {
  return Index >= 0 && Index < GetObjCount() ? FIndObjList[static_cast<size_t>(Index)].get() : nullptr;
}

void TPDFDocument::IndObjLookup(TPDFIndRef& Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj) {
  TPDFIndObj* indirect = FindObj(ObjNum, GenNum);
  Obj = indirect != nullptr ? indirect->Obj() : nullptr;
}

// For a compressed object the view points into Storage, so it stays valid only while Storage is
// alive and unchanged.
std::string_view TPDFDocument::GetObjectSource(const TPDFIndObj& IndObj, std::string& Storage) {
  if (!IndObj.FCompact) return FSource.Text(IndObj.FPosition, IndObj.FLength, Storage);
  Storage = IntToStrA(IndObj.FObjNum) + " " + IntToStrA(IndObj.FGenNum) + " obj\r";
  std::string_view text;
  const TPDFObjectStream* objectStream = ObjectStreamOf(IndObj.FObjStrNum);
  if (objectStream != nullptr && objectStream->ObjectText(IndObj.FObjNum, IndObj.FObjStrIndex, text))
    Storage += text;
  else
    Storage += "null\rendobj";
  return Storage;
}

TPDFObject* TPDFDocument::ParseObjectValue(const TPDFIndObj& IndObj, TPDFStructure& Arena,
                                           std::string& Storage) {
  const int32_t largest = LargestNumberOf(IndObj);
  // Only a compressed object that has not been recoded, with a positive number and generation 0,
  // is parsed straight from its slot in the stream; every other object is parsed from its full "N
  // G obj" text.
  if (IndObj.FRecoded || !IndObj.FCompact || IndObj.FObjNum < 1 || IndObj.FGenNum != 0)
    return ParseIndirectObjectValue(IndObj.SourceView(Storage), IndObj.FObjNum, IndObj.FGenNum, Arena,
                                    largest);
  // The header GetObjectSource puts before the slot's text names the object: it is not built.
  std::string_view text;
  const TPDFObjectStream* objectStream = ObjectStreamOf(IndObj.FObjStrNum);
  if (objectStream == nullptr || !objectStream->ObjectText(IndObj.FObjNum, IndObj.FObjStrIndex, text))
    return static_cast<TPDFObject*>(Arena.NewNull());
  return ParseIndirectObjectBodyValue(text, Arena, largest);
}

int32_t TPDFDocument::LargestNumberOf(const TPDFIndObj& IndObj) const {
  // A recoded text may name objects numbered past the source's table, so no limit applies to it.
  return IndObj.FRecoded || FIndex == nullptr ? TPDFStructure::kAnyObjectNumber : FIndex->LargestNumber();
}

const TPDFObjectStream* TPDFDocument::ObjectStreamOf(int32_t ObjStrNum) {
  TPDFIndObj* holder = FindObj(ObjStrNum, 0);
  if (holder == nullptr) return nullptr;
  auto* stream = PDFCast<TPDFStream>(holder->Obj());
  if (stream == nullptr || stream->Dictionary() == nullptr || stream->Dictionary()->DictType() != "ObjStm")
    return nullptr;
  // The document links its caches to their object streams; nothing else links ObjStm streams.
  if (stream->LinkedObject != nullptr) return static_cast<const TPDFObjectStream*>(stream->LinkedObject);
  auto cache = std::make_unique<TPDFObjectStream>(*stream);
  stream->LinkedObject = cache.get();
  FObjectStreams.push_back(std::move(cache));
  return FObjectStreams.back().get();
}

void TPDFDocument::ReleaseObjectStream(TPDFStream& Stream) {
  if (Stream.LinkedObject == nullptr) return;
  const auto it = std::find_if(FObjectStreams.begin(), FObjectStreams.end(),
                               [&](const auto& cache) { return cache.get() == Stream.LinkedObject; });
  if (it != FObjectStreams.end()) FObjectStreams.erase(it);
  // After unlinking, the next ObjectStreamOf builds a new cache from whatever stream then holds
  // the number.
  Stream.LinkedObject = nullptr;
}

bool TPDFDocument::IsEncrypted() const {
  if (FTrailer == nullptr) return false;
  const TPDFObject* value = FTrailer->FindValueByKeyName("Encrypt", false);
  return value != nullptr && (value->SpyType() == 'D' || value->SpyType() == 'I');
}

bool TPDFDocument::CanDecrypt() const {
  // The password flags are set only by the password step of an encrypted document.
  return (FIsUserPassword || FIsOwnerPassword) && OnDecryptObject != nullptr;
}

}  // namespace zenta
