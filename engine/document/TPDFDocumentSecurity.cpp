// The document's standard security handler: the password step's checks, decryption of each object
// on first access, new encryption, and encryption of every object while a file is saved.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/base/EngineExceptions.h"
#include "engine/base/SecureWipe.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/security/TPDFSecurityHandler.h"
#include "engine/security/TPlainAgain.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

void TPDFDocument::InstallSecurityHandler() {
  OnTryPassword = [this](const WideString& Password, bool& IsUserPassword, bool& IsOwnerPassword) {
    IsUserPassword = false;
    IsOwnerPassword = false;
    if (!FSecurity->TryPasswordText(Password)) return;
    IsUserPassword = FSecurity->IsUserPassword();
    IsOwnerPassword = FSecurity->IsOwnerPassword();
    ForgetObjectsReadEncrypted();
  };
  OnDecryptObject = [this](TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) {
    FSecurity->DecryptObject(Obj, ObjNum, GenNum);
  };
  OnEncryptObject = [this](TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) {
    OutputSecurity().EncryptObject(Obj, ObjNum, GenNum);
  };
}

void TPDFDocument::ExtractEncryption() { FSecurity->ExtractEncryption(*FTrailer); }

const TPDFSecurityHandler& TPDFDocument::Security() const { return OutputSecurity(); }

TPDFSecurityHandler& TPDFDocument::OutputSecurity() const {
  return FNewSecurity != nullptr ? *FNewSecurity : *FSecurity;
}

TPDFEncrypted TPDFDocument::GetEncrypted() const { return Security().Encrypted(); }
int32_t TPDFDocument::EncryptionStrength() const { return Security().EncryptionStrength(); }
TPDFEncryptionStrength TPDFDocument::EncryptionStrengthKind() const { return Security().Strength(); }
const TPDFEncryption& TPDFDocument::Encryption() const { return Security().Encryption(); }
void TPDFDocument::BuildPermKey() { OutputSecurity().BuildPermKey(); }
void TPDFDocument::SetPermKey(uint32_t P) { OutputSecurity().SetPermKey(P); }
uint32_t TPDFDocument::PermKey() const { return Security().PermKey(); }
bool TPDFDocument::MalformedPermKey() const { return Security().MalformedPermKey(); }
TPDFPermissions TPDFDocument::Permissions() const { return Security().Permissions(); }
TPDFExtraPermissions TPDFDocument::ExtraPermissions() const { return Security().ExtraPermissions(); }

void TPDFDocument::ForgetObjectsReadEncrypted() {
  // Only what the password step itself read can have been parsed before a password passed; an
  // object stream among it was cached with its data still encrypted.
  for (const auto& indirect : FIndObjList) {
    if (!indirect->FDecoded) continue;
    if (auto* stream = PDFCast<TPDFStream>(indirect->FObj)) ReleaseObjectStream(*stream);
  }
  for (const auto& indirect : FIndObjList)
    if (indirect->FDecoded && indirect->FCompact) indirect->Decode();
}

bool TPDFDocument::Encrypt(const std::string& Owner, const std::string& User, TPDFEncryptionStrength Strength,
                           TPDFPermissions Perm, TPDFExtraPermissions ExtraPerm) {
  using enum TPDFEncryptionStrength;
  if (Strength == es48Bit || Strength == esVariable) return false;
  // Objects of a file whose encryption was not read (or not unlocked) cannot be written plain.
  const TPDFEncrypted loaded = FSecurity->Encrypted();
  if (loaded == TPDFEncrypted::peUnknownEncryption) return false;
  if (loaded == TPDFEncrypted::peEncrypted && !FSecurity->CanDecrypt()) return false;

  // Every object parsed so far becomes plain; the others are decrypted when parsed or saved.
  for (const auto& indirect : FIndObjList) {
    if (!indirect->FDecoded || indirect->FDecrypted) continue;
    if (loaded == TPDFEncrypted::peEncrypted)
      indirect->Obj();
    else
      indirect->FDecrypted = true;
  }

  // The keys hang on the first /ID string; a protected document without one gets one now (its
  // own keys were computed with an empty one).
  auto* id = PDFCast<TPDFArray>(TrailerValue("ID"));
  auto* first = id == nullptr ? nullptr : PDFCast<TPDFString>(id->GetItem(0));
  if (first == nullptr) {
    FTrailer->DeleteEntryByKeyName("ID");
    id = NewIdentifier();
    FTrailer->Add("ID", id);
    first = PDFCast<TPDFString>(id->GetItem(0));
  }

  auto security = std::make_unique<TPDFSecurityHandler>(DocumentSecurity);
  security->SetFileID(first->AsString());
  if (!security->Encrypt(Owner, User, Strength, Perm, ExtraPerm)) return false;
  FTrailer->DeleteEntryByKeyName("Encrypt");
  TPDFIndRef* reference = NewObjRef(security->NewEncryptionDictionary(FStructure));
  FTrailer->Add("Encrypt", reference);
  security->SetDictionaryObjNum(reference->ObjNum);
  FNewSecurity = std::move(security);

  FIsOwnerPassword = true;
  FIsUserPassword = false;
  FUserPasswordBlank = User.empty();
  FChanged = true;
  return true;
}

void TPDFDocument::PageTreeDecrypt(int32_t ObjNum, int32_t GenNum) {
  TPDFIndObj* indirect = FindObj(ObjNum, GenNum);
  if (indirect == nullptr || indirect->FDecrypted) return;
  std::unordered_set<int32_t> visited{ObjNum};
  ParseReferencedObjects({indirect->Obj()}, visited);
}

void TPDFDocument::DecryptReferences(TPDFObject* Obj) {
  std::unordered_set<int32_t> visited;
  ParseReferencedObjects({Obj}, visited);
}

void TPDFDocument::ParseReferencedObjects(std::vector<TPDFObject*> Pending,
                                          std::unordered_set<int32_t>& Visited) {
  // Without recursion, and each number once: references lead back (/Parent, /P) in every document,
  // and in one that is not protected no object is ever marked decrypted.
  std::unordered_set<const TPDFObject*> seen;
  while (!Pending.empty()) {
    TPDFObject* object = Pending.back();
    Pending.pop_back();
    if (object == nullptr || !seen.insert(object).second) continue;
    if (auto* reference = PDFCast<TPDFIndRef>(object)) {
      if (!Visited.insert(reference->ObjNum).second) continue;
      if (TPDFIndObj* indirect = FindObj(reference->ObjNum, reference->GenNum))
        Pending.push_back(indirect->Obj());
    } else if (auto* stream = PDFCast<TPDFStream>(object)) {
      Pending.push_back(stream->Dictionary());
    } else if (auto* dict = PDFCast<TPDFDictionary>(object)) {
      for (const TPDFEntry& entry : dict->Entries()) Pending.push_back(entry.Value);
    } else if (auto* array = PDFCast<TPDFArray>(object)) {
      Pending.insert(Pending.end(), array->Items().begin(), array->Items().end());
    }
  }
}

void TPDFDocument::LoadAllObjects(bool Recode) {
  for (const auto& indirect : FIndObjList) {
    if (indirect->FCompact) continue;
    try {
      indirect->Obj();
      if (Recode) indirect->Recode();
    } catch (const Exception&) {
      // One damaged object does not stop the walk.
    }
  }
}

void TPDFDocument::OutputEncryptedObject(TPDFIndObj& Indirect, int32_t FileNumber, std::string& Text) {
  TPDFObject* object = Indirect.Obj();
  if (object == nullptr) {
    Text = "null";
    return;
  }
  if (!Indirect.FDecrypted) {
    // Stored data the document cannot decrypt: written as it stands.
    object->Output(Text);
    return;
  }
  const TPDFSecurityHandler& security = OutputSecurity();
  const int32_t generation = std::clamp(Indirect.FGenNum, 0, 65535);  // as the file names it
  security.EncryptObject(*object, FileNumber, generation);
  TPlainAgain plainAgain(security, *object, FileNumber, generation);
  object->Output(Text);
}

}  // namespace zenta
