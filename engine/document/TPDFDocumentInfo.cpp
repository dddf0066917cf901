// Document information (the trailer's /Info), the file identifier (/ID) and the metadata packet
// (the catalog's /Metadata).
#include <chrono>

#include "engine/base/IntegerText.h"
#include "engine/base/RandomSource.h"
#include "engine/crypto/MD5Digest.h"
#include "engine/document/SaveStamp.h"
#include "engine/document/TOrlithPDFLibraryXMP.h"
#include "engine/document/TPDFDocument.h"
#include "engine/filters/PDFTextString.h"
#include "engine/syntax/PDFDateText.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

// When Info gives no dictionary, an empty one is added by reference and looked up again.
TPDFDictionary* TPDFDocument::GetInfoDict() {
  if (auto* info = PDFCast<TPDFDictionary>(TrailerValue("Info"))) return info;
  FTrailer->Add("Info", NewEmptyDictRef());
  return PDFCast<TPDFDictionary>(TrailerValue("Info"));
}

// A string gives its bytes and a stream its decoded data; anything else, or no entry, gives an
// empty string.
std::string TPDFDocument::GetRawInfo(std::string_view Key) {
  const TPDFObject* value = GetInfoDict()->FindValueByKeyName(Key, true);
  if (const auto* text = PDFCast<TPDFString>(value)) return text->AsString();
  if (const auto* stream = PDFCast<TPDFStream>(value)) return stream->GetDecodedStream();
  return {};
}

WideString TPDFDocument::GetInfo(std::string_view Key) { return DecodeInformationText(GetRawInfo(Key)); }

// An existing string value is changed in place. Otherwise a new string is added under Key, and a
// stream found there is emptied first.
void TPDFDocument::SetRawInfo(std::string_view Key, std::string Value) {
  TPDFDictionary* info = GetInfoDict();
  if (auto* text = PDFCast<TPDFString>(info->FindValueByKeyName(Key, true))) {
    text->SetTo(std::move(Value));
    return;
  }
  if (auto* stream = PDFCast<TPDFStream>(info->FindValueByKeyName(Key, true)))
    stream->SetStream(std::string());
  info->Add(Key, FStructure.NewString(std::move(Value)));
}

// The editor is fetched before the information changes, so a packet made now is filled from the
// old values and then given the new one.
void TPDFDocument::SetInfo(std::string_view Key, const WideString& Value) {
  TOrlithPDFLibraryXMP& editor = MetadataEditor();
  SetRawInfo(Key, EncodeTextString(Value));
  editor.MirrorInfo(Key, Value);
}

// Built once, from the current metadata packet, and then reused. SetMetadata does not rebuild it.
TOrlithPDFLibraryXMP& TPDFDocument::MetadataEditor() {
  if (!FXMP) {
    auto editor = std::make_unique<TOrlithPDFLibraryXMP>();
    editor->LoadFromString(GetMetadata());
    // A packet made anew (or one silent on a key) says what the information already says.
    if (PDFCast<TPDFDictionary>(TrailerValue("Info")) != nullptr)
      editor->FillFromInfo([this](std::string_view Key) { return GetInfo(Key); });
    FXMP = std::move(editor);
  }
  return *FXMP;
}

// Both entries are the same hex string of the 16-byte MD5 digest of the seed.
TPDFArray* TPDFDocument::NewIdentifier() {
  // The time alone repeats within a clock tick; the random bytes make every identifier new.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string seed = NowAsPDFDate() +
                           IntToStrA(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) +
                           RandomByteString(16);
  TMD5Digest digest{};
  MD5OfString(seed, digest);
  const std::string bytes = MD5DigestToString(digest);
  return FStructure.NewArray({FStructure.NewString(bytes, TPDFStringMode::smHex),
                              FStructure.NewString(bytes, TPDFStringMode::smHex)});
}

// An existing array is returned as it is. An encrypted file without one gets nullptr rather than a
// new identifier.
TPDFArray* TPDFDocument::GetID() {
  if (auto* id = PDFCast<TPDFArray>(TrailerValue("ID"))) return id;
  // The identifier is part of an encrypted file's keys.
  if (IsEncrypted()) return nullptr;
  // A reference that leads to no array is replaced by a direct identifier.
  FTrailer->DeleteEntryByKeyName("ID");
  TPDFArray* id = NewIdentifier();
  FTrailer->Add("ID", id);
  return id;
}

// Part indexes the array, so 0 or 1 for a made identifier. Options 1 gives uppercase hex, two
// characters per byte; any other value gives the raw bytes. A missing identifier or a Part out of
// range gives an empty string.
std::string TPDFDocument::GetDocID(int Part, int Options) {
  const TPDFArray* id = GetID();
  if (id == nullptr || Part < 0 || Part >= id->Count()) return {};
  const auto* item = PDFCast<TPDFString>(id->GetItem(Part));
  if (item == nullptr) return {};
  if (Options != 1) return item->AsString();
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string hex;
  for (const char c : item->AsString()) {
    const auto byte = static_cast<unsigned char>(c);
    // For byte 0x3A the high half selects '3' and the low half 'A', giving "3A".
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

// Only a stream whose dictionary has Type Metadata and a Subtype, under either spelling, of XML is
// read; anything else gives an empty string.
std::string TPDFDocument::GetMetadata() {
  const auto* stream = PDFCast<TPDFStream>(GetRootDict()->FindValueByKeyName("Metadata", true));
  if (stream == nullptr || stream->Dictionary() == nullptr || stream->Dictionary()->DictType() != "Metadata")
    return {};
  const TPDFDictionary* dictionary = stream->Dictionary();
  for (const char* key : {"Subtype", "SubType"}) {
    const auto* subtype = PDFCast<TPDFName>(dictionary->FindValueByKeyName(key, true));
    if (subtype != nullptr && subtype->Name() == "XML") return stream->GetDecodedStream();
  }
  return {};
}

// Unlike GetMetadata, any stream found under Metadata is reused regardless of its Type or Subtype.
// With none there, an empty stream is made and referenced from the catalog before being filled.
void TPDFDocument::SetMetadata(std::string XMP) {
  TPDFDictionary* catalog = GetRootDict();
  auto* stream = PDFCast<TPDFStream>(catalog->FindValueByKeyName("Metadata", true));
  if (stream == nullptr) {
    stream = FStructure.NewStreamWithDict(std::string(), nullptr);
    catalog->Add("Metadata", NewObjRef(stream));
  }
  SetMetadataStream(*stream, std::move(XMP));
}

// Only mode 2 is accepted, and only while FPDFAModePossible is set, which loading clears. Success
// also writes the PDF/A identification "1B" into the metadata packet.
bool TPDFDocument::SetPDFAMode(int NewMode) {
  if (!FPDFAModePossible || NewMode != 2) return false;
  FPDFAMode = 2;
  MetadataEditor().SetPDFAID(u"1B");
  return true;
}

}  // namespace zenta
