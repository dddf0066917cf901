/*
 * Handles one indirect object's life cycle. Obj parses its text lazily through Decode, with a
 * counter on the document capping how deeply parses may nest, then decrypts it once. Recode writes
 * the object back into a text of its own, drops the parsed form, and may pass a large text to the
 * document's spool file. SourceView chooses among the document's source, the spooled text and the
 * re-serialised text.
 */
#include "engine/document/TPDFIndObj.h"

#include "engine/base/IntegerText.h"
#include "engine/document/TPDFDocument.h"
#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

// Counts the objects being parsed inside each other for the life of one Decode.
class TDecodeNesting {
 public:
  // The depth rises for the life of one parse and drops on every way out, exceptions included.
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
    // At the limit, null comes back with FDecoded still false, so a later call tries the parse
    // again.
    if (FParent.FDecodeDepth >= TPDFDocument::kMaxNestedDecodes) return nullptr;
    Decode();
  }
  // Decrypt runs at most once, since it sets FDecrypted, and only when the document can decrypt.
  if (!FDecrypted) Decrypt();
  return FObj;
}

void TPDFIndObj::ReleaseObject() {
  if (FObj == nullptr) return;
  // A stream's data is released through the document before the object is purged.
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
  return ParseIndirectObjectText(Text, FObjNum, FGenNum, FParent.Structure(), FParent.LargestNumberOf(*this));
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
  // When the view lies in storage, storage is moved into Text instead of copied.
  if (text.data() == storage.data() && text.size() == storage.size())
    Text = std::move(storage);
  else
    Text.assign(text);
}

void TPDFIndObj::Output(std::string& Text) {
  if (!FDecoded) Decode();
  OutputObject(FObjNum, FGenNum, FObj, Text);
}

std::string TPDFIndObj::ObjectHeader(int32_t ObjNum, int32_t GenNum) {
  return IntToStrA(ObjNum) + " " + IntToStrA(GenNum) + " obj\n";
}

void TPDFIndObj::OutputObject(int32_t ObjNum, int32_t GenNum, const TPDFObject* Obj, std::string& Text) {
  Text = ObjectHeader(ObjNum, GenNum);
  if (Obj != nullptr) Obj->OutputTo(Text);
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
  // Clearing FDecoded makes the next Obj parse FNewSource.
  FDecoded = false;
  FRecoded = true;
  FSpooled = false;
  FNewSource = std::move(text);
  ReleaseObject();
  // If StoreData fails, the text simply stays in memory.
  if (FNewSource.size() > 1024 && FParent.HasTempFile() && FParent.StoreData(FObjNum, FNewSource)) {
    // Swapping with an empty string also frees the buffer's capacity.
    std::string().swap(FNewSource);
    FSpooled = true;
  }
}

void TPDFIndObj::Encrypt() {
  if (!FDecrypted) return;
  TPDFObject* object = Obj();
  if (object != nullptr && FParent.OnEncryptObject) FParent.OnEncryptObject(*object, FObjNum, FGenNum);
  // After this, the next Obj decrypts again if the document can decrypt.
  FDecrypted = false;
}

void TPDFIndObj::Decrypt() {
  if (FObj == nullptr || FDecrypted || !FParent.CanDecrypt()) return;
  // The flag is set before the handler runs, so a call that reaches Decrypt again during it
  // returns at once.
  FDecrypted = true;
  FParent.OnDecryptObject(*FObj, FObjNum, FGenNum);
}

}  // namespace zenta
