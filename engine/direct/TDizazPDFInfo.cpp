#include "engine/direct/TDizazPDFInfo.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "engine/base/IntegerText.h"
#include "engine/direct/TDizazPDFCatalog.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/io/TZentaPDFStringList.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

namespace {

// The /Encrypt values are taken only when stored directly in the dictionary.
TPDFObject* Direct(const TPDFDictionary* Dict, std::string_view Key) {
  return Dict == nullptr ? nullptr : Dict->FindValueByKeyName(Key, false);
}

int32_t DirectInteger(const TPDFDictionary* Dict, std::string_view Key) {
  auto* number = PDFCast<TPDFNumeric>(Direct(Dict, Key));
  return number == nullptr ? 0 : number->AsInteger();
}

bool HasDirectNumber(const TPDFDictionary* Dict, std::string_view Key) {
  return PDFCast<TPDFNumeric>(Direct(Dict, Key)) != nullptr;
}

std::string DirectString(const TPDFDictionary* Dict, std::string_view Key) {
  auto* string = PDFCast<TPDFString>(Direct(Dict, Key));
  return string == nullptr ? std::string() : string->AsString();
}

std::string DirectName(const TPDFDictionary* Dict, std::string_view Key) {
  auto* name = PDFCast<TPDFName>(Direct(Dict, Key));
  return name == nullptr ? std::string() : name->Name();
}

// /P is a 32-bit word, written signed (-3904) or, by some writers, unsigned (4294963392).
uint32_t DirectPermissionWord(const TPDFDictionary* Dict) {
  auto* number = PDFCast<TPDFNumeric>(Direct(Dict, "P"));
  if (number == nullptr) return 0;
  const double value = number->AsDouble();
  if (!(value >= -2147483648.0 && value <= 4294967295.0)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(std::llround(value)));
}

// The standard crypt filter /StdCF used for both strings and streams; nil otherwise.
TPDFDictionary* StandardCryptFilter(const TPDFDictionary* Dict) {
  if (DirectName(Dict, "StrF") != "StdCF" || DirectName(Dict, "StmF") != "StdCF") return nullptr;
  auto* filters = PDFCast<TPDFDictionary>(Direct(Dict, "CF"));
  return filters == nullptr ? nullptr : PDFCast<TPDFDictionary>(Direct(filters, "StdCF"));
}

// Field /Parent chains deeper than this are damage.
constexpr int kMaxFieldDepth = 256;

}  // namespace

TDizazPDFInfo::TDizazPDFInfo(TDizazPDFReader& Reader, std::string_view InitialPassword, bool NoBasic)
    : FReader(Reader),
      FHookTarget(std::make_shared<TDizazPDFInfo*>(this)),
      FVersion(Reader.Version()),
      FInitialPassword(InitialPassword) {
  FReader.OnIDChange = [target = std::weak_ptr<TDizazPDFInfo*>(FHookTarget)](TDizazPDFReader&) {
    if (auto view = target.lock()) (*view)->ReaderIDChange();
  };
  ReadEncryption();
  FFileID = GetFileID();
  // Reading the basics of a protected file waits for a password check by the security handler.
  if (NoBasic && FEncrypted == TDizazPDFEncrypted::spDecrypted) {
    ReadCatalog();
    ReadAcroForm();
  }
}

TDizazPDFInfo::~TDizazPDFInfo() = default;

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
  return first == nullptr ? std::string() : first->AsString();
}

void TDizazPDFInfo::ReadEncryption() {
  FEncryption = TDizazPDFEncryption{};
  FEncryptDict = FReader.FindDict("Encrypt");
  if (FEncryptDict == nullptr) {
    FEncrypted = TDizazPDFEncrypted::spDecrypted;
    return;
  }
  const TPDFDictionary* dict = FEncryptDict;
  const bool standard = DirectName(dict, "Filter") == "Standard";
  const int32_t v = standard ? DirectInteger(dict, "V") : 0;
  const int32_t r = standard ? DirectInteger(dict, "R") : 0;
  auto takeKeys = [&] {
    FEncryption.R = r;
    FEncryption.V = v;
    FEncryption.O = DirectString(dict, "O");
    FEncryption.U = DirectString(dict, "U");
    FEncryption.P = DirectPermissionWord(dict);
  };

  if ((v == 1 || v == 2) && (r == 2 || r == 3)) {
    takeKeys();
    FEncryption.Length = 40;
    if (v > 1 || r == 3)
      FEncryption.Length = HasDirectNumber(dict, "Length") ? DirectInteger(dict, "Length") : 40;
  } else if (v == 4 && r == 4) {
    if (auto* flag = PDFCast<TPDFBoolean>(Direct(dict, "EncryptMetadata")))
      FEncryption.EncryptMetadata = flag->AsBoolean();
    if (const TPDFDictionary* filter = StandardCryptFilter(dict)) {
      const std::string method = DirectName(filter, "CFM");
      if (method == "AESV2" || method == "V2") {
        takeKeys();
        const bool aes = method == "AESV2";
        if (aes) FEncryption.Algorithm = TDizazPDFEncryptionAlgorithm::eaAES;
        FEncryption.Length = HasDirectNumber(filter, "Length") ? DirectInteger(filter, "Length")
                             : aes                             ? 128
                                                               : 40;
      }
    }
  } else if (v == 5 && (r == 5 || r == 6)) {
    const TPDFDictionary* filter = StandardCryptFilter(dict);
    if (filter != nullptr && DirectName(filter, "CFM") == "AESV3") {
      takeKeys();
      FEncryption.OE = DirectString(dict, "OE");
      FEncryption.UE = DirectString(dict, "UE");
      FEncryption.Perms = DirectString(dict, "Perms");
      FEncryption.Algorithm = TDizazPDFEncryptionAlgorithm::eaAES;
      FEncryption.Length = HasDirectNumber(filter, "Length") ? DirectInteger(filter, "Length") : 32;
      if (FEncryption.Length == 256) FEncryption.Length = 32;
    }
  }
  FEncrypted = v != 0 ? TDizazPDFEncrypted::spEncrypted : TDizazPDFEncrypted::spUnknownEncryption;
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
  if (auto* fields = PDFCast<TPDFArray>(Resolve(FAcroFormDict->FindValueByKeyName("Fields", false))))
    FFieldCount = fields->Count();
}

std::string TDizazPDFInfo::SecurityInfo(int Item) {
  int answer = 11;
  switch (FEncrypted) {
    case TDizazPDFEncrypted::spDecrypted:
      answer = Item == 0 ? 0 : Item == 1 || Item == 2 ? 2 : Item == 3 ? 4 : Item >= 4 && Item <= 9 ? 6 : 11;
      break;
    case TDizazPDFEncrypted::spUnknownEncryption:
      answer = 9;
      break;
    case TDizazPDFEncrypted::spEncrypted:
      answer = Item == 0 ? 1 : 11;
      break;
  }
  return IntToStrA(answer);
}

WideString TDizazPDFInfo::ReadTextValue(TPDFObject* Value, int32_t KeyObject) {
  // The security handler decrypts here (with KeyObject's key, unless it lies in an object stream).
  (void)KeyObject;
  if (FEncrypted == TDizazPDFEncrypted::spEncrypted) return {};
  if (auto* string = PDFCast<TPDFString>(Value)) return string->AsTextString();
  if (auto* stream = PDFCast<TPDFStream>(Value)) return stream->GetDecodedTextStream();
  return {};
}

WideString TDizazPDFInfo::GetInfoValue(std::string_view Key) {
  if (FInfoDict == nullptr) return {};
  TPDFObject* value = FInfoDict->FindValueByKeyName(Key, false);
  int32_t keyObject = FInfoRef == nullptr ? 0 : FInfoRef->ObjNum;
  if (auto* reference = PDFCast<TPDFIndRef>(value)) {
    keyObject = reference->ObjNum;
    value = FReader.GetCachedObject(reference->ObjNum);
  }
  return ReadTextValue(value, keyObject);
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
    names.push_back(ReadTextValue(field->FindValueByKeyName("T", false), reference->ObjNum));
    reference = PDFCast<TPDFIndRef>(field->FindValueByKeyName("Parent", false));
  }
  WideString full;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (name != names.rbegin()) full += u'.';
    full += *name;
  }
  return full;
}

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
  SL.Add("0");
  if (FAcroFormDict == nullptr) return;
  int found = 0;
  if (auto* fields = PDFCast<TPDFArray>(Resolve(FAcroFormDict->FindValueByKeyName("Fields", false)))) {
    // Items are copied first: resolving fields may evict the array from the cache, never free it.
    const std::vector<TPDFObject*> items = fields->Items();
    for (TPDFObject* item : items) {
      auto* reference = PDFCast<TPDFIndRef>(item);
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
  TPDFObject* name = rights->FindValueByKeyName("Name", false);
  int32_t keyObject = rights->IndObjNum();
  if (auto* reference = PDFCast<TPDFIndRef>(name)) keyObject = reference->ObjNum;
  name = Resolve(name);
  if (PDFCast<TPDFString>(name) == nullptr) return {};
  return ReadTextValue(name, keyObject);
}

std::string TDizazPDFInfo::GetMetadata() {
  if (FRootDict == nullptr) return {};
  auto* metadata = PDFCast<TPDFStream>(Resolve(FRootDict->FindValueByKeyName("Metadata", false)));
  if (metadata == nullptr || metadata->Dictionary() == nullptr ||
      metadata->Dictionary()->DictType() != "Metadata")
    return {};
  for (std::string_view key : {"Subtype", "SubType"}) {
    auto* subtype = PDFCast<TPDFName>(Resolve(metadata->Dictionary()->FindValueByKeyName(key, false)));
    if (subtype != nullptr && subtype->Name() == "XML") return metadata->GetDecodedStream();
  }
  return {};
}

}  // namespace zenta
