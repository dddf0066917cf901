/*
 * Builds a repair index in the constructor. The raw analyser's headers are stored in file order,
 * and their positions join the caller's bounds so each object's text runs to the next bound.
 * FCounted keeps the last copy of each number and drops it when that copy's numbers are unusable.
 * The numbers held only inside object streams are collected after that. Objects are parsed from
 * their text on demand into short-lived arenas. Objects reached through references are the
 * exception: LookUp parses each one once into FLookupArena and caches it. FParsing is shared by
 * every parse, so a reference cycle or nesting deeper than kMaxNesting yields nullptr instead of
 * recursing.
 */
#include "engine/xref/TPDFRepairScan.h"

#include <algorithm>
#include <limits>
#include <map>

#include "engine/base/IntegerText.h"
#include "engine/io/PositionedRead.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"
#include "engine/xref/TPDFObjectStream.h"
#include "engine/xref/TVRXRawAnalyser.h"

namespace zenta {
namespace {

// Objects parsed inside each other deeper than this are damage, not structure.
constexpr size_t kMaxNesting = 32;

}  // namespace

TPDFRepairScan::TPDFRepairScan(TStream& Input, std::vector<int64_t> Bounds)
    : FInput(Input), FBounds(std::move(Bounds)), FLookupArena(std::make_unique<TPDFStructure>()) {
  // Hooked first, so references met while object streams are parsed below already resolve through
  // LookUp.
  HookLookup(*FLookupArena);
  FSize = std::max<int64_t>(0, Input.GetSize());
  TVRXRawAnalyser analyser;
  analyser.LoadFromStream(Input);
  FHeaders.reserve(static_cast<size_t>(analyser.ObjectCount()));
  for (int32_t i = 0; i < analyser.ObjectCount(); ++i) {
    TPDFRepairEntry entry;
    entry.ObjNum = analyser.GetObjNum(i);
    entry.GenNum = analyser.GetGenNum(i);
    entry.Position = analyser.GetLocation(i);
    FHeaders.push_back(entry);
    // Each header position also ends the text of the object before it.
    FBounds.push_back(entry.Position);
    FCounted[entry.ObjNum] = FHeaders.size() - 1;  // headers come in file order: the last copy stays
  }
  // Sorted and deduplicated because HeaderText uses upper_bound to find the next bound after a
  // header.
  std::sort(FBounds.begin(), FBounds.end());
  FBounds.erase(std::unique(FBounds.begin(), FBounds.end()), FBounds.end());
  // A last copy whose numbers do not read leaves its number without an object.
  std::erase_if(FCounted,
                [this](const auto& Item) { return Item.first <= 0 || FHeaders[Item.second].GenNum < 0; });

  if (!analyser.Trailer().empty()) {
    TPDFStructure scratch;
    // The trailer text is kept only when it decodes as a dictionary, so Trailer() is either a
    // dictionary or empty.
    if (PDFCast<TPDFDictionary>(scratch.Decode(analyser.Trailer())) != nullptr) FTrailer = analyser.Trailer();
  }
  // This must run after FCounted is final, because it uses Counts and skips numbers that a counted
  // header already holds.
  AddObjectStreamContents();
}

TPDFRepairScan::~TPDFRepairScan() = default;

bool TPDFRepairScan::Counts(size_t HeaderIndex) const {
  if (HeaderIndex >= FHeaders.size()) return false;
  const auto found = FCounted.find(FHeaders[HeaderIndex].ObjNum);
  return found != FCounted.end() && found->second == HeaderIndex;
}

std::string TPDFRepairScan::HeaderText(size_t HeaderIndex) {
  const int64_t start = FHeaders[HeaderIndex].Position;
  // A header outside the input has no text, and callers see an empty string.
  if (start < 0 || start >= FSize) return {};
  // upper_bound skips the header's own position, which is itself a bound. For example, a header at
  // 100 with bounds {100, 250, 400} yields the 150 bytes up to 250.
  const auto next = std::upper_bound(FBounds.begin(), FBounds.end(), start);
  const int64_t end = next == FBounds.end() ? FSize : std::min(*next, FSize);
  std::string text(static_cast<size_t>(end - start), '\0');
  // The string is shrunk to the count actually read, so a short read gives shorter text rather
  // than trailing zeros.
  text.resize(static_cast<size_t>(ReadStreamAt(FInput, start, text.data(), end - start)));
  return text;
}

void TPDFRepairScan::HookLookup(TPDFStructure& Arena) {
  // A reference is resolved by its object number alone, through the header that counts for that
  // number.
  Arena.OnIndObjLookup = [this](TPDFIndRef&, int32_t ObjNum, int32_t, TPDFObject*& Obj) {
    Obj = LookUp(ObjNum);
  };
}

TPDFObject* TPDFRepairScan::LookUp(int32_t Number) {
  if (const auto found = FLookedUp.find(Number); found != FLookedUp.end()) return found->second;
  // A reference back to an object being parsed, or one nested too deep, finds nothing, and that
  // is not remembered.
  if (FParsing.contains(Number) || FParsing.size() >= kMaxNesting) return nullptr;
  // FLookupArena lives as long as the scan, so the cached pointers stay valid. A nullptr result is
  // cached too, and the number is not parsed again.
  TPDFObject* object = ParseCounted(Number, *FLookupArena);
  FLookedUp.emplace(Number, object);
  return object;
}

TPDFObject* TPDFRepairScan::ParseCounted(int32_t Number, TPDFStructure& Arena) {
  const auto found = FCounted.find(Number);
  return found == FCounted.end() ? nullptr : ParseHeader(found->second, HeaderText(found->second), Arena);
}

TPDFObject* TPDFRepairScan::ParseHeader(size_t HeaderIndex, std::string_view Text, TPDFStructure& Arena) {
  const TPDFRepairEntry& header = FHeaders[HeaderIndex];
  // A failed insert means this number is already being parsed higher up, which is a reference
  // cycle.
  if (FParsing.size() >= kMaxNesting || !FParsing.insert(header.ObjNum).second) return nullptr;
  TPDFObject* result = nullptr;
  try {
    result = ParseIndirectObjectText(Text, header.ObjNum, header.GenNum, Arena);
  } catch (...) {
    // The number is unmarked before the exception is rethrown, so one failed parse does not make
    // later lookups of the number see a cycle.
    FParsing.erase(header.ObjNum);
    throw;
  }
  FParsing.erase(header.ObjNum);
  return result;
}

void TPDFRepairScan::AddObjectStreamContents() {
  // Later object streams overwrite earlier claims on a number.
  std::map<int32_t, TPDFRepairEntry> compact;
  for (size_t i = 0; i < FHeaders.size(); ++i) {
    if (!Counts(i)) continue;
    const std::string text = HeaderText(i);
    // A cheap text search skips the parse for objects that cannot be object streams.
    if (text.find("/ObjStm") == std::string::npos) continue;
    TPDFStructure arena;
    HookLookup(arena);
    const auto* stream = PDFCast<TPDFStream>(ParseHeader(i, text, arena));
    if (stream == nullptr || stream->Dictionary() == nullptr || stream->Dictionary()->DictType() != "ObjStm")
      continue;
    const TPDFObjectStream objectStream(*stream);
    if (!objectStream.Valid()) continue;
    for (int32_t index = 0; index < objectStream.N; ++index) {
      const int64_t number = objectStream.NumberAt(index);
      // Numbers that do not fit a positive int32_t cannot name an object and are skipped.
      if (number < 1 || number > std::numeric_limits<int32_t>::max()) continue;
      TPDFRepairEntry entry;
      entry.ObjNum = static_cast<int32_t>(number);
      entry.Compact = true;
      entry.ObjStrNum = FHeaders[i].ObjNum;
      entry.ObjStrIndex = index;
      // Headers take precedence over object streams. Among streams, a later stream's assignment
      // replaces an earlier one, because i follows file order.
      if (!FCounted.contains(entry.ObjNum)) compact[entry.ObjNum] = entry;
    }
  }
  FCompact.reserve(compact.size());
  for (const auto& [number, entry] : compact) FCompact.push_back(entry);
}

std::string TPDFRepairScan::TrailerFromCrossReferenceStream() {
  // Walks the headers from the end of the file, so the last cross-reference stream is the one that
  // wins.
  for (size_t i = FHeaders.size(); i-- > 0;) {
    if (!Counts(i)) continue;
    const std::string text = HeaderText(i);
    if (text.find("/XRef") == std::string::npos) continue;
    TPDFStructure arena;
    HookLookup(arena);
    const auto* stream = PDFCast<TPDFStream>(ParseHeader(i, text, arena));
    if (stream != nullptr && stream->Dictionary() != nullptr && stream->Dictionary()->DictType() == "XRef")
      return stream->Dictionary()->Output();
  }
  return {};
}

std::string TPDFRepairScan::TrailerNamingCatalog() {
  const auto rootOf = [](int32_t ObjNum, int32_t GenNum) {
    return "<< /Root " + IntToStrA(ObjNum) + " " + IntToStrA(GenNum) + " R >>";
  };
  for (size_t i = FHeaders.size(); i-- > 0;) {
    if (!Counts(i)) continue;
    const std::string text = HeaderText(i);
    if (text.find("/Catalog") == std::string::npos) continue;
    TPDFStructure arena;
    HookLookup(arena);
    const TPDFDictionary* dictionary = PDFCast<TPDFDictionary>(ParseHeader(i, text, arena));
    if (dictionary != nullptr && dictionary->DictType() == "Catalog")
      return rootOf(FHeaders[i].ObjNum, FHeaders[i].GenNum);
  }
  // Among the objects of object streams the largest number wins; each object stream is decoded
  // once, and only one at a time.
  std::map<int32_t, std::vector<const TPDFRepairEntry*>> byStream;
  // Grouping by stream lets each stream be decoded once. Entries within a stream stay in ascending
  // order of number.
  for (const TPDFRepairEntry& entry : FCompact) byStream[entry.ObjStrNum].push_back(&entry);
  int32_t catalog = 0;
  for (const auto& [streamNumber, entries] : byStream) {
    // A fresh arena per stream frees each decoded stream before the next one is parsed.
    TPDFStructure arena;
    HookLookup(arena);
    const auto* stream = PDFCast<TPDFStream>(ParseCounted(streamNumber, arena));
    if (stream == nullptr || stream->Dictionary() == nullptr || stream->Dictionary()->DictType() != "ObjStm")
      continue;
    const TPDFObjectStream objectStream(*stream);
    for (const TPDFRepairEntry* entry : entries) {
      std::string_view text;
      // Skipping numbers at or below the current catalog keeps the largest one across streams,
      // whatever order the streams are visited in.
      if (entry->ObjNum <= catalog || !objectStream.ObjectText(entry->ObjNum, entry->ObjStrIndex, text) ||
          text.find("/Catalog") == std::string_view::npos)
        continue;
      // Objects in object streams have no header of their own, so one is made with generation 0
      // for the parser.
      const std::string source = IntToStrA(entry->ObjNum) + " 0 obj\r" + std::string(text);
      const auto* dictionary =
          PDFCast<TPDFDictionary>(ParseIndirectObjectText(source, entry->ObjNum, 0, arena));
      if (dictionary != nullptr && dictionary->DictType() == "Catalog") catalog = entry->ObjNum;
    }
  }
  return catalog > 0 ? rootOf(catalog, 0) : std::string();
}

bool TPDFRepairScan::EndsWithWholeObject() {
  if (FHeaders.empty()) return false;
  // Headers come in file order: the last one is the last object of the file.
  return HeaderText(FHeaders.size() - 1).find("endobj") != std::string::npos;
}

}  // namespace zenta
