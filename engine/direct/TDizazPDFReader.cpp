#include "engine/direct/TDizazPDFReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/base/RandomTag.h"
#include "engine/crypto/MD5Digest.h"
#include "engine/io/PositionedRead.h"
#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFStreamDataBounds.h"

namespace zenta {

// Reads the stream once to build the index, then opens exactly as a reader given that state would.
TDizazPDFReader::TDizazPDFReader(TStream& InputStream)
    : TDizazPDFReader(InputStream, TPDFFileIndex::Build(InputStream)) {}

TDizazPDFReader::TDizazPDFReader(TStream& InputStream, std::shared_ptr<const TDizazPDFReaderState> State,
                                 std::shared_ptr<TBlockReadCache> Blocks,
                                 std::shared_ptr<TPDFObjectStreamCache> ObjectStreams)
    : FStream(InputStream), FStructure(std::make_unique<TPDFStructure>()), FState(std::move(State)) {
  // Made in the body because it reads *FState, which the initializer list has just set; Blocks and
  // ObjectStreams may be null.
  FFile = std::make_unique<TPDFIndexedFile>(FStream, *FState, std::move(Blocks), std::move(ObjectStreams));
  FFile->OnResolve = [this](int32_t ObjectNumber) { return GetCachedObject(ObjectNumber); };
  HookStructure();
  TakeTrailers();
}

void TDizazPDFReader::TakeTrailers() {
  // A failed index leaves FTrailerDict null and FIsEncrypted false; the error code is then the
  // only signal.
  switch (FState->Outcome) {
    case TPDFFileIndex::TOutcome::ioNoHeader:
      FErrorCode = TDizazPDFErrorCode::ecBadHeader;
      return;
    case TPDFFileIndex::TOutcome::ioNoTrailer:
      FErrorCode = TDizazPDFErrorCode::ecBadTrailer;
      return;
    case TPDFFileIndex::TOutcome::ioReady:
      break;
  }
  // Trailer texts that fail to decode are skipped, so FPreviousTrailers keeps the index's order,
  // newest first, without the unreadable ones.
  for (const std::string& text : FState->Trailers)
    if (TPDFDictionary* dictionary = FState->DecodeTrailer(text, *FStructure))
      FPreviousTrailers.push_back(dictionary);
  // The newest readable trailer becomes the working one; it is also the first element of
  // FPreviousTrailers, and FixTrailer edits this same object.
  FTrailerDict = FPreviousTrailers.empty() ? nullptr : FPreviousTrailers.front();
  if (FTrailerDict == nullptr) {
    FErrorCode = TDizazPDFErrorCode::ecBadTrailer;
    return;
  }
  // Only the key's presence counts: an /Encrypt whose value is broken still marks the file
  // encrypted.
  FIsEncrypted = FTrailerDict->FindIndexByKeyName("Encrypt") >= 0;
}

void TDizazPDFReader::HookStructure() {
  // Only the object number is used; the generation in the reference plays no part in the lookup.
  FStructure->OnIndObjLookup = [this](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
    Obj = GetCachedObject(ObjNum);
  };
}

void TDizazPDFReader::SetObjectDecryption(TObjectCryptEvent Decrypt) {
  // An empty function turns decryption off, which ReadsPlain then reports.
  FDecrypting = static_cast<bool>(Decrypt);
  FFile->OnDecryptObject = std::move(Decrypt);
  // Objects read so far kept their stored form; the arena keeps them alive for whoever holds them.
  // The object streams are decoded anew into a cache of the reader's own: one shared with other
  // readers never holds decrypted data.
  FCacheOrder.clear();
  FCacheIndex.clear();
  // Compressed objects are then decoded again through the new decryption step.
  FFile->ForgetObjectStreams();
}

std::shared_ptr<const TDizazPDFReaderState> TDizazPDFReader::State() const {
  // A failed open hands out no state, so no later reader reuses an index that led nowhere.
  return FErrorCode == TDizazPDFErrorCode::ecNone ? FState : nullptr;
}

TDizazPDFReader::~TDizazPDFReader() = default;

// ---- Table queries ----

const TDizazPDFXRefEntry* TDizazPDFReader::Entry(int32_t ObjectNumber) const {
  return FState->Entry(ObjectNumber);
}

std::vector<int32_t> TDizazPDFReader::UsedObjectNumbers() const { return FState->UsedObjectNumbers(); }

int32_t TDizazPDFReader::GetGenNum(int32_t ObjectNumber) const {
  // ObjectCount is TableLength - 1: a table length of 11 makes 1..10 valid, and an empty table
  // makes every number out of range.
  if (ObjectNumber < 1 || ObjectNumber > ObjectCount()) return 0;
  const TDizazPDFXRefEntry* entry = Entry(ObjectNumber);
  // A compressed entry carries no generation of its own, so it reports 0.
  return entry == nullptr || entry->T == 'c' ? 0 : entry->G;
}

int64_t TDizazPDFReader::GetObjectPosition(int32_t ObjectNumber) const {
  if (ObjectNumber < 1 || ObjectNumber > ObjectCount()) return -1;
  const TDizazPDFXRefEntry* entry = Entry(ObjectNumber);
  // A number in range with no stored entry gives 0, which keeps it apart from the -1 of a
  // compressed or out-of-range number.
  if (entry == nullptr) return 0;
  return entry->T == 'c' ? -1 : entry->N;
}

bool TDizazPDFReader::IsCompact(int32_t ObjNum) const {
  if (ObjNum < 1 || ObjNum > ObjectCount()) return false;
  const TDizazPDFXRefEntry* entry = Entry(ObjNum);
  return entry != nullptr && entry->T == 'c';
}

// ---- Object text ----

std::string TDizazPDFReader::GetObjectSource(int32_t ObjectNumber) {
  return FFile->ObjectSource(ObjectNumber);
}

std::string TDizazPDFReader::GetObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum,
                                                       int32_t Index) {
  return FFile->ObjectSourceFromStream(StreamObjectNum, ObjNum, Index);
}

// ---- Parsing ----

TPDFObject* TDizazPDFReader::ResolveThroughCache(TPDFObject* Value) {
  // Follows exactly one reference; a reference that resolves to another reference is returned as
  // that reference.
  if (auto* reference = PDFCast<TPDFIndRef>(Value)) return GetCachedObject(reference->ObjNum);
  return Value;
}

bool TDizazPDFReader::IsStream(std::string_view Content, size_t& SStart, size_t& SLen) {
  // A throwaway arena: the dictionary parsed here is freed on return and never enters the reader's
  // arena.
  TPDFStructure scratch;
  size_t parsed = 0;
  auto* dictionary =
      PDFCast<TPDFDictionary>(scratch.DecodeWithLength(Content, parsed, FState->LargestNumber()));
  if (dictionary == nullptr) return false;
  const size_t dataStart = FindStreamDataStart(Content, parsed);
  if (dataStart == std::string_view::npos) return false;
  int64_t declared = -1;
  // /Length may be a reference resolved through the cache; a /Length naming its own object hits
  // the cycle guard, yields null and leaves declared at -1.
  if (auto* length =
          PDFCast<TPDFNumeric>(ResolveThroughCache(dictionary->FindValueByKeyName("Length", false))))
    declared = static_cast<int64_t>(std::clamp(std::round(length->AsDouble()), -1.0, 9.0e18));
  const auto range = CutStreamData(Content, dataStart, declared);
  if (!range) return false;
  SStart = range->Start;
  SLen = range->Length;
  return true;
}

TPDFObject* TDizazPDFReader::GetRawObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  TPDFObject* result = FFile->ParseObject(ObjectNumber, Structure != nullptr ? *Structure : *FStructure);
  // Stamps the table's number and generation on the parsed object; a compressed object gets
  // generation 0.
  if (result != nullptr) result->Own(ObjectNumber, GetGenNum(ObjectNumber));
  return result;
}

TPDFObject* TDizazPDFReader::GetObjectHead(int32_t ObjectNumber, TPDFStructure& Structure,
                                           std::optional<TPDFStoredRange>& Data) {
  TPDFObject* result = FFile->ParseObjectHead(ObjectNumber, Structure, Data);
  if (result != nullptr) result->Own(ObjectNumber, GetGenNum(ObjectNumber));
  return result;
}

std::string TDizazPDFReader::ReadStoredData(const TPDFStoredRange& Data) {
  // A negative Length allocates an empty buffer.
  std::string bytes(static_cast<size_t>(std::max<int64_t>(Data.Length, 0)), '\0');
  // A short read raises rather than returning partial data.
  if (ReadStreamAt(FStream, Data.Position, bytes.data(), Data.Length) != Data.Length)
    throw EReadError("Stream data ends early");
  return bytes;
}

void TDizazPDFReader::UseStandIn(int32_t ObjectNumber, std::string_view Text) {
  TPDFObject* object = FStructure->Decode(Text, FState->LargestNumber());
  object->Own(ObjectNumber, GetGenNum(ObjectNumber));
  FStandIns[ObjectNumber] = object;
}

TPDFObject* TDizazPDFReader::GetCachedObject(int32_t ObjectNumber) {
  if (OnFindChangedObject)
    if (TPDFObject* changed = OnFindChangedObject(ObjectNumber)) return changed;
  if (auto standIn = FStandIns.find(ObjectNumber); standIn != FStandIns.end()) return standIn->second;
  // A hit does not move the entry: eviction follows insertion order, not use.
  if (auto hit = FCacheIndex.find(ObjectNumber); hit != FCacheIndex.end()) return hit->second;
  // A number asked for again while it is being parsed (a /Length naming its own stream) is a cycle.
  if (!FParsing.insert(ObjectNumber).second) return nullptr;
  TPDFObject* parsed = nullptr;
  // On an exception the number leaves FParsing before rethrowing, so a later fetch of it is not
  // taken for a cycle.
  try {
    parsed = GetRawObject(ObjectNumber, nullptr);
  } catch (...) {
    FParsing.erase(ObjectNumber);
    throw;
  }
  FParsing.erase(ObjectNumber);
  // A missing object is not cached, so every later request for it parses again.
  if (parsed == nullptr) return nullptr;
  // At kObjectCacheSize (100) entries the oldest is dropped from both the queue and the index; the
  // object itself stays alive in the arena.
  if (FCacheOrder.size() >= kObjectCacheSize) {
    FCacheIndex.erase(FCacheOrder.front().first);
    FCacheOrder.pop_front();
  }
  FCacheOrder.emplace_back(ObjectNumber, parsed);
  FCacheIndex[ObjectNumber] = parsed;
  return parsed;
}

TPDFObject* TDizazPDFReader::GetObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  return Structure != nullptr ? GetRawObject(ObjectNumber, Structure) : GetCachedObject(ObjectNumber);
}

// ---- Trailers ----

TPDFDictionary* TDizazPDFReader::FindDict(std::string_view Name) {
  TPDFObject* value = nullptr;
  if (FTrailerDict != nullptr) value = ResolveThroughCache(FTrailerDict->FindValueByKeyName(Name, false));
  for (TPDFDictionary* trailer : FPreviousTrailers) {
    if (value != nullptr) break;
    // FTrailerDict was already tried above, so it is skipped here; the loop stops at the first
    // trailer whose value resolves to an object.
    if (trailer != FTrailerDict) value = ResolveThroughCache(trailer->FindValueByKeyName(Name, false));
  }
  // If that first found value is not a dictionary, the result is null; later trailers are not
  // tried.
  return PDFCast<TPDFDictionary>(value);
}

TPDFIndRef* TDizazPDFReader::FindDictRef(std::string_view Name) {
  // Unlike FindDict, the first trailer that has the key decides, even when its value there is not
  // a reference.
  if (FTrailerDict != nullptr && FTrailerDict->FindIndexByKeyName(Name) >= 0)
    return PDFCast<TPDFIndRef>(FTrailerDict->FindValueByKeyName(Name, false));
  for (TPDFDictionary* trailer : FPreviousTrailers)
    if (trailer->FindIndexByKeyName(Name) >= 0)
      return PDFCast<TPDFIndRef>(trailer->FindValueByKeyName(Name, false));
  return nullptr;
}

void TDizazPDFReader::FixTrailer() {
  if (FTrailerDict == nullptr) return;
  TPDFStructure& arena = *FStructure;
  // One past the largest number: an ObjectCount of 10 gives a /Size of 11.
  const double size = static_cast<double>(ObjectCount()) + 1;
  if (auto* number = PDFCast<TPDFNumeric>(FTrailerDict->FindValueByKeyName("Size", false)))
    number->SetTo(size);
  else
    FTrailerDict->Add("Size", arena.NewNumeric(size));

  for (std::string_view key : {std::string_view("Info"), std::string_view("Root")}) {
    if (FTrailerDict->FindIndexByKeyName(key) >= 0) continue;
    // Only a reference is carried over, as a new reference object in the arena, so the working
    // trailer shares no object with an older one.
    if (TPDFIndRef* older = FindDictRef(key))
      FTrailerDict->Add(key, arena.NewIndirectRef(older->ObjNum, older->GenNum));
  }

  TMD5Digest digest{};
  // The identifier is the hex text of an MD5 digest taken over a random tag.
  MD5OfString(NewRandomTag(), digest);
  const std::string identifier = MD5DigestToString(digest);
  if (FTrailerDict->FindIndexByKeyName("ID") >= 0) {
    TPDFObject* value = FTrailerDict->FindValueByKeyName("ID", false);
    auto* pair = PDFCast<TPDFArray>(ResolveThroughCache(value));
    // An /ID given by reference is written into the trailer: a rewrite need not carry its object.
    if (pair != nullptr && PDFCast<TPDFIndRef>(value) != nullptr) {
      // The copy is made from the array's text, decoded into the reader's arena.
      pair = PDFCast<TPDFArray>(arena.Decode(pair->Output()));
      if (pair != nullptr) FTrailerDict->Add("ID", pair);
    }
    // Only the second item changes and the first /ID item is kept; an /ID with fewer than two
    // items or a non-string second item is left as it is.
    if (pair != nullptr && pair->Count() >= 2)
      if (auto* second = PDFCast<TPDFString>(pair->GetItem(1))) {
        second->SetTo(identifier);
        second->StringMode = TPDFStringMode::smHex;
      }
  } else {
    FTrailerDict->Add("ID", arena.NewArray({arena.NewString(identifier, TPDFStringMode::smHex),
                                            arena.NewString(identifier, TPDFStringMode::smHex)}));
    // OnIDChange fires only when /ID was absent, not when an existing second item is replaced.
    if (OnIDChange) OnIDChange(*this);
  }

  // These keys describe the source's cross-reference data, not the file being rewritten.
  for (std::string_view key : {"Prev", "DecodeParms", "Filter", "Length", "Type", "W", "Index", "XRefStm"})
    FTrailerDict->DeleteEntryByKeyName(key);
}

}  // namespace zenta
