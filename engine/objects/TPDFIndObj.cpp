#include "engine/objects/TPDFIndObj.h"

#include <cmath>
#include <limits>

#include "engine/objects/IntegerText.h"
#include "engine/objects/PDFStreamDataBounds.h"
#include "engine/objects/TPDFDictionary.h"
#include "engine/objects/TPDFDocument.h"
#include "engine/objects/TPDFIndRef.h"
#include "engine/objects/TPDFNull.h"
#include "engine/objects/TPDFNumeric.h"
#include "engine/objects/TPDFStream.h"
#include "engine/objects/TPDFStructure.h"

namespace zenta {
namespace {

bool IsWhite(char C) { return C == 0 || C == 9 || C == 10 || C == 12 || C == 13 || C == 32; }
bool IsDelimiter(char C) {
  return C == '(' || C == ')' || C == '<' || C == '>' || C == '[' || C == ']' || C == '{' || C == '}' || C == '/' ||
         C == '%';
}
bool IsNumberChar(char C) { return (C >= '0' && C <= '9') || C == '.'; }

// The header numbers: characters before the number are dropped (one is always left), then the
// run of digits and dots (never the text's last character) is taken. 0 when it is not an integer.
int32_t TakeNumber(std::string_view& Text) {
  if (Text.size() <= 1) return 0;
  size_t skip = 0;
  while (skip + 1 < Text.size() && !IsNumberChar(Text[skip])) ++skip;
  Text.remove_prefix(skip);
  if (Text.size() <= 1) return 0;
  size_t run = 0;
  while (run + 1 < Text.size() && IsNumberChar(Text[run])) ++run;
  const std::string_view token = Text.substr(0, run);
  Text.remove_prefix(run);
  if (token.empty() || token.find('.') != std::string_view::npos) return 0;
  return StrToIntDefA(token, 0);
}

void SkipWhite(std::string_view& Text) {
  size_t skip = 0;
  while (skip < Text.size() && IsWhite(Text[skip])) ++skip;
  Text.remove_prefix(skip);
}

// True when the keyword "obj" stands at the start (after white space), followed by white space, a
// delimiter or nothing; it is removed with the white space after it.
bool TakeObjKeyword(std::string_view& Text) {
  SkipWhite(Text);
  if (!Text.starts_with("obj")) return false;
  if (Text.size() > 3 && !IsWhite(Text[3]) && !IsDelimiter(Text[3])) return false;
  Text.remove_prefix(3);
  SkipWhite(Text);
  return true;
}

// The declared /Length of a stream: a number, or a reference to one; nothing else.
bool DeclaredLength(const TPDFDictionary& Dict, int64_t& Length) {
  TPDFObject* value = Dict.FindValueByKeyName("Length", false);
  if (auto* reference = PDFCast<TPDFIndRef>(value)) value = reference->Obj();
  const auto* number = PDFCast<TPDFNumeric>(value);
  if (number == nullptr) return false;
  const double rounded = std::nearbyint(number->AsDouble());
  if (!(std::fabs(rounded) < 9.0e18)) return false;
  Length = static_cast<int64_t>(rounded);
  return true;
}

std::string ObjectHeader(int32_t ObjNum, int32_t GenNum) { return IntToStrA(ObjNum) + " " + IntToStrA(GenNum) + " obj\n"; }

// Counts the objects being parsed inside each other for the life of one Decode.
class TDecodeNesting {
 public:
  explicit TDecodeNesting(int& Depth) : FDepth(Depth) { ++FDepth; }
  ~TDecodeNesting() { --FDepth; }
  TDecodeNesting(const TDecodeNesting&) = delete;
  TDecodeNesting& operator=(const TDecodeNesting&) = delete;

 private:
  int& FDepth;
};

}  // namespace

TPDFObject* TPDFIndObj::Obj() {
  if (!FDecoded) {
    if (FParent.FDecodeDepth >= TPDFDocument::kMaxNestedDecodes) return nullptr;
    Decode();
  }
  if (!FDecrypted) Decrypt();
  return FObj;
}

void TPDFIndObj::ReleaseObject() {
  if (FObj == nullptr) return;
  if (auto* stream = PDFCast<TPDFStream>(FObj)) FParent.ReleaseObjectStream(*stream);
  TPDFObject* old = FObj;
  FObj = nullptr;
  old->Purge();
}

void TPDFIndObj::Decode() {
  TDecodeNesting nesting(FParent.FDecodeDepth);
  // Set first: a reference back to this object from inside its own text finds no object yet
  // instead of parsing it again.
  FDecoded = true;
  ReleaseObject();
  // An object stream is decrypted as a whole, so its objects never are on their own.
  if (FCompact) FDecrypted = true;
  std::string storage;
  const std::string_view text = SourceView(storage);
  TPDFObject* result = ParseText(text);
  result->Own(FObjNum, FGenNum);
  FObj = result;
}

TPDFObject* TPDFIndObj::ParseText(std::string_view Text) {
  TPDFStructure& arena = FParent.Structure();
  const int32_t objNum = TakeNumber(Text);
  const int32_t genNum = TakeNumber(Text);
  if (objNum != FObjNum || genNum != FGenNum || !TakeObjKeyword(Text)) return static_cast<TPDFObject*>(arena.NewNull());

  size_t consumed = 0;
  TPDFObject* result = arena.DecodeWithLength(Text, consumed);
  auto* dictionary = PDFCast<TPDFDictionary>(result);
  if (dictionary == nullptr) return result;
  const size_t dataStart = FindStreamDataStart(Text, consumed);
  if (dataStart == std::string_view::npos) return result;
  // Without a usable /Length (missing, not a number, its own object) the data ends at "endstream".
  int64_t length = -1;
  DeclaredLength(*dictionary, length);
  const auto range = CutStreamData(Text, dataStart, length);
  if (!range) return result;
  TPDFStream* stream = arena.NewStreamWithDict(std::string(), dictionary);
  stream->SetStream(std::string(Text.substr(range->Start, range->Length)));
  return stream;
}

std::string_view TPDFIndObj::SourceView(std::string& Storage) const {
  if (!FRecoded) return FParent.GetObjectSource(*this, Storage);
  if (FSpooled) {
    Storage = FParent.GetData(FObjNum);
    return Storage;
  }
  return FNewSource;
}

void TPDFIndObj::Source(std::string& Text) const {
  std::string storage;
  const std::string_view text = SourceView(storage);
  if (text.data() == storage.data() && text.size() == storage.size())
    Text = std::move(storage);
  else
    Text.assign(text);
}

void TPDFIndObj::Output(std::string& Text) {
  if (!FDecoded) Decode();
  Text = ObjectHeader(FObjNum, FGenNum);
  if (FObj != nullptr) FObj->OutputTo(Text);
  if (Text.back() != '\n') Text += '\n';
  Text += "endobj\n";
}

void TPDFIndObj::Recode() {
  if (!FDecoded) Decode();
  if (FObj == nullptr) return;
  std::string text;
  try {
    text = ObjectHeader(FObjNum, FGenNum);
    FObj->OutputTo(text);
    if (FObj->SpyType() != 'D') text += '\n';
    text += "endobj\n";
  } catch (const std::exception&) {
    return;  // the object and its previous text stay
  }
  FDecoded = false;
  FRecoded = true;
  FSpooled = false;
  FNewSource = std::move(text);
  ReleaseObject();
  if (FNewSource.size() > 1024 && FParent.HasTempFile() && FParent.StoreData(FObjNum, FNewSource)) {
    std::string().swap(FNewSource);
    FSpooled = true;
  }
}

void TPDFIndObj::Encrypt() {
  if (!FDecrypted) return;
  TPDFObject* object = Obj();
  if (object != nullptr && FParent.OnEncryptObject) FParent.OnEncryptObject(*object, FObjNum, FGenNum);
  FDecrypted = false;
}

void TPDFIndObj::Decrypt() {
  if (FObj == nullptr || FDecrypted || !FParent.CanDecrypt()) return;
  FDecrypted = true;
  FParent.OnDecryptObject(*FObj, FObjNum, FGenNum);
}

}  // namespace zenta
