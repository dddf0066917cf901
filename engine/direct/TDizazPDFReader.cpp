#include "engine/direct/TDizazPDFReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/base/RandomTag.h"
#include "engine/crypto/MD5Digest.h"
#include "engine/io/PositionedRead.h"
#include "engine/io/StreamSearch.h"
#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFStreamDataBounds.h"
#include "engine/xref/TPDFObjectStream.h"
#include "engine/xref/TPDFRepairScan.h"
#include "engine/xref/TPDFXRefReader.h"

namespace zenta {

namespace {

constexpr int64_t kHeaderWindow = 1024;
// An object's text is read in two steps when it is long: first this much, to check its header.
constexpr int64_t kObjectHeadRead = 4096;
// Nested fetches (a /Length or an object stream that needs another object) deeper than this are
// damage, not structure.
constexpr int kMaxFetchDepth = 16;
// Decoded object streams held at once; beyond this the least recently used are let go (and
// decoded again when needed).
constexpr size_t kMaxHeldObjectStreamBytes = size_t{256} << 20;

bool IsBlankOrNul(char C) { return C == '\0' || C == '\t' || C == '\f' || C == ' '; }
bool IsPDFWhite(char C) { return IsBlankOrNul(C) || C == '\r' || C == '\n'; }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// True when Text starts with a well-formed "n g obj" header whose number is not Number. Text
// of another shape is left to the tolerant cut at the first "obj".
bool HeaderNamesAnotherNumber(std::string_view Text, int32_t Number) {
  size_t i = 0;
  while (i < Text.size() && IsPDFWhite(Text[i])) ++i;
  const size_t numberStart = i;
  int64_t value = 0;
  while (i < Text.size() && IsDigit(Text[i]) && i - numberStart < 12) value = value * 10 + (Text[i++] - '0');
  if (i == numberStart || i >= Text.size() || !IsPDFWhite(Text[i])) return false;
  while (i < Text.size() && IsPDFWhite(Text[i])) ++i;
  const size_t generationStart = i;
  while (i < Text.size() && IsDigit(Text[i])) ++i;
  if (i == generationStart || i >= Text.size() || !IsPDFWhite(Text[i])) return false;
  while (i < Text.size() && IsPDFWhite(Text[i])) ++i;
  if (Text.substr(i, 3) != "obj") return false;
  return value != Number;
}

std::string LeadingVersionRun(std::string_view Text) {
  size_t n = 0;
  while (n < Text.size() && (IsDigit(Text[n]) || Text[n] == '.')) ++n;
  return std::string(Text.substr(0, n));
}

std::string_view SafeSubstr(std::string_view Text, size_t Pos, size_t Count) {
  return Pos >= Text.size() ? std::string_view() : Text.substr(Pos, Count);
}

}  // namespace

// An object stream decoded once and held: its data and its header pairs (number, offset).
struct TDizazPDFReader::TObjectStream {
  bool Usable = false;
  int32_t N = 0;
  int64_t First = 0;
  std::string Data;
  std::vector<std::pair<int32_t, int64_t>> Pairs;
  std::unordered_map<int32_t, int32_t> IndexByNumber;  // built when an index proves wrong
  // The distinct offsets, ascending, and the first pair that names each: an object's text runs
  // to the next larger offset, and a pair repeating an earlier pair's offset gets nothing, so that
  // no part of the data is handed out twice however the header lies.
  std::vector<int64_t> Starts;
  std::unordered_map<int64_t, int32_t> OwnerByOffset;
  uint64_t LastUse = 0;
};

TDizazPDFReader::TDizazPDFReader(TStream& InputStream)
    : FStream(InputStream), FStructure(std::make_unique<TPDFStructure>()) {
  HookStructure();
  FStreamSize = std::max<int64_t>(0, FStream.GetSize());
  FEntryBudget = TPDFXRefReader::EntryBudget(FStreamSize);
  auto building = std::make_shared<TDizazPDFReaderState>();
  building->StreamSize = FStreamSize;
  FBuild = building.get();
  FState = building;
  ReadStructure();
  FBuild = nullptr;
}

TDizazPDFReader::TDizazPDFReader(TStream& InputStream, std::shared_ptr<const TDizazPDFReaderState> State)
    : FStream(InputStream), FStructure(std::make_unique<TPDFStructure>()), FState(std::move(State)) {
  HookStructure();
  FStreamSize = FState->StreamSize;
  FEntryBudget = TPDFXRefReader::EntryBudget(FStreamSize);
  for (const std::string& text : FState->Trailers)
    if (auto* dictionary = PDFCast<TPDFDictionary>(FStructure->Decode(text)))
      FPreviousTrailers.push_back(dictionary);
  FTrailerDict = FPreviousTrailers.empty() ? nullptr : FPreviousTrailers.front();
  if (FTrailerDict == nullptr) {
    FErrorCode = TDizazPDFErrorCode::ecBadTrailer;
    return;
  }
  FIsEncrypted = FTrailerDict->FindIndexByKeyName("Encrypt") >= 0;
}

void TDizazPDFReader::HookStructure() {
  FStructure->OnIndObjLookup = [this](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
    Obj = GetCachedObject(ObjNum);
  };
}

std::shared_ptr<const TDizazPDFReaderState> TDizazPDFReader::State() const {
  return FErrorCode == TDizazPDFErrorCode::ecNone ? FState : nullptr;
}

TDizazPDFReader::~TDizazPDFReader() = default;

std::string TDizazPDFReader::ReadAt(int64_t Position, int64_t Count) {
  if (Position < 0 || Position >= FStreamSize || Count <= 0) return {};
  Count = std::min(Count, FStreamSize - Position);
  std::string bytes(static_cast<size_t>(Count), '\0');
  bytes.resize(static_cast<size_t>(ReadStreamAt(FStream, Position, bytes.data(), Count)));
  return bytes;
}

// ---- Opening ----

void TDizazPDFReader::ReadStructure() {
  if (!ReadHeader()) {
    FErrorCode = TDizazPDFErrorCode::ecBadHeader;
    return;
  }
  const bool chainRead = ReadXRefChain() && !FPreviousTrailers.empty();
  if (chainRead) FTrailerDict = FPreviousTrailers.front();
  FIsEncrypted = FTrailerDict != nullptr && FTrailerDict->FindIndexByKeyName("Encrypt") >= 0;
  // Damaged cross-reference data: the file is read as the document loader reads it. Data that
  // reads well but leads to no page tree is kept when the scan finds none either.
  if ((!chainRead || !LeadsToPageTree()) && !RebuildFromScan(chainRead) && !chainRead) {
    FTrailerDict = nullptr;
    FIsEncrypted = false;
    FErrorCode = TDizazPDFErrorCode::ecBadTrailer;
  }
}

bool TDizazPDFReader::LeadsToPageTree() {
  TPDFStructure scratch;
  bool unseen = false;
  const auto dictionaryOf = [&](TPDFObject* Value) -> TPDFDictionary* {
    if (auto* reference = PDFCast<TPDFIndRef>(Value)) {
      if (FIsEncrypted && IsCompact(reference->ObjNum)) {
        unseen = true;
        return nullptr;
      }
      Value = GetRawObject(reference->ObjNum, &scratch);
    }
    return PDFCast<TPDFDictionary>(Value);
  };
  // The catalog as FixTrailer finds it: the first trailer that names one.
  TPDFObject* rootValue = nullptr;
  if (FTrailerDict != nullptr) rootValue = FTrailerDict->FindValueByKeyName("Root", false);
  for (size_t i = 0; rootValue == nullptr && i < FPreviousTrailers.size(); ++i)
    rootValue = FPreviousTrailers[i]->FindValueByKeyName("Root", false);
  TPDFDictionary* catalog = dictionaryOf(rootValue);
  if (catalog == nullptr) return unseen;
  return dictionaryOf(catalog->FindValueByKeyName("Pages", false)) != nullptr || unseen;
}

bool TDizazPDFReader::RebuildFromScan(bool KeepOnFailure) {
  // What the cross-reference data gave, put back when the scan does no better.
  auto entries = std::move(FBuild->Entries);
  auto positions = std::move(FBuild->ObjectPositions);
  auto trailerTexts = std::move(FBuild->Trailers);
  auto trailers = std::move(FPreviousTrailers);
  const int64_t tableLength = FBuild->TableLength;
  const size_t positionsCompactAt = FPositionsCompactAt;
  TPDFDictionary* const trailerDict = FTrailerDict;
  const bool wasEncrypted = FIsEncrypted;
  // Nothing read so far may outlive the table it was read through.
  const auto forgetReadObjects = [this] {
    FCacheOrder.clear();
    FCacheIndex.clear();
    FObjectStreams.clear();
    FHeldObjectStreamBytes = 0;
  };
  const auto fail = [&] {
    if (KeepOnFailure) {
      FBuild->Entries = std::move(entries);
      FBuild->ObjectPositions = std::move(positions);
      FBuild->Trailers = std::move(trailerTexts);
      FPreviousTrailers = std::move(trailers);
      FBuild->TableLength = tableLength;
      FPositionsCompactAt = positionsCompactAt;
      FTrailerDict = trailerDict;
      FIsEncrypted = wasEncrypted;
    }
    forgetReadObjects();
    return false;
  };
  FBuild->Entries.clear();
  FBuild->ObjectPositions.clear();
  FBuild->Trailers.clear();
  FPreviousTrailers.clear();
  FBuild->TableLength = 0;
  FPositionsCompactAt = 0;
  forgetReadObjects();

  try {
    TPDFRepairScan scan(FStream);
    // Every header ends the object before it; the last copy of a number is the one read.
    const std::vector<TPDFRepairEntry>& headers = scan.Headers();
    for (size_t i = 0; i < headers.size(); ++i) {
      const TPDFRepairEntry& header = headers[i];
      if (header.Position >= 0 && header.Position < FStreamSize)
        FBuild->ObjectPositions.push_back(header.Position);
      if (scan.Counts(i)) StoreEntry({header.ObjNum, header.Position, header.GenNum, 'n'});
    }
    for (const TPDFRepairEntry& compact : scan.Compact())
      StoreEntry({compact.ObjNum, compact.ObjStrNum, compact.ObjStrIndex, 'c'});
    CompactPositions();

    // The scan's trailer, else the first one the cross-reference data gave, else one made from
    // the objects, as the document loader finds it.
    TPDFDictionary* trailer = nullptr;
    std::string text = scan.Trailer();
    if (!text.empty()) trailer = PDFCast<TPDFDictionary>(FStructure->Decode(text));
    if (trailer == nullptr && !trailers.empty()) {
      trailer = trailers.front();
      text = trailerTexts.front();
    }
    if (trailer == nullptr) {
      text = scan.TrailerFromCrossReferenceStream();
      // A file without any trailer is read from its catalog only when it ends with a whole
      // object: one cut inside an object has lost data, and a split of it would lose it silently.
      if (text.empty() && scan.EndsWithWholeObject()) text = scan.TrailerNamingCatalog();
      if (!text.empty()) trailer = PDFCast<TPDFDictionary>(FStructure->Decode(text));
    }
    if (trailer == nullptr) return fail();
    FTrailerDict = trailer;
    FPreviousTrailers.push_back(trailer);
    FBuild->Trailers.push_back(std::move(text));
    FIsEncrypted = trailer->FindIndexByKeyName("Encrypt") >= 0;
    if (!LeadsToPageTree()) return fail();
  } catch (const Exception&) {
    // The input could not be read to its end.
    return fail();
  }
  FBuild->Repaired = true;
  return true;
}

bool TDizazPDFReader::ReadHeader() {
  const std::string head = ReadAt(0, kHeaderWindow);
  const size_t pdf = head.find("%PDF-");
  const size_t postScript = head.find("%!PS-Adobe-");
  if (pdf == std::string::npos && postScript == std::string::npos) return ReadLateHeader();
  FBuild->HeaderPosition = pdf == std::string::npos ? 0 : static_cast<int>(pdf) + 1;
  bool accepted = false;
  if (pdf != std::string::npos) {
    const std::string run = LeadingVersionRun(SafeSubstr(head, pdf + 5, 10));
    if (IsNumericA(run)) {
      FBuild->Version = run;
      accepted = true;
    }
  }
  if (postScript != std::string::npos) {
    const size_t after = postScript + 11;
    const size_t found = SafeSubstr(head, after, 20).find("PDF-");
    if (found != std::string_view::npos) {
      const std::string run = LeadingVersionRun(SafeSubstr(head, after + found + 4, 10));
      if (IsNumericA(run)) {
        FBuild->Version = run;
        accepted = true;
      }
    }
  }
  return accepted;
}

// A long mail or web header saved before the file: the document loader finds "%PDF-" wherever it
// stands, and so does the reader.
bool TDizazPDFReader::ReadLateHeader() {
  const int64_t end = std::min<int64_t>(FStreamSize, std::numeric_limits<int>::max() - 16);
  const int64_t pdf = FindFirstInStream(FStream, "%PDF-", 0, end);
  if (pdf < 0) return false;
  const std::string run = LeadingVersionRun(ReadAt(pdf + 5, 10));
  if (!IsNumericA(run)) return false;
  FBuild->HeaderPosition = static_cast<int>(pdf) + 1;
  FBuild->Version = run;
  return true;
}

bool TDizazPDFReader::ReadXRefChain() {
  int64_t start = 0;
  try {
    TPDFXRefReader finder(FStream);
    start = finder.FindXRefPos();
  } catch (const Exception&) {
    start = 0;
  }
  FBuild->LastXRefPos = start;
  if (start <= 0) return false;

  bool read = false;
  // The start of every section read well ends the object before it too, so that the last object
  // of a file does not run on over its table (the document loader cuts objects there as well).
  std::vector<int64_t> sectionStarts;
  try {
    TPDFXRefReader reader(FStream);
    reader.OnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { XRefItem(O, N, G, T); };
    reader.OnXRefTrailer = [this](const std::string& Trailer) { XRefTrailer(Trailer); };
    reader.OnXRefRead = [&sectionStarts](int64_t Pos) {
      if (Pos >= 0)
        sectionStarts.push_back(Pos);
      else
        std::erase(sectionStarts, -Pos);
    };
    read = reader.ReadXRef(start);
  } catch (const Exception&) {
    read = false;
  }

  RepairShiftedTable();
  CompactPositions();
  AdjustForLeadingJunk();
  // Only a table found where the chain said it starts counts; a start the reader had to search
  // for is not known exactly.
  bool boundsAdded = false;
  for (int64_t position : sectionStarts)
    if (position > 0 && ReadAt(position, 4) == "xref") {
      FBuild->ObjectPositions.push_back(position);
      boundsAdded = true;
    }
  if (boundsAdded) CompactPositions();
  return read;
}

void TDizazPDFReader::XRefItem(int32_t O, int64_t N, int32_t G, char T) {
  if (O < 0 || O > kMaxObjectNumber) return;
  if (O != 0 && !FBuild->Entries.contains(O) && FBuild->Entries.size() >= FEntryBudget) return;
  // Offsets outside the file cannot end another object's text; the end of the file does that.
  if (T == 'n' && N >= 0 && N < FStreamSize) {
    FBuild->ObjectPositions.push_back(N);
    if (FBuild->ObjectPositions.size() >= std::max<size_t>(FPositionsCompactAt * 2, size_t{1} << 20))
      CompactPositions();
  }
  // The first report wins: the newest section is reported first, and a hybrid file's classic
  // entries before those of its cross-reference stream.
  StoreEntry({O, N, G, T});
}

void TDizazPDFReader::StoreEntry(const TDizazPDFXRefEntry& Entry) {
  const int32_t number = Entry.O;
  if (number < 0 || number > kMaxObjectNumber) return;
  const bool fresh = number != 0 && !FBuild->Entries.contains(number);
  if (fresh && FBuild->Entries.size() >= FEntryBudget) return;
  FBuild->TableLength = std::max<int64_t>(FBuild->TableLength, int64_t{number} + 1);
  if (fresh) FBuild->Entries.emplace(number, Entry);
}

void TDizazPDFReader::XRefTrailer(const std::string& Trailer) {
  if (auto* dictionary = PDFCast<TPDFDictionary>(FStructure->Decode(Trailer))) {
    FPreviousTrailers.push_back(dictionary);
    FBuild->Trailers.push_back(Trailer);
  }
}

void TDizazPDFReader::CompactPositions() {
  std::sort(FBuild->ObjectPositions.begin(), FBuild->ObjectPositions.end());
  FBuild->ObjectPositions.erase(std::unique(FBuild->ObjectPositions.begin(), FBuild->ObjectPositions.end()),
                                FBuild->ObjectPositions.end());
  FPositionsCompactAt = FBuild->ObjectPositions.size();
}

// A table written as "xref" / "1 n" whose first entry is the free head belongs one number lower:
// entry 1 holds the head, and entry 2 points at object 1.
void TDizazPDFReader::RepairShiftedTable() {
  if (FBuild->TableLength < 3) return;
  auto first = FBuild->Entries.find(1);
  if (first == FBuild->Entries.end() || first->second.N != 0 || first->second.G != 65535) return;
  auto second = FBuild->Entries.find(2);
  const int64_t secondOffset = second == FBuild->Entries.end() ? 0 : second->second.N;
  if (ReadAt(secondOffset, 7) != "1 0 obj") return;

  const auto last = static_cast<int32_t>(FBuild->TableLength - 1);
  std::unordered_map<int32_t, TDizazPDFXRefEntry> shifted;
  shifted.reserve(FBuild->Entries.size());
  for (const auto& [number, entry] : FBuild->Entries) {
    if (number < 1) continue;
    TDizazPDFXRefEntry moved = entry;
    moved.O = number - 1;
    shifted[number - 1] = moved;
  }
  // The table keeps its length: its last place keeps the entry it held.
  if (auto kept = FBuild->Entries.find(last); kept != FBuild->Entries.end())
    shifted[last] = kept->second;
  else
    shifted.erase(last);
  FBuild->Entries = std::move(shifted);
}

// Bytes before "%PDF-" (a mail or web header saved with the file): writers that added them later
// left every offset counting from the header. The offsets are moved when objects are found at
// offset + junk and not at the offsets as written.
void TDizazPDFReader::AdjustForLeadingJunk() {
  const int64_t junk = FBuild->HeaderPosition - 1;
  if (junk <= 0) return;
  // A stream entry can report an offset so large that adding the junk would overflow; it lies
  // past the file either way and stays as written.
  const auto movable = [junk](int64_t Position) {
    return Position <= std::numeric_limits<int64_t>::max() - junk;
  };
  std::vector<const TDizazPDFXRefEntry*> probes;
  for (const auto& [number, entry] : FBuild->Entries)
    if (entry.T == 'n' && number >= 1 && movable(entry.N)) probes.push_back(&entry);
  std::sort(probes.begin(), probes.end(), [](auto* a, auto* b) { return a->O < b->O; });
  if (probes.size() > 8) probes.resize(8);
  int asWritten = 0;
  int moved = 0;
  for (const TDizazPDFXRefEntry* entry : probes) {
    const std::string header = IntToStrA(entry->O) + " " + IntToStrA(entry->G) + " obj";
    if (ReadAt(entry->N, static_cast<int64_t>(header.size())) == header) ++asWritten;
    if (ReadAt(entry->N + junk, static_cast<int64_t>(header.size())) == header) ++moved;
  }
  if (asWritten > 0 || moved == 0) return;
  for (auto& [number, entry] : FBuild->Entries)
    if (entry.T == 'n' && movable(entry.N)) entry.N += junk;
  for (int64_t& position : FBuild->ObjectPositions) position += junk;
  std::erase_if(FBuild->ObjectPositions, [this](int64_t Position) { return Position >= FStreamSize; });
}

// ---- Table queries ----

const TDizazPDFXRefEntry* TDizazPDFReader::Entry(int32_t ObjectNumber) const {
  auto found = FState->Entries.find(ObjectNumber);
  return found == FState->Entries.end() ? nullptr : &found->second;
}

std::vector<int32_t> TDizazPDFReader::UsedObjectNumbers() const {
  std::vector<int32_t> numbers;
  for (const auto& [number, entry] : FState->Entries)
    if (number >= 1 && number <= ObjectCount() && (entry.T == 'n' || entry.T == 'c'))
      numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

int32_t TDizazPDFReader::GetGenNum(int32_t ObjectNumber) const {
  if (ObjectNumber < 1 || ObjectNumber > ObjectCount()) return 0;
  const TDizazPDFXRefEntry* entry = Entry(ObjectNumber);
  return entry == nullptr || entry->T == 'c' ? 0 : entry->G;
}

int64_t TDizazPDFReader::GetObjectPosition(int32_t ObjectNumber) const {
  if (ObjectNumber < 1 || ObjectNumber > ObjectCount()) return -1;
  const TDizazPDFXRefEntry* entry = Entry(ObjectNumber);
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
  if (ObjectNumber < 1 || ObjectNumber > ObjectCount()) return {};
  const TDizazPDFXRefEntry* entry = Entry(ObjectNumber);
  if (entry == nullptr) return {};
  if (entry->T == 'c') {
    if (entry->N < 1 || entry->N > kMaxObjectNumber) return {};
    return GetObjectSourceFromStream(static_cast<int32_t>(entry->N), ObjectNumber, entry->G);
  }
  if (entry->T != 'n' || entry->N < 0 || entry->N >= FStreamSize) return {};

  // The text runs to the next larger offset of any in-use entry, or to the end of the file.
  const int64_t start = entry->N;
  auto next = std::upper_bound(FState->ObjectPositions.begin(), FState->ObjectPositions.end(), start);
  const int64_t end = next == FState->ObjectPositions.end() ? FStreamSize : std::min(*next, FStreamSize);
  const int64_t extent = end - start;

  std::string text = ReadAt(start, std::min(extent, kObjectHeadRead));
  if (HeaderNamesAnotherNumber(text, ObjectNumber)) return {};
  if (extent > kObjectHeadRead && static_cast<int64_t>(text.size()) == kObjectHeadRead) {
    text.resize(static_cast<size_t>(extent));
    const int64_t got = ReadStreamAt(FStream, start + kObjectHeadRead, text.data() + kObjectHeadRead,
                                     extent - kObjectHeadRead);
    text.resize(static_cast<size_t>(kObjectHeadRead + std::max<int64_t>(got, 0)));
  }
  const size_t keyword = text.find("obj");
  if (keyword == std::string::npos) return {};
  text.erase(0, keyword + 3);
  return text;
}

std::string TDizazPDFReader::GetObjectSourceFromStream(int32_t StreamObjectNum, int32_t ObjNum,
                                                       int32_t Index) {
  TObjectStream* stream = LoadObjectStream(StreamObjectNum);
  if (stream == nullptr || !stream->Usable || Index < 0 || Index >= stream->N) return {};
  if (stream->Pairs[static_cast<size_t>(Index)].first != ObjNum) {
    // The index names another object: the object is taken where the stream's own header lists
    // its number, never the other object in its place.
    if (stream->IndexByNumber.empty())
      for (size_t i = 0; i < stream->Pairs.size(); ++i)
        stream->IndexByNumber.try_emplace(stream->Pairs[i].first, static_cast<int32_t>(i));
    auto found = stream->IndexByNumber.find(ObjNum);
    if (found == stream->IndexByNumber.end()) return {};
    Index = found->second;
  }
  const int64_t offset = stream->Pairs[static_cast<size_t>(Index)].second;
  const auto owner = stream->OwnerByOffset.find(offset);
  if (owner == stream->OwnerByOffset.end() || owner->second != Index) return {};
  const auto size = static_cast<int64_t>(stream->Data.size());
  const int64_t start = stream->First + offset;
  const auto next = std::upper_bound(stream->Starts.begin(), stream->Starts.end(), offset);
  const int64_t end = next == stream->Starts.end() ? size : std::min(stream->First + *next, size);
  if (start < 0 || start >= size || end <= start) return {};
  return stream->Data.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

TDizazPDFReader::TObjectStream* TDizazPDFReader::LoadObjectStream(int32_t StreamObjectNum) {
  if (auto held = FObjectStreams.find(StreamObjectNum); held != FObjectStreams.end()) {
    held->second->LastUse = ++FUseClock;
    return held->second.get();
  }
  // An object stream that is itself needed to read its own text is a cycle.
  if (!FLoadingObjectStreams.insert(StreamObjectNum).second) return nullptr;
  struct TLoadingGuard {
    std::unordered_set<int32_t>& Set;
    int32_t Number;
    ~TLoadingGuard() { Set.erase(Number); }
  } guard{FLoadingObjectStreams, StreamObjectNum};

  auto loaded = std::make_unique<TObjectStream>();
  {
    // Parsed into a scratch arena: only the decoded data and the header pairs are kept.
    TPDFStructure scratch;
    scratch.OnIndObjLookup = [this](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
      Obj = GetCachedObject(ObjNum);
    };
    auto* stream = PDFCast<TPDFStream>(GetRawObject(StreamObjectNum, &scratch));
    // The security handler's hook belongs here: an encrypted file's object stream is decrypted
    // in place before it is decoded (objects inside it are not decrypted one by one).
    TPDFDictionary* dictionary = stream == nullptr ? nullptr : stream->Dictionary();
    auto* count =
        dictionary == nullptr ? nullptr : PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("N", false));
    auto* first = dictionary == nullptr
                      ? nullptr
                      : PDFCast<TPDFNumeric>(dictionary->FindValueByKeyName("First", false));
    if (dictionary != nullptr && dictionary->DictType() == "ObjStm" && count != nullptr && first != nullptr) {
      loaded->N = count->AsInteger();
      loaded->First = first->AsInteger();
      loaded->Data = stream->GetDecodedStream();
      const size_t headerLength = static_cast<size_t>(
          std::clamp<int64_t>(loaded->First, 0, static_cast<int64_t>(loaded->Data.size())));
      TPDFStructure headerArena;
      std::vector<int32_t> values;
      const bool parsed =
          ReadObjectStreamHeader(std::string_view(loaded->Data).substr(0, headerLength),
                                 2 * int64_t{loaded->N}, headerArena, [&values](TPDFObject* Value) {
                                   auto* number = PDFCast<TPDFNumeric>(Value);
                                   values.push_back(number == nullptr ? 0 : number->AsInteger());
                                 });
      if (parsed && loaded->N > 0 && static_cast<int64_t>(values.size()) >= int64_t{loaded->N} * 2) {
        loaded->Pairs.reserve(static_cast<size_t>(loaded->N));
        for (size_t i = 0; i < values.size(); i += 2) {
          const int32_t offset = values[i + 1];
          // A stream cannot hold itself: a pair naming the stream claims no offset.
          if (offset >= 0 && values[i] != StreamObjectNum &&
              loaded->OwnerByOffset.try_emplace(offset, static_cast<int32_t>(loaded->Pairs.size())).second)
            loaded->Starts.push_back(offset);
          loaded->Pairs.emplace_back(values[i], offset);
        }
        std::sort(loaded->Starts.begin(), loaded->Starts.end());
        loaded->Usable = true;
      }
    }
    if (!loaded->Usable) loaded->Data.clear();
  }
  loaded->Data.shrink_to_fit();
  loaded->LastUse = ++FUseClock;
  FHeldObjectStreamBytes += loaded->Data.size();
  TObjectStream* result = loaded.get();
  FObjectStreams[StreamObjectNum] = std::move(loaded);
  TrimHeldObjectStreams(StreamObjectNum);
  return result;
}

void TDizazPDFReader::TrimHeldObjectStreams(int32_t Keep) {
  while (FHeldObjectStreamBytes > kMaxHeldObjectStreamBytes) {
    auto oldest = FObjectStreams.end();
    for (auto it = FObjectStreams.begin(); it != FObjectStreams.end(); ++it)
      if (it->first != Keep && !it->second->Data.empty() &&
          (oldest == FObjectStreams.end() || it->second->LastUse < oldest->second->LastUse))
        oldest = it;
    if (oldest == FObjectStreams.end()) return;
    FHeldObjectStreamBytes -= oldest->second->Data.size();
    FObjectStreams.erase(oldest);
  }
}

// ---- Parsing ----

TPDFObject* TDizazPDFReader::ResolveThroughCache(TPDFObject* Value) {
  if (auto* reference = PDFCast<TPDFIndRef>(Value)) return GetCachedObject(reference->ObjNum);
  return Value;
}

bool TDizazPDFReader::LocateStreamData(std::string_view Content, size_t DictEnd, const TPDFDictionary& Dict,
                                       size_t& SStart, size_t& SLen) {
  // "stream" before this object's "endobj", blanks, one end of line (shared with the loader).
  const size_t dataStart = FindStreamDataStart(Content, DictEnd);
  if (dataStart == std::string_view::npos) return false;
  SStart = dataStart;

  // The stated /Length holds when only white space stands between its end and "endstream".
  auto* length = PDFCast<TPDFNumeric>(ResolveThroughCache(Dict.FindValueByKeyName("Length", false)));
  if (length != nullptr) {
    const double stated = std::round(length->AsDouble());
    if (stated >= 0 && stated <= static_cast<double>(Content.size() - SStart)) {
      size_t end = SStart + static_cast<size_t>(stated);
      size_t q = end;
      while (q < Content.size() && IsPDFWhite(Content[q])) ++q;
      if (Content.substr(q, 9) == "endstream") {
        SLen = end - SStart;
        return true;
      }
    }
  }
  // Otherwise the data ends at the line end before the first "endstream" after its start.
  const size_t endKeyword = Content.find("endstream", SStart);
  if (endKeyword == std::string_view::npos) return false;
  size_t end = endKeyword;
  if (end > SStart && Content[end - 1] == '\n') --end;
  if (end > SStart && Content[end - 1] == '\r') --end;
  SLen = end - SStart;
  return true;
}

bool TDizazPDFReader::IsStream(std::string_view Content, size_t& SStart, size_t& SLen) {
  if (Content.find("stream") == std::string_view::npos) return false;
  TPDFStructure scratch;
  size_t parsed = 0;
  auto* dictionary = PDFCast<TPDFDictionary>(scratch.DecodeWithLength(Content, parsed));
  return dictionary != nullptr && LocateStreamData(Content, parsed, *dictionary, SStart, SLen);
}

TPDFObject* TDizazPDFReader::GetRawObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  if (FFetchDepth >= kMaxFetchDepth) return nullptr;
  struct TDepthGuard {
    int& Depth;
    explicit TDepthGuard(int& D) : Depth(D) { ++Depth; }
    ~TDepthGuard() { --Depth; }
  } depth(FFetchDepth);

  const std::string text = GetObjectSource(ObjectNumber);
  if (text.empty()) return nullptr;
  TPDFStructure& arena = Structure != nullptr ? *Structure : *FStructure;
  size_t parsed = 0;
  TPDFObject* result = arena.DecodeWithLength(text, parsed);
  if (auto* dictionary = PDFCast<TPDFDictionary>(result)) {
    size_t start = 0;
    size_t length = 0;
    if (LocateStreamData(text, parsed, *dictionary, start, length)) {
      TPDFStream* stream = arena.NewStreamWithDict(std::string(), dictionary);
      stream->SetStream(text.substr(start, length));
      result = stream;
    }
  }
  if (result != nullptr) result->Own(ObjectNumber, GetGenNum(ObjectNumber));
  return result;
}

TPDFObject* TDizazPDFReader::GetCachedObject(int32_t ObjectNumber) {
  if (OnFindChangedObject)
    if (TPDFObject* changed = OnFindChangedObject(ObjectNumber)) return changed;
  if (auto hit = FCacheIndex.find(ObjectNumber); hit != FCacheIndex.end()) return hit->second;
  // A number asked for again while it is being parsed (a /Length naming its own stream) is a cycle.
  if (!FParsing.insert(ObjectNumber).second) return nullptr;
  TPDFObject* parsed = nullptr;
  try {
    parsed = GetRawObject(ObjectNumber, nullptr);
  } catch (...) {
    FParsing.erase(ObjectNumber);
    throw;
  }
  FParsing.erase(ObjectNumber);
  if (parsed == nullptr) return nullptr;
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
    if (trailer != FTrailerDict) value = ResolveThroughCache(trailer->FindValueByKeyName(Name, false));
  }
  return PDFCast<TPDFDictionary>(value);
}

TPDFIndRef* TDizazPDFReader::FindDictRef(std::string_view Name) {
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
  const double size = static_cast<double>(ObjectCount()) + 1;
  if (auto* number = PDFCast<TPDFNumeric>(FTrailerDict->FindValueByKeyName("Size", false)))
    number->SetTo(size);
  else
    FTrailerDict->Add("Size", arena.NewNumeric(size));

  for (std::string_view key : {std::string_view("Info"), std::string_view("Root")}) {
    if (FTrailerDict->FindIndexByKeyName(key) >= 0) continue;
    if (TPDFIndRef* older = FindDictRef(key))
      FTrailerDict->Add(key, arena.NewIndirectRef(older->ObjNum, older->GenNum));
  }

  TMD5Digest digest{};
  MD5OfString(NewRandomTag(), digest);
  const std::string identifier = MD5DigestToString(digest);
  if (FTrailerDict->FindIndexByKeyName("ID") >= 0) {
    TPDFObject* value = FTrailerDict->FindValueByKeyName("ID", false);
    auto* pair = PDFCast<TPDFArray>(ResolveThroughCache(value));
    // An /ID given by reference is written into the trailer: a rewrite need not carry its object.
    if (pair != nullptr && PDFCast<TPDFIndRef>(value) != nullptr) {
      pair = PDFCast<TPDFArray>(arena.Decode(pair->Output()));
      if (pair != nullptr) FTrailerDict->Add("ID", pair);
    }
    if (pair != nullptr && pair->Count() >= 2)
      if (auto* second = PDFCast<TPDFString>(pair->GetItem(1))) {
        second->SetTo(identifier);
        second->StringMode = TPDFStringMode::smHex;
      }
  } else {
    FTrailerDict->Add("ID", arena.NewArray({arena.NewString(identifier, TPDFStringMode::smHex),
                                            arena.NewString(identifier, TPDFStringMode::smHex)}));
    if (OnIDChange) OnIDChange(*this);
  }

  for (std::string_view key : {"Prev", "DecodeParms", "Filter", "Length", "Type", "W", "Index", "XRefStm"})
    FTrailerDict->DeleteEntryByKeyName(key);
}

}  // namespace zenta
