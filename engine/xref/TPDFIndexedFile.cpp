#include "engine/xref/TPDFIndexedFile.h"

#include <algorithm>

#include "engine/io/TBlockReadCache.h"
#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFStreamDataBounds.h"
#include "engine/xref/TPDFFileIndex.h"
#include "engine/xref/TPDFObjectStream.h"
#include "engine/xref/TPDFObjectStreamCache.h"

namespace zenta {
namespace {

// An object's text is read in two steps when it is long: first this much, to check its header.
constexpr int64_t kObjectHeadRead = 4096;
// Nested fetches (a /Length or an object stream that needs another object) deeper than this are
// damage, not structure.
constexpr int kMaxFetchDepth = 16;
// A stream's head (its dictionary and "stream" keyword) is looked for in this much when the first
// read is not enough; beyond it the object is parsed whole.
constexpr int64_t kLargeHeadRead = int64_t{256} << 10;
// Reads of a search for "endstream" in stored data, and of the bytes after a declared length.
constexpr int64_t kScanWindow = int64_t{64} << 10;
constexpr int64_t kTailWindow = 64;
constexpr std::string_view kEndStream = "endstream";
bool IsPDFWhite(char C) { return C == '\0' || C == '\t' || C == '\f' || C == ' ' || C == '\r' || C == '\n'; }

struct TDepthGuard {
  int& Depth;
  explicit TDepthGuard(int& D) : Depth(D) { ++Depth; }
  ~TDepthGuard() { --Depth; }
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;
};

}  // namespace

TPDFIndexedFile::TPDFIndexedFile(TStream& Input, const TPDFFileIndex& Index,
                                 std::shared_ptr<TBlockReadCache> Blocks,
                                 std::shared_ptr<TPDFObjectStreamCache> ObjectStreams)
    : FInput(Input), FIndex(Index), FBlocks(std::move(Blocks)), FObjectStreams(std::move(ObjectStreams)) {
  if (FBlocks == nullptr)
    FBlocks = std::make_shared<TBlockReadCache>(Input);
  else
    FBlocks->UseStream(Input);
  if (FObjectStreams == nullptr) FObjectStreams = std::make_shared<TPDFObjectStreamCache>();
}

TPDFIndexedFile::~TPDFIndexedFile() = default;

std::string TPDFIndexedFile::ReadAt(int64_t Position, int64_t Count) {
  const int64_t size = FIndex.StreamSize;
  if (Position < 0 || Position >= size || Count <= 0) return {};
  Count = std::min(Count, size - Position);
  std::string bytes(static_cast<size_t>(Count), '\0');
  bytes.resize(static_cast<size_t>(FBlocks->ReadAt(Position, bytes.data(), Count)));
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
  // A text whose header names another number or generation is no text of this object.
  std::string_view body;
  if (!ReadHeaderOfObject(text, ObjectNumber, entry->G, body)) return {};
  // The text after the keyword itself (the white space that follows belongs to the text).
  size_t bodyStart = text.size() - body.size();
  while (bodyStart > 0 && IsPDFWhite(text[bodyStart - 1])) --bodyStart;
  if (extent > kObjectHeadRead && static_cast<int64_t>(text.size()) == kObjectHeadRead) {
    text.resize(static_cast<size_t>(extent));
    const int64_t got =
        FBlocks->ReadAt(start + kObjectHeadRead, text.data() + kObjectHeadRead, extent - kObjectHeadRead);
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
  if (const TPDFObjectStream* held = nullptr; FObjectStreams->Find(StreamObjectNum, held)) return held;
  // An object stream that is itself needed to read its own text is a cycle.
  if (!FLoadingObjectStreams.insert(StreamObjectNum).second) return nullptr;
  struct TLoadingGuard {
    std::unordered_set<int32_t>& Set;
    int32_t Number;
    ~TLoadingGuard() { Set.erase(Number); }
  } guard{FLoadingObjectStreams, StreamObjectNum};

  std::unique_ptr<TPDFObjectStream> decoded;
  {
    // Parsed into a scratch arena: only the decoded data and the header pairs are kept.
    TPDFStructure scratch;
    auto* stream = PDFCast<TPDFStream>(ParseObject(StreamObjectNum, scratch));
    // A protected file's object stream was decrypted whole by ParseObject (the objects inside it
    // are not decrypted one by one).
    TPDFDictionary* dictionary = stream == nullptr ? nullptr : stream->Dictionary();
    auto* count =
        dictionary == nullptr ? nullptr : PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("N", false));
    auto* first = dictionary == nullptr
                      ? nullptr
                      : PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("First", false));
    if (dictionary != nullptr && dictionary->DictType() == "ObjStm" && count != nullptr && first != nullptr) {
      std::string data = stream->GetDecodedStream();
      data.shrink_to_fit();
      decoded = std::make_unique<TPDFObjectStream>(std::move(data), first->AsInteger(), count->AsInteger(),
                                                   StreamObjectNum);
    }
  }
  return FObjectStreams->Hold(StreamObjectNum, std::move(decoded));
}

void TPDFIndexedFile::ForgetObjectStreams() { FObjectStreams = std::make_shared<TPDFObjectStreamCache>(); }

TPDFObject* TPDFIndexedFile::ParseObject(int32_t ObjectNumber, TPDFStructure& Arena) {
  if (FFetchDepth >= kMaxFetchDepth) return nullptr;
  const TDepthGuard depth(FFetchDepth);

  const std::string text = ObjectSource(ObjectNumber);
  if (text.empty()) return nullptr;
  TPDFObject* result = ParseIndirectObjectBody(
      text, Arena,
      [this](TPDFIndRef& Reference) -> TPDFObject* {
        return OnResolve ? OnResolve(Reference.ObjNum) : nullptr;
      },
      FIndex.LargestNumber());
  if (result != nullptr && OnDecryptObject) {
    const TXRefEntry* entry =
        ObjectNumber >= 1 && ObjectNumber < FIndex.TableLength ? FIndex.Entry(ObjectNumber) : nullptr;
    if (entry != nullptr && entry->T == 'n') OnDecryptObject(*result, ObjectNumber, std::max(entry->G, 0));
  }
  return result;
}

TPDFObject* TPDFIndexedFile::ResolveLength(int32_t ObjectNumber) {
  return OnResolve ? OnResolve(ObjectNumber) : nullptr;
}

TPDFObject* TPDFIndexedFile::ParseObjectHead(int32_t ObjectNumber, TPDFStructure& Arena,
                                             std::optional<TPDFStoredRange>& Data) {
  Data.reset();
  const TXRefEntry* entry =
      ObjectNumber >= 1 && ObjectNumber < FIndex.TableLength ? FIndex.Entry(ObjectNumber) : nullptr;
  // A short text is read whole in one read anyway.
  if (!OnDecryptObject && entry != nullptr && entry->T == 'n' && entry->N >= 0 &&
      entry->N < FIndex.StreamSize) {
    const int64_t start = entry->N;
    const int64_t extent = FIndex.TextEnd(start) - start;
    if (extent > kObjectHeadRead) {
      if (FFetchDepth >= kMaxFetchDepth) return nullptr;
      const TDepthGuard depth(FFetchDepth);
      bool missing = false;
      TPDFObject* head = ParseStreamHead(ObjectNumber, entry->G, start, extent, Arena, Data, missing);
      if (missing || head != nullptr) return head;
    }
  }
  return ParseObject(ObjectNumber, Arena);
}

TPDFObject* TPDFIndexedFile::ParseStreamHead(int32_t ObjectNumber, int32_t Generation, int64_t Start,
                                             int64_t Extent, TPDFStructure& Arena,
                                             std::optional<TPDFStoredRange>& Data, bool& Missing) {
  for (const int64_t want : {kObjectHeadRead, kLargeHeadRead}) {
    const int64_t count = std::min(Extent, want);
    // A text read whole is parsed whole.
    if (count == Extent) return nullptr;
    const std::string text = ReadAt(Start, count);
    if (static_cast<int64_t>(text.size()) != count) return nullptr;
    std::string_view body;
    if (!ReadHeaderOfObject(text, ObjectNumber, Generation, body)) {
      Missing = true;
      return nullptr;
    }
    // The value must close, and the data start be known, inside what was read: a parse of the
    // whole text reads the same there.
    TPDFStructure probe;
    size_t consumed = 0;
    if (PDFCast<TPDFDictionary>(probe.DecodeWithLength(body, consumed)) == nullptr) return nullptr;
    // Only a dictionary that closed was read whole: one the window cut inside a string stops
    // before the string, and a "stream" inside it would pass for the keyword.
    if (!body.substr(0, consumed).ends_with(">>")) continue;
    const size_t dataStart = FindStreamDataStart(body, consumed);
    if (dataStart == std::string_view::npos || dataStart >= body.size()) {
      if (body.substr(consumed).find("endobj") != std::string_view::npos) return nullptr;
      continue;
    }
    auto* dictionary = PDFCast<TPDFDictionary>(Arena.Decode(body, FIndex.LargestNumber()));
    if (dictionary == nullptr) return nullptr;
    int64_t declared = -1;
    DeclaredStreamLength(
        *dictionary, [this](TPDFIndRef& Reference) { return ResolveLength(Reference.ObjNum); }, declared);
    const int64_t dataPosition = Start + static_cast<int64_t>(text.size() - body.size() + dataStart);
    const std::optional<TPDFStoredRange> range = CutStoredData(dataPosition, Start + Extent, declared);
    // Without an "endstream" the whole parse decides what the object is.
    if (!range) return nullptr;
    TPDFStream* stream = Arena.NewStreamWithDict(std::string(), dictionary);
    const auto length = static_cast<double>(range->Length);
    if (auto* stated = PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("Length", false)))
      stated->SetTo(length);
    else
      dictionary->Add("Length", Arena.NewNumeric(length));
    Data = range;
    return stream;
  }
  return nullptr;
}

int64_t TPDFIndexedFile::FindForward(int64_t From, int64_t To, std::string_view Needle) {
  const auto overlap = static_cast<int64_t>(Needle.size()) - 1;
  for (int64_t at = From; To - at >= static_cast<int64_t>(Needle.size());) {
    const std::string window = ReadAt(at, std::min(kScanWindow, To - at));
    if (window.size() < Needle.size()) return -1;
    if (const size_t found = window.find(Needle); found != std::string::npos)
      return at + static_cast<int64_t>(found);
    at += static_cast<int64_t>(window.size()) - overlap;
  }
  return -1;
}

// The same cut as CutStreamData over the whole text, reading only near the declared end (and,
// for a wrong length, the bytes searched for "endstream").
std::optional<TPDFStoredRange> TPDFIndexedFile::CutStoredData(int64_t DataStart, int64_t TextEnd,
                                                              int64_t Declared) {
  auto endBefore = [&](int64_t KeywordAt) {
    const int64_t from = std::max(DataStart, KeywordAt - 2);
    std::string before = ReadAt(from, KeywordAt - from);
    int64_t end = KeywordAt;
    if (end > DataStart && !before.empty() && before.back() == '\n') {
      --end;
      before.pop_back();
    }
    if (end > DataStart && !before.empty() && before.back() == '\r') --end;
    return TPDFStoredRange{DataStart, end - DataStart};
  };
  const int64_t declared = std::max<int64_t>(Declared, 0);
  if (declared <= TextEnd - DataStart) {
    const int64_t end = DataStart + declared;
    const int64_t nearest = end >= DataStart + 10 ? end - 10 : DataStart;
    const std::string window = ReadAt(nearest, std::min(TextEnd, end + kTailWindow) - nearest);
    const int64_t windowEnd = nearest + static_cast<int64_t>(window.size());
    auto keywordAt = [&](int64_t At) {
      if (At + static_cast<int64_t>(kEndStream.size()) > TextEnd) return false;
      if (At + static_cast<int64_t>(kEndStream.size()) <= windowEnd)
        return std::string_view(window).substr(static_cast<size_t>(At - nearest)).starts_with(kEndStream);
      return ReadAt(At, static_cast<int64_t>(kEndStream.size())) == kEndStream;
    };
    int64_t at = end;
    while (at < windowEnd && IsPDFWhite(window[static_cast<size_t>(at - nearest)])) ++at;
    // White space beyond the window: rare, searched for its end in larger reads.
    for (bool white = at == windowEnd; white && at < TextEnd;) {
      const std::string more = ReadAt(at, std::min(kScanWindow, TextEnd - at));
      size_t skip = 0;
      while (skip < more.size() && IsPDFWhite(more[skip])) ++skip;
      at += static_cast<int64_t>(skip);
      white = !more.empty() && skip == more.size();
    }
    if (keywordAt(at)) return TPDFStoredRange{DataStart, declared};
    // The declared bytes run into "endstream".
    for (int64_t k = end; k > nearest;) {
      --k;
      if (keywordAt(k)) return endBefore(k);
    }
    // Too short: stretched up to the next "endstream".
    if (const int64_t next = FindForward(end, TextEnd, kEndStream); next >= 0) return endBefore(next);
  }
  // Far too long, or running past the text: the first "endstream" after the data start.
  if (const int64_t first = FindForward(DataStart, TextEnd, kEndStream); first >= 0) return endBefore(first);
  return std::nullopt;
}

}  // namespace zenta
