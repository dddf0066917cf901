// Edits of the document as a whole: replacing an object, re-serialising and reloading, removing
// the encryption, and the diagnostic listings of the object list.
#include <algorithm>

#include "engine/base/IntegerText.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/security/StreamCryptFilter.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

constexpr size_t kSummaryTextLength = 80;

}  // namespace

bool TPDFDocument::ReplaceObj(int32_t ObjNum, int32_t GenNum, TPDFObject* NewObject) {
  TPDFIndObj* indirect = FindObj(ObjNum, GenNum);
  if (indirect == nullptr || NewObject == nullptr || NewObject->Owner() != &FStructure ||
      NewObject->IsIndirect())
    return false;
  indirect->ReleaseObject();
  indirect->FObj = NewObject;
  indirect->FDecoded = true;
  indirect->FDecrypted = true;
  indirect->FCompact = false;
  indirect->FRecoded = false;
  indirect->FSpooled = false;
  std::string().swap(indirect->FNewSource);
  NewObject->Own(indirect->FObjNum, indirect->FGenNum);
  FChanged = true;
  return true;
}

void TPDFDocument::Compact() {
  for (const auto& indirect : FIndObjList) indirect->Recode();
  // The tree and the form model held the objects just re-serialised; they are made again from
  // the new ones when next used, so that nothing drawn or changed later goes to a discarded object.
  FPageTree.reset();
  FAcroForm.reset();
  FFormSearched = false;
}

bool TPDFDocument::Reload() {
  if (FTempFileName.empty()) return false;
  std::string saved = SaveToString();
  if (saved.empty()) return false;
  const WideString password = FPassword;
  const WideString spool = FTempFileName;
  CloseSpool();
  ClearDocument();
  FSpoolIndex.clear();
  FTempFileName.clear();
  try {
    if (WideFileExists(spool)) DeleteWideFile(spool);
  } catch (const std::exception&) {
    // A spool file that cannot be removed is left behind.
  }
  return LoadFromString(std::move(saved), password) == TVRXLoadResult::lrOkay;
}

bool TPDFDocument::Decrypt() {
  if (!IsEncrypted() || !CanDecrypt()) return false;
  // Every object is parsed, and so decrypted, while the keys are still at hand; data a stream's own
  // crypt filter protected is plain then.
  for (const auto& indirect : FIndObjList)
    if (auto* stream = PDFCast<TPDFStream>(indirect->Obj())) DropOwnCryptFilter(*stream);
  const auto* encryptRef = PDFCast<TPDFIndRef>(FTrailer->FindValueByKeyName("Encrypt", false));
  const int32_t encryptNum = encryptRef != nullptr ? encryptRef->ObjNum : 0;
  FTrailer->DeleteEntryByKeyName("Encrypt");
  if (encryptNum > 0) {
    std::erase_if(FIndObjList, [&](const auto& indirect) { return indirect->FObjNum == encryptNum; });
    SortObjectIndex();
  }
  // With no password matched nothing is encrypted on saving.
  FIsUserPassword = false;
  FIsOwnerPassword = false;
  FChanged = true;
  return true;
}

std::string TPDFDocument::IndObjects() const {
  std::string list;
  for (const auto& indirect : FIndObjList)
    list += IntToStrA(indirect->FObjNum) + " " + IntToStrA(indirect->FGenNum) + " obj\r\n";
  return list;
}

std::string TPDFDocument::IndObjSummary() {
  std::string list;
  for (const auto& indirect : FIndObjList) {
    list += IntToStrA(indirect->FObjNum) + " ";
    list += indirect->FDecoded ? "Decoded " : "------- ";
    list += indirect->FDecrypted ? "Decrypted " : "--------  ";
    list += indirect->FRecoded ? "Recoded " : "------- ";
    if (indirect->FDecoded || indirect->FRecoded) {
      std::string text;
      if (indirect->FDecoded)
        TPDFIndObj::OutputObject(indirect->FObjNum, indirect->FGenNum, indirect->FObj, text);
      else
        indirect->Source(text);
      const size_t at = text.find("obj");
      std::string body = at == std::string::npos ? std::string() : text.substr(std::min(text.size(), at + 4));
      body = body.substr(0, body.find('\0'));
      if (body.size() > kSummaryTextLength) body.resize(kSummaryTextLength);
      std::replace(body.begin(), body.end(), '\n', ' ');
      list += body;
    }
    list += "\r\n";
  }
  return list;
}

}  // namespace zenta
