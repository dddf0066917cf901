#include "engine/content/fonts/SfntFaceData.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "engine/content/fonts/TPDFTrueTypeParser.h"

namespace zenta {

namespace {

constexpr uint32_t kTrueTypeVersion = 0x00010000;

void PutU16(std::string& Out, uint32_t Value) {
  Out += static_cast<char>((Value >> 8) & 0xFF);
  Out += static_cast<char>(Value & 0xFF);
}

void PutU32(std::string& Out, uint32_t Value) {
  PutU16(Out, Value >> 16);
  PutU16(Out, Value & 0xFFFF);
}

}  // namespace

std::optional<std::string> StandaloneTrueTypeFace(std::string_view FileData, uint32_t FaceIndex) {
  TPDFTrueTypeParser Reader;
  Reader.OnlyTables = true;
  if (!Reader.LoadFace(FileData, FaceIndex)) return std::nullopt;
  if (Reader.FindTable("glyf") == nullptr || Reader.FindTable("CFF ") != nullptr ||
      Reader.FindTable("CFF2") != nullptr) {
    return std::nullopt;
  }
  if (!FileData.starts_with("ttcf")) return std::string(FileData);
  // The tables that lie inside the data, each once.
  std::vector<const TPDFTTDirectoryEntry*> Tables;
  std::set<std::string_view> Seen;
  for (const TPDFTTDirectoryEntry& Entry : Reader.TableDirectory()) {
    // The first entry of a tag is the table (FindTable's rule, without a search per entry).
    if (!Seen.insert(Entry.tagName).second) continue;
    if (uint64_t{Entry.offset} + Entry.length <= FileData.size()) Tables.push_back(&Entry);
  }
  const auto Count = static_cast<uint32_t>(Tables.size());
  uint32_t Power = 1;
  uint32_t Selector = 0;
  while (Power * 2 <= Count) {
    Power *= 2;
    ++Selector;
  }
  // The file spans the tables cover, each copied once: tables that overlap share their bytes in
  // the face as in the file, so the face is never larger than the file plus its directory. A span
  // keeps its offset modulo 4, and with it the alignment of every table inside.
  std::vector<const TPDFTTDirectoryEntry*> ByOffset = Tables;
  std::sort(
      ByOffset.begin(), ByOffset.end(),
      [](const TPDFTTDirectoryEntry* A, const TPDFTTDirectoryEntry* B) { return A->offset < B->offset; });
  struct TSpan {
    size_t Begin, End, Placed;
  };
  std::vector<TSpan> Spans;
  for (const TPDFTTDirectoryEntry* Entry : ByOffset) {
    const size_t Begin = Entry->offset;
    const size_t End = Begin + Entry->length;
    if (!Spans.empty() && Begin <= Spans.back().End)
      Spans.back().End = std::max(Spans.back().End, End);
    else
      Spans.push_back({Begin, End, 0});
  }
  size_t Placed = 12 + size_t{16} * Count;
  for (TSpan& Span : Spans) {
    Placed += (Span.Begin - Placed) % 4;
    Span.Placed = Placed;
    Placed += Span.End - Span.Begin;
  }
  auto FaceOffset = [&Spans](const TPDFTTDirectoryEntry* Entry) {
    const auto Span =
        std::prev(std::upper_bound(Spans.begin(), Spans.end(), size_t{Entry->offset},
                                   [](size_t Offset, const TSpan& S) { return Offset < S.Begin; }));
    return Span->Placed + (Entry->offset - Span->Begin);
  };

  std::string Out;
  Out.reserve(Placed + 3);
  PutU32(Out, kTrueTypeVersion);
  PutU16(Out, Count);
  PutU16(Out, Power * 16);
  PutU16(Out, Selector);
  PutU16(Out, Count * 16 - Power * 16);
  for (const TPDFTTDirectoryEntry* Entry : Tables) {
    PutU32(Out, Entry->tag);
    PutU32(Out, Entry->checkSum);
    PutU32(Out, static_cast<uint32_t>(FaceOffset(Entry)));
    PutU32(Out, Entry->length);
  }
  for (const TSpan& Span : Spans) {
    Out.append(Span.Placed - Out.size(), '\0');
    Out.append(FileData.substr(Span.Begin, Span.End - Span.Begin));
  }
  Out.append((4 - Out.size() % 4) % 4, '\0');
  return Out;
}

}  // namespace zenta
