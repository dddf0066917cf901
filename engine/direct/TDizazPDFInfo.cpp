/*
 * Reads the security and document-level facts of a file opened for direct access: encryption
 * settings, passwords, catalog, info dictionary, form fields, usage rights and metadata. The
 * constructor reads the file ID and then the /Encrypt entry into a TDizazPDFCrypt handler, and
 * tries the initial password. It reads catalog and form only when NoBasic is set and the reader
 * reads plain. SetPassword hands the shared handler to the reader as its object decryptor once a
 * password works, then reads catalog and form again through GetBasic. Text values decode only when
 * the file is not encrypted or the reader reads plain. Most lookups resolve references through the
 * reader's object cache.
 */
#include "engine/direct/TDizazPDFInfo.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "engine/base/IntegerText.h"
#include "engine/direct/TDizazPDFCatalog.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/filters/PDFTextString.h"
#include "engine/io/TZentaPDFStringList.h"
#include "engine/security/PDFEncryptionDictionary.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// Field /Parent chains deeper than this are damage.
constexpr int kMaxFieldDepth = 256;

}  // namespace

TDizazPDFInfo::TDizazPDFInfo(TDizazPDFReader& Reader, std::string_view InitialPassword, bool NoBasic)
    : FReader(Reader),
      FHookTarget(std::make_shared<TDizazPDFInfo*>(this)),
      FVersion(Reader.Version()),
      FInitialPassword(InitialPassword) {
  // The hook holds a weak_ptr to the shared pointer this object owns. Once the info object is gone
  // the lock fails and the reader's /ID change is ignored, so the reader may outlive it.
  FReader.OnIDChange = [target = std::weak_ptr<TDizazPDFInfo*>(FHookTarget)](TDizazPDFReader&) {
    if (auto view = target.lock()) (*view)->ReaderIDChange();
  };
  // The ID must be read before ReadEncryption, which builds the crypt handler from FFileID.
  FFileID = GetFileID();
  ReadEncryption();
  if (FEncrypted == TDizazPDFEncrypted::spEncrypted) SetPassword(FInitialPassword);
  // The basics of a protected file are read only once a password passed.
  if (NoBasic && FReader.ReadsPlain() && FEncrypted != TDizazPDFEncrypted::spUnknownEncryption) {
    ReadCatalog();
    ReadAcroForm();
  }
}

TDizazPDFInfo::~TDizazPDFInfo() = default;

// Resolves one level only: a reference gives whatever the cache returns for its object number,
// ignoring the generation. Other values pass through unchanged.
TPDFObject* TDizazPDFInfo::Resolve(TPDFObject* Value) const {
  if (auto* reference = PDFCast<TPDFIndRef>(Value)) return FReader.GetCachedObject(reference->ObjNum);
  return Value;
}

void TDizazPDFInfo::ReaderIDChange() { FFileID = GetFileID(); }

std::string TDizazPDFInfo::GetFileID() const {
  TPDFDictionary* trailer = FReader.TrailerDict();
  auto* identifiers =
      trailer == nullptr ? nullptr : PDFCast<TPDFArray>(trailer->FindValueByKeyName("ID", false));
  auto* first = identifiers == nullptr ? nullptr : PDFCast<TPDFString>(identifiers->GetItem(0));
  // Only the first /ID string is used. A missing trailer, /ID array or string entry gives an empty
  // string.
  return first == nullptr ? std::string() : first->AsString();
}

void TDizazPDFInfo::ReadEncryption() {
  // The settings are cleared first, so a file that is not encrypted leaves them at their defaults.
  FEncryption = TDizazPDFEncryption{};
  FEncryptDict = FReader.FindDict("Encrypt");
  TPDFEncryption record;
  record.Extracted = true;
  // An /Encrypt entry that names no dictionary (a stream, a missing object) is one the handler
  // does not know.
  if (FEncryptDict != nullptr || FReader.IsEncrypted()) {
    const TPDFIndRef* reference = FReader.FindDictRef("Encrypt");
    // An encrypted reader without an /Encrypt dictionary still gets here with a null dictionary. A
    // direct /Encrypt passes object number 0.
    record = ReadEncryptionDictionary(FEncryptDict, reference != nullptr ? reference->ObjNum : 0);
  }
  // The security handler keeps the /ID the file was protected with.
  FCrypt = std::make_shared<TDizazPDFCrypt>(record, FFileID);
  FEncrypted = FCrypt->Encrypted();
  if (FEncrypted != TDizazPDFEncrypted::spEncrypted) return;
  // The values as the direct-access classes state them: an AES key length in bytes.
  FEncryption.R = record.R;
  FEncryption.V = record.V;
  FEncryption.O = record.O;
  FEncryption.U = record.U;
  FEncryption.P = record.P;
  FEncryption.OE = record.OE;
  FEncryption.UE = record.UE;
  FEncryption.Perms = record.Perms;
  FEncryption.EncryptMetadata = record.EncryptMetadata;
  // Any algorithm other than RC4 counts as AES. An AES record length of 256 becomes 32, while an
  // RC4 length stays as recorded.
  const bool aes = record.Algorithm != TPDFEncryptionAlgorithm::eaRC4;
  FEncryption.Algorithm = aes ? TDizazPDFEncryptionAlgorithm::eaAES : TDizazPDFEncryptionAlgorithm::eaRC4;
  FEncryption.Length = aes ? record.Length / 8 : record.Length;
}

void TDizazPDFInfo::SetPassword(const std::string& Password) {
  FCrypt->SetPassword(Password);
  // The password always reaches the handler. Decryption is installed only if the file is
  // encrypted, the handler can decrypt, and the reader does not already read plain.
  if (FEncrypted != TDizazPDFEncrypted::spEncrypted || !FCrypt->CanDecrypt() || FReader.ReadsPlain()) return;
  FReader.SetObjectDecryption([crypt = FCrypt](TPDFObject& Obj, int32_t ObjNum, int32_t GenNum) {
    crypt->DecryptObject(Obj, ObjNum, GenNum);
  });
  // The catalog and the form are read again, plain.
  if (FRootDict != nullptr) GetBasic();
}

bool TDizazPDFInfo::IsOwnerPassword() const {
  const std::string& stored = FCrypt->StoredPassword();
  // The stored password's first character is dropped before the owner check. An empty stored
  // password is never the owner's.
  return !stored.empty() && FCrypt->IsOwnerPassword(stored.substr(1));
}

void TDizazPDFInfo::DecryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const {
  // Objects for which the reader's IsCompact is true are left untouched.
  if (Obj != nullptr && !FReader.IsCompact(ObjNum)) FCrypt->DecryptObject(*Obj, ObjNum, GenNum);
}

void TDizazPDFInfo::CryptObject(TPDFObject* Obj, int32_t ObjNum, int32_t GenNum) const {
  if (Obj != nullptr) FCrypt->EncryptObject(*Obj, ObjNum, GenNum);
}

TPDFDictionary* TDizazPDFInfo::Encrypt(const std::string& Owner, const std::string& User,
                                       TPDFEncryptionStrength Strength, TPDFPermissions Perm,
                                       TPDFExtraPermissions ExtraPerm, int32_t NewObjNum) {
  using enum TPDFEncryptionStrength;
  TPDFDictionary* trailer = FReader.TrailerDict();
  // Refuses a missing trailer, a non-positive object number, and the 48-bit and variable
  // strengths.
  if (trailer == nullptr || NewObjNum <= 0 || Strength == es48Bit || Strength == esVariable) return nullptr;
  // Objects that do not read plain would be written as cipher bytes under the new keys.
  if (FEncrypted == TDizazPDFEncrypted::spUnknownEncryption || !FReader.ReadsPlain()) return nullptr;
  // The keys hang on the first /ID string of the rewrite, so the trailer gets its /ID first.
  FReader.FixTrailer();
  if (!FCrypt->SetupEncryption(Owner, User, Strength, Perm, ExtraPerm, GetFileID(), NewObjNum))
    return nullptr;
  TPDFStructure& arena = FReader.ReaderStructure();
  trailer->DeleteEntryByKeyName("Encrypt");
  // Any old /Encrypt entry gives way to a reference to NewObjNum with generation 0. /Size grows by
  // one for that new object.
  trailer->Add("Encrypt", arena.NewIndirectRef(NewObjNum, 0));
  if (auto* size = PDFCast<TPDFNumeric>(trailer->FindValueByKeyName("Size", false)))
    size->SetTo(size->AsDouble() + 1);
  // The dictionary is made in the reader's structure and is also kept as FEncryptDict.
  FEncryptDict = FCrypt->OutputHandler().NewEncryptionDictionary(arena);
  return FEncryptDict;
}

void TDizazPDFInfo::GetBasic() {
  ReadCatalog();
  ReadAcroForm();
}

void TDizazPDFInfo::ReadCatalog() {
  const TDizazPDFCatalog catalog =
      ReadDizazPDFCatalog(FReader, [this](TPDFIndRef& Reference) { return Resolve(&Reference); });
  FRootRef = catalog.RootRef;
  FRootDict = catalog.RootDict;
  FInfoRef = catalog.InfoRef;
  FInfoDict = catalog.InfoDict;
  FPagesRef = catalog.PagesRef;
  FPagesDict = catalog.PagesDict;
  // /Count is read only from a root whose /Type is Pages; otherwise FPageCount is left unchanged.
  if (FPagesDict != nullptr && FPagesDict->DictType() == "Pages") {
    auto* count = PDFCast<TPDFNumeric>(Resolve(FPagesDict->FindValueByKeyName("Count", false)));
    // A negative count is damage; the count is only ever a number, nothing is sized by it here.
    if (count != nullptr) FPageCount = std::max(0, count->AsInteger());
  }
}

void TDizazPDFInfo::ReadAcroForm() {
  if (FRootDict == nullptr) return;
  FAcroFormDict = PDFCast<TPDFDictionary>(Resolve(FRootDict->FindValueByKeyName("AcroForm", false)));
  if (FAcroFormDict == nullptr) return;
  // FFieldCount counts only the top-level /Fields entries, not their kids.
  if (auto* fields = PDFCast<TPDFArray>(Resolve(FAcroFormDict->FindValueByKeyName("Fields", false))))
    FFieldCount = fields->Count();
}

std::string TDizazPDFInfo::SecurityInfo(int Item) { return IntToStrA(FCrypt->SecurityInfo(Item)); }

WideString TDizazPDFInfo::ReadTextValue(TPDFObject* Value) const {
  // An /Encrypt the handler does not read leaves the values as stored.
  if (FEncrypted == TDizazPDFEncrypted::spEncrypted && !FReader.ReadsPlain()) return {};
  if (auto* string = PDFCast<TPDFString>(Value)) return DecodeInformationText(string->AsString());
  if (auto* stream = PDFCast<TPDFStream>(Value)) return DecodeInformationText(stream->GetDecodedStream());
  return {};
}

WideString TDizazPDFInfo::GetInfoValue(std::string_view Key) {
  if (FInfoDict == nullptr) return {};
  return ReadTextValue(Resolve(FInfoDict->FindValueByKeyName(Key, false)));
}

WideString TDizazPDFInfo::GetFieldFullName(TPDFIndRef* FieldRef) {
  // Walk up the /Parent chain (visited set: a loop ends the walk), then join the names top down.
  std::vector<WideString> names;
  std::unordered_set<int32_t> visited;
  TPDFIndRef* reference = FieldRef;
  while (reference != nullptr && static_cast<int>(names.size()) < kMaxFieldDepth &&
         visited.insert(reference->ObjNum).second) {
    auto* field = PDFCast<TPDFDictionary>(FReader.GetCachedObject(reference->ObjNum));
    if (field == nullptr) {
      names.emplace_back();
      break;
    }
    names.push_back(ReadTextValue(field->FindValueByKeyName("T", false)));
    reference = PDFCast<TPDFIndRef>(field->FindValueByKeyName("Parent", false));
  }
  WideString full;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name != names.rbegin()) full += u'.';
    full += *name;
  }
  return full;
}

// A dictionary with /Type must be Annot and, if it has /Subtype, Widget; with /FT it must be Sig.
// Missing keys pass. It is blank when /V is neither a reference nor a dictionary, so a missing /V
// counts as blank.
bool TDizazPDFInfo::IsBlankSignatureField(TPDFObject* Field) {
  auto* dict = PDFCast<TPDFDictionary>(Field);
  if (dict == nullptr) return false;
  if (auto* type = PDFCast<TPDFName>(dict->FindValueByKeyName("Type", false))) {
    if (type->Name() != "Annot") return false;
    auto* subtype = PDFCast<TPDFName>(dict->FindValueByKeyName("Subtype", false));
    if (subtype != nullptr && subtype->Name() != "Widget") return false;
  }
  auto* fieldType = PDFCast<TPDFName>(dict->FindValueByKeyName("FT", false));
  if (fieldType != nullptr && fieldType->Name() != "Sig") return false;
  TPDFObject* value = dict->FindValueByKeyName("V", false);
  return PDFCast<TPDFIndRef>(value) == nullptr && PDFCast<TPDFDictionary>(value) == nullptr;
}

void TDizazPDFInfo::GetBlankSignatureNames(TZentaPDFStringList& SL) {
  const int countAt = SL.Count();
  // A placeholder count goes first and is overwritten with the number of names found, so the list
  // reads count then names. With no form it stays "0".
  SL.Add("0");
  if (FAcroFormDict == nullptr) return;
  int found = 0;
  if (auto* fields = PDFCast<TPDFArray>(Resolve(FAcroFormDict->FindValueByKeyName("Fields", false)))) {
    // Items are copied first: resolving fields may evict the array from the cache, never free it.
    const std::vector<TPDFObject*> items = fields->Items();
    for (TPDFObject* item : items) {
      auto* reference = PDFCast<TPDFIndRef>(item);
      // Only top-level entries that are references are checked; direct dictionaries and kids are
      // skipped.
      if (reference == nullptr || !IsBlankSignatureField(FReader.GetCachedObject(reference->ObjNum)))
        continue;
      SL.Add(Utf8FromWide(GetFieldFullName(reference)));
      ++found;
    }
  }
  SL.Put(countAt, IntToStrA(found));
}

bool TDizazPDFInfo::ContainsUsageRights() {
  if (FRootDict == nullptr) return false;
  auto* permissions = PDFCast<TPDFDictionary>(Resolve(FRootDict->FindValueByKeyName("Perms", false)));
  // Usage rights are present only when /Perms and its /UR3 both resolve to dictionaries.
  return permissions != nullptr &&
         PDFCast<TPDFDictionary>(Resolve(permissions->FindValueByKeyName("UR3", false))) != nullptr;
}

WideString TDizazPDFInfo::GetUsageRightsName() {
  if (FRootDict == nullptr) return {};
  auto* permissions = PDFCast<TPDFDictionary>(Resolve(FRootDict->FindValueByKeyName("Perms", false)));
  auto* rights = permissions == nullptr
                     ? nullptr
                     : PDFCast<TPDFDictionary>(Resolve(permissions->FindValueByKeyName("UR3", false)));
  if (rights == nullptr) return {};
  TPDFObject* name = Resolve(rights->FindValueByKeyName("Name", false));
  // Only a string /Name is read. A stream, which ReadTextValue would accept, gives an empty result
  // here.
  if (PDFCast<TPDFString>(name) == nullptr) return {};
  return ReadTextValue(name);
}

std::string TDizazPDFInfo::GetMetadata() {
  // Metadata left plain in a protected file (/EncryptMetadata false, or only embedded files
  // protected) reads without a password.
  const TPDFEncryption& encryption = FCrypt->Handler().Encryption();
  // Readable when unprotected, when the reader reads plain, when /EncryptMetadata is false, or
  // when only embedded files are protected.
  const bool plain = FEncrypted != TDizazPDFEncrypted::spEncrypted || FReader.ReadsPlain() ||
                     !encryption.EncryptMetadata || encryption.EmbeddedFilesOnly;
  if (FRootDict == nullptr || !plain) return {};
  auto* metadata = PDFCast<TPDFStream>(Resolve(FRootDict->FindValueByKeyName("Metadata", false)));
  if (metadata == nullptr || metadata->Dictionary() == nullptr ||
      metadata->Dictionary()->DictType() != "Metadata")
    return {};
  // Both spellings of the subtype key are tried. The first whose value is the name XML returns the
  // decoded data.
  for (std::string_view key : {"Subtype", "SubType"}) {
    auto* subtype = PDFCast<TPDFName>(Resolve(metadata->Dictionary()->FindValueByKeyName(key, false)));
    if (subtype != nullptr && subtype->Name() == "XML") return metadata->GetDecodedStream();
  }
  return {};
}

}  // namespace zenta
