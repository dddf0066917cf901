#include "engine/xref/TPDFIndexedFile.h"

#include <algorithm>

#include "engine/io/PositionedRead.h"
#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFFileIndex.h"
#include "engine/xref/TPDFObjectStream.h"

namespace zenta {
namespace {

// An object's text is read in two steps when it is long: first this much, to check its header.
constexpr int64_t kObjectHeadRead = 4096;
// Nested fetches (a /Length or an object stream that needs another object) deeper than this are
// damage, not structure.
constexpr int kMaxFetchDepth = 16;
// Decoded object streams held at once; beyond this the least recently used are let go (and
// decoded again when needed).
constexpr size_t kMaxHeldObjectStreamBytes = size_t{256} << 20;

bool IsPDFWhite(char C) { return C == '\0' || C == '\t' || C == '\f' || C == ' ' || C == '\r' || C == '\n'; }

}  // namespace

struct TPDFIndexedFile::THeldStream {
  std::unique_ptr<TPDFObjectStream> Stream;  // nil when the object is no usable object stream
  size_t Bytes = 0;
  uint64_t LastUse = 0;
};

TPDFIndexedFile::TPDFIndexedFile(TStream& Input, const TPDFFileIndex& Index) : FInput(Input), FIndex(Index) {}

TPDFIndexedFile::~TPDFIndexedFile() = default;

std::string TPDFIndexedFile::ReadAt(int64_t Position, int64_t Count) {
  const int64_t size = FIndex.StreamSize;
  if (Position < 0 || Position >= size || Count <= 0) return {};
  Count = std::min(Count, size - Position);
  std::string bytes(static_cast<size_t>(Count), '\0');
  bytes.resize(static_cast<size_t>(ReadStreamAt(FInput, Position, bytes.data(), Count)));
  return bytes;
}

std::string TPDFIndexedFile::ObjectSource(int32_t ObjectNumber) {
  if (ObjectNumber < 1 || ObjectNumber >= FIndex.TableLength) return {};
  const TXRefEntry* entry = FIndex.Entry(ObjectNumber);
  if (entry == nullptr) return {};
  if (entry->T == 'c') {
    if (entry->N < 1 || entry->N > TPDFFileIndex::kMaxObjectNumber) return {};
    return ObjectSourceFromStream(static_cast<int32_t>(entry->N), ObjectNumber, entry->G);
  }
  if (entry->T != 'n' || entry->N < 0 || entry->N >= FIndex.StreamSize) return {};

  const int64_t start = entry->N;
  const int64_t extent = FIndex.TextEnd(start) - start;
  std::string text = ReadAt(start, std::min(extent, kObjectHeadRead));
  // The header read as the document loader reads it; a text whose header names another number
  // is no text of this object.
  int32_t number = 0;
  int32_t generation = 0;
  std::string_view body;
  if (!ReadIndirectObjectHeader(text, number, generation, body) || number != ObjectNumber) return {};
  // The text after the keyword itself (the white space that follows belongs to the text).
  size_t bodyStart = text.size() - body.size();
  while (bodyStart > 0 && IsPDFWhite(text[bodyStart - 1])) --bodyStart;
  if (extent > kObjectHeadRead && static_cast<int64_t>(text.size()) == kObjectHeadRead) {
    text.resize(static_cast<size_t>(extent));
    const int64_t got = ReadStreamAt(FInput, start + kObjectHeadRead, text.data() + kObjectHeadRead,
                                     extent - kObjectHeadRead);
    text.resize(static_cast<size_t>(kObjectHeadRead + std::max<int64_t>(got, 0)));
  }
  text.erase(0, bodyStart);
  return text;
}

std::string TPDFIndexedFile::ObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum, int32_t Index) {
  const TPDFObjectStream* stream = LoadObjectStream(StreamObjectNum);
  std::string_view text;
  if (stream == nullptr || !stream->ObjectText(ObjNum, Index, text)) return {};
  return std::string(text);
}

const TPDFObjectStream* TPDFIndexedFile::LoadObjectStream(int32_t StreamObjectNum) {
  if (auto held = FObjectStreams.find(StreamObjectNum); held != FObjectStreams.end()) {
    held->second->LastUse = ++FUseClock;
    return held->second->Stream.get();
  }
  // An object stream that is itself needed to read its own text is a cycle.
  if (!FLoadingObjectStreams.insert(StreamObjectNum).second) return nullptr;
  struct TLoadingGuard {
    std::unordered_set<int32_t>& Set;
    int32_t Number;
    ~TLoadingGuard() { Set.erase(Number); }
  } guard{FLoadingObjectStreams, StreamObjectNum};

  auto held = std::make_unique<THeldStream>();
  {
    // Parsed into a scratch arena: only the decoded data and the header pairs are kept.
    TPDFStructure scratch;
    auto* stream = PDFCast<TPDFStream>(ParseObject(StreamObjectNum, scratch));
    // The security handler's hook belongs here: an encrypted file's object stream is decrypted
    // in place before it is decoded (objects inside it are not decrypted one by one).
    TPDFDictionary* dictionary = stream == nullptr ? nullptr : stream->Dictionary();
    auto* count =
        dictionary == nullptr ? nullptr : PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("N", false));
    auto* first = dictionary == nullptr
                      ? nullptr
                      : PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("First", false));
    if (dictionary != nullptr && dictionary->DictType() == "ObjStm" && count != nullptr && first != nullptr) {
      std::string data = stream->GetDecodedStream();
      data.shrink_to_fit();
      held->Bytes = data.size();
      held->Stream = std::make_unique<TPDFObjectStream>(std::move(data), first->AsInteger(),
                                                        count->AsInteger(), StreamObjectNum);
    }
  }
  held->LastUse = ++FUseClock;
  FHeldObjectStreamBytes += held->Bytes;
  const TPDFObjectStream* result = held->Stream.get();
  FObjectStreams[StreamObjectNum] = std::move(held);
  TrimHeldObjectStreams(StreamObjectNum);
  return result;
}

void TPDFIndexedFile::TrimHeldObjectStreams(int32_t Keep) {
  while (FHeldObjectStreamBytes > kMaxHeldObjectStreamBytes) {
    auto oldest = FObjectStreams.end();
    for (auto it = FObjectStreams.begin(); it != FObjectStreams.end(); ++it)
      if (it->first != Keep && it->second->Bytes > 0 &&
          (oldest == FObjectStreams.end() || it->second->LastUse < oldest->second->LastUse))
        oldest = it;
    if (oldest == FObjectStreams.end()) return;
    FHeldObjectStreamBytes -= oldest->second->Bytes;
    FObjectStreams.erase(oldest);
  }
}

void TPDFIndexedFile::ForgetObjectStreams() {
  FObjectStreams.clear();
  FHeldObjectStreamBytes = 0;
}

TPDFObject* TPDFIndexedFile::ParseObject(int32_t ObjectNumber, TPDFStructure& Arena) {
  if (FFetchDepth >= kMaxFetchDepth) return nullptr;
  struct TDepthGuard {
    int& Depth;
    explicit TDepthGuard(int& D) : Depth(D) { ++Depth; }
    ~TDepthGuard() { --Depth; }
  } depth(FFetchDepth);

  const std::string text = ObjectSource(ObjectNumber);
  if (text.empty()) return nullptr;
  return ParseIndirectObjectBody(text, Arena, [this](TPDFIndRef& Reference) -> TPDFObject* {
    return OnResolve ? OnResolve(Reference.ObjNum) : nullptr;
  });
}

}  // namespace zenta
