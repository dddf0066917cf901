/*
 * Drives the section chain of one ReadXRef call. ReadChain keeps a stack of frames; each frame
 * finds its section through LocateSection, reads it as a classic table or a stream section, and
 * pushes children for /XRefStm and then /Prev. When a classic section names an /XRefStm stream,
 * ReadTableSection parses that stream early and hands it to the child frame as PreRead, so it is
 * parsed only once. Every read goes through ReadAt, which charges FBudget. TBudgetExhausted is
 * caught at the section being read, so only that section fails. FVisited holds section bodies,
 * keyed by the offset just after the keyword.
 */
#include "engine/xref/TXRefChainReader.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "engine/base/EngineExceptions.h"
#include "engine/io/StreamSearch.h"
#include "engine/syntax/PDFStreamDataBounds.h"
#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStream.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

constexpr int64_t kMiB = int64_t{1} << 20;
// LocateSection looks at 40 bytes from 10 before Start, so a keyword a few bytes before the given
// offset is still found: Start 100 reads 90..129, and Start 4 reads 0..39.
constexpr int64_t kDispatchWindow = 40;
constexpr int64_t kDispatchLead = 10;
constexpr int64_t kHeaderWindow = 20;
// The standard classic entry length; each subsection is first read as Count times this.
constexpr int64_t kEntryLength = 20;
constexpr size_t kMaxEntryLength = 1024;          // a longer first entry is not taken as the table's stride
constexpr int64_t kFirstDictionaryWindow = 4096;  // grows by doubling while the dictionary is cut
constexpr int64_t kMaxDictionaryWindow = 64 * kMiB;
// The cap on a stream's /Length, applied before its raw data is read.
constexpr int64_t kMaxStreamData = 512 * kMiB;

// Thrown when a call has read its budget; the section being read then fails.
class TBudgetExhausted : public Exception {
 public:
  TBudgetExhausted() : Exception("The cross-reference data asks for more reading than the file allows") {}
};

// A direct number as a 64-bit integer (truncated, clamped); False when Value is not a number.
bool NumberValue(const TPDFObject* Value, int64_t& Result) {
  const auto* number = PDFCast<TPDFNumeric>(Value);
  if (number == nullptr) return false;
  const double value = number->AsDouble();
  // Keeping values within ±2^62 means that adding two such values still fits in int64_t.
  constexpr double kLimit = 4611686018427387904.0;  // 2^62
  Result = std::isnan(value) ? 0 : static_cast<int64_t>(std::clamp(std::trunc(value), -kLimit, kLimit));
  return true;
}

// Missing or non-numeric values read as 0.
int64_t NumberOrZero(const TPDFObject* Value) {
  int64_t result = 0;
  return NumberValue(Value, result) ? result : 0;
}

// /W is taken only when its array has at least three items, and items past the third are ignored.
// /Index is read as (first, count) pairs and a trailing odd item is dropped, so /Index [5 2 10]
// gives the single pair (5, 2). Without /Index there is one subsection, from 0 to /Size.
TXRefStreamLayout ReadLayout(const TPDFDictionary& Dict, int64_t Size) {
  TXRefStreamLayout layout;
  if (const auto* widths = PDFCast<TPDFArray>(Dict.FindValueByKeyName("W", false));
      widths != nullptr && widths->Count() > 2) {
    layout.HasW = true;
    for (int i = 0; i < 3; ++i) layout.W[static_cast<size_t>(i)] = NumberOrZero(widths->GetItem(i));
  }
  if (const auto* index = PDFCast<TPDFArray>(Dict.FindValueByKeyName("Index", false))) {
    for (int i = 0; i + 1 < index->Count(); i += 2)
      layout.Index.emplace_back(NumberOrZero(index->GetItem(i)), NumberOrZero(index->GetItem(i + 1)));
  } else {
    layout.Index.emplace_back(0, Size);
  }
  return layout;
}

}  // namespace

// Body identifies the stream section so that a pre-parsed copy is used only for the same place;
// Prev is 0 when absent.
struct TXRefChainReader::TStreamSection {
  int64_t Body = 0;
  std::string DictText;
  TXRefStreamLayout Layout;
  std::string Data;  // decoded
  int64_t Prev = 0;
};

struct TXRefChainReader::TSectionOutcome {
  bool Read = false;
  bool HasXRefStm = false;
  int64_t XRefStm = 0;
  bool HasPrev = false;
  int64_t Prev = 0;
  std::unique_ptr<TStreamSection> XRefStmSection;  // the /XRefStm stream, already parsed
};

// fsBegin: not read yet. fsAfterXRefStm: read, and its /XRefStm child (if any) has finished.
// fsAfterPrev: the /Prev child has finished, and result holds its outcome.
struct TXRefChainReader::TFrame {
  enum TStage { fsBegin, fsAfterXRefStm, fsAfterPrev };
  int64_t Start = 0;
  TStage Stage = fsBegin;
  std::unique_ptr<TStreamSection> PreRead;
  TSectionOutcome Outcome;
};

TXRefChainReader::TXRefChainReader(TStream& Stream, const TEvents& Events, bool& Hybrid)
    : FStream(Stream), FEvents(Events), FHybrid(Hybrid) {
  FSize = std::max<int64_t>(FStream.GetSize(), 0);
  // Clamping the size to 2^58 keeps the eight-fold product (at most 2^61) plus 256 MiB within
  // int64_t.
  FBudget = 256 * kMiB + std::min<int64_t>(FSize, int64_t{1} << 58) * 8;
}

TXRefChainReader::~TXRefChainReader() = default;

// On overrun the budget drops to zero, so every later positive charge in the same call throws as
// well.
void TXRefChainReader::Charge(int64_t Bytes) {
  if (Bytes > FBudget) {
    FBudget = 0;
    throw TBudgetExhausted();
  }
  FBudget -= Bytes;
}

// A negative Pos reads from 0. Count is clipped to the file's end before charging, so only bytes
// that exist are charged: FSize 1000, Pos 990, Count 40 charges 10.
std::string TXRefChainReader::ReadAt(int64_t Count, int64_t Pos) {
  Pos = std::max<int64_t>(Pos, 0);
  if (Pos >= FSize || Count < 1) return {};
  Count = std::min(Count, FSize - Pos);
  Charge(Count);
  return ReadStreamWindow(FStream, FSize, Pos, Count);
}

void TXRefChainReader::FireItem(const TXRefEntry& Entry) const {
  // An unassigned event is skipped.
  if (FEvents.Item) FEvents.Item(Entry.O, Entry.N, Entry.G, Entry.T);
}

void TXRefChainReader::FireTrailer(const std::string& Text) const {
  if (FEvents.Trailer) FEvents.Trailer(Text);
}

void TXRefChainReader::FireRead(int64_t Pos) const {
  if (FEvents.Read) FEvents.Read(Pos);
}

// The recursion of the section chain (section, its /XRefStm stream, its /Prev section) run on an
// explicit stack, so that a long chain cannot exhaust the call stack.
bool TXRefChainReader::ReadChain(int64_t Start) {
  std::vector<TFrame> stack;
  stack.emplace_back().Start = Start;
  bool result = true;
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    switch (frame.Stage) {
      case TFrame::fsBegin: {
        // A negative start names no section, and the events could not tell it from a failure.
        if (frame.Start < 0) {
          result = false;
          stack.pop_back();
          break;
        }
        // A budget overrun while locating leaves the default outcome, so the section fires both
        // OnXRefRead(start) and OnXRefRead(-start).
        TSectionPlace place;
        bool located = true;
        try {
          place = LocateSection(frame.Start);
        } catch (const TBudgetExhausted&) {
          located = false;
        }
        // A revisit fires no events and counts as success. An skNone place is never recorded, so
        // it fails each time it is reached.
        if (located && place.Kind != TSectionKind::skNone && FVisited.count(place.Body) != 0) {
          result = true;  // read already: the chain ends here
          stack.pop_back();
          break;
        }
        FireRead(frame.Start);
        if (located) {
          // The body is recorded before reading, so a /Prev or /XRefStm cycle back to it stops at
          // the check above.
          if (place.Kind != TSectionKind::skNone) FVisited.insert(place.Body);
          frame.Outcome = ReadSection(place, std::move(frame.PreRead));
        }
        if (!frame.Outcome.Read) {
          FireRead(-frame.Start);
          result = false;
          stack.pop_back();
          break;
        }
        // The stage advances before the child is pushed, because the push may move the vector and
        // leave frame dangling.
        frame.Stage = TFrame::fsAfterXRefStm;
        if (frame.Outcome.HasXRefStm) {
          TFrame child;
          child.Start = frame.Outcome.XRefStm;
          child.PreRead = std::move(frame.Outcome.XRefStmSection);
          stack.push_back(std::move(child));  // frame is not used after this
        }
        break;
      }
      // The /XRefStm child may have left result false; it is overwritten here either way.
      case TFrame::fsAfterXRefStm:
        // The /XRefStm stream's own result does not count.
        if (frame.Outcome.HasPrev) {
          frame.Stage = TFrame::fsAfterPrev;
          const int64_t prev = frame.Outcome.Prev;
          stack.emplace_back().Start = prev;
        } else {
          result = true;
          stack.pop_back();
        }
        break;
      case TFrame::fsAfterPrev:
        // A failed /Prev chain marks this section failed too, and result stays false for the
        // frames below.
        if (!result) FireRead(-frame.Start);
        stack.pop_back();
        break;
    }
  }
  return result;
}

TXRefChainReader::TSectionPlace TXRefChainReader::LocateSection(int64_t Start) {
  const int64_t windowStart = Start < kDispatchLead ? 0 : Start - kDispatchLead;
  const std::string text = ReadAt(kDispatchWindow, windowStart);
  const size_t txref = text.find("txref");
  size_t xref = text.find("xref");
  const size_t obj = text.find(" obj");
  // The first "xref" lying inside "startxref" is not a table keyword: in "startxref\n123", "txref"
  // is at 4 and "xref" at 5, so it is dropped.
  if (txref != std::string::npos && xref == txref + 1) xref = std::string::npos;  // "startxref"
  TSectionPlace place;
  // A stream section needs " obj" and no table keyword; a table needs "xref" ahead of any " obj".
  // With neither, the place stays skNone and the section fails. Both keywords are 4 bytes long,
  // hence the + 4.
  if (xref == std::string::npos && obj != std::string::npos) {
    place.Kind = TSectionKind::skStream;
    place.Body = windowStart + static_cast<int64_t>(obj) + 4;
  } else if (xref != std::string::npos && (obj == std::string::npos || xref < obj)) {
    place.Kind = TSectionKind::skTable;
    place.Body = windowStart + static_cast<int64_t>(xref) + 4;
  }
  return place;
}

TXRefChainReader::TSectionOutcome TXRefChainReader::ReadSection(const TSectionPlace& Place,
                                                                std::unique_ptr<TStreamSection> PreRead) {
  TSectionOutcome outcome;
  if (Place.Kind == TSectionKind::skTable) return ReadTableSection(Place.Body);
  if (Place.Kind != TSectionKind::skStream) return outcome;
  std::unique_ptr<TStreamSection> section;
  // A pre-parsed stream is used only for the same body; otherwise the section is parsed again
  // here.
  if (PreRead != nullptr && PreRead->Body == Place.Body) {
    section = std::move(PreRead);
  } else {
    try {
      section = ParseStreamSection(Place.Body);
    } catch (const TBudgetExhausted&) {
      return outcome;
    }
  }
  // An unusable stream dictionary fails the section with no entries or trailer.
  if (section == nullptr) return outcome;
  WalkXRefStreamEntries(section->Layout, section->Data, [this](const TXRefEntry& Entry) { FireItem(Entry); });
  FireTrailer(section->DictText);
  outcome.Read = true;
  // For a stream section, a /Prev of 0 or below ends the chain.
  outcome.HasPrev = section->Prev >= 1;
  outcome.Prev = section->Prev;
  return outcome;
}

int64_t TXRefChainReader::ReadTableEntries(int64_t P, std::vector<TXRefEntry>& Entries) {
  const TXRefEntryVisitor keep = [&Entries](const TXRefEntry& Entry) { Entries.push_back(Entry); };
  for (;;) {
    TXRefSubsectionHeader header;
    // The loop ends at the first position where no subsection header parses, and that position is
    // returned.
    if (!ParseXRefSubsectionHeader(ReadAt(kHeaderWindow, P), header)) return P;
    P += static_cast<int64_t>(header.Consumed);
    std::string text = ReadAt(header.Count * kEntryLength, P);
    // Entries with a three-byte line end (" \r\n") are read whole; 19 and 20 bytes read as they come.
    const size_t entryLength = XRefFirstEntryLength(text);
    if (header.Count > 1 && entryLength > static_cast<size_t>(kEntryLength) &&
        entryLength <= kMaxEntryLength) {
      const auto length = static_cast<int64_t>(entryLength);
      text = ReadAt(header.Count * length + length, P);
    }
    // tableBytes keeps the count of bytes actually read, before "trailer" is appended.
    const size_t tableBytes = text.size();
    text += "trailer";
    P += static_cast<int64_t>(ReadXRefTableEntries(text, tableBytes, header, keep));
  }
}

std::vector<int32_t> TXRefChainReader::NumbersInUse(const TStreamSection& Section,
                                                    const std::vector<TXRefEntry>& Entries) {
  // The free numbers are sorted for binary_search. With none, the stream walk is skipped. The
  // result is sorted because fireAll searches it.
  std::vector<int32_t> freeNumbers;
  for (const TXRefEntry& entry : Entries)
    if (entry.T == 'f') freeNumbers.push_back(entry.O);
  std::vector<int32_t> inUse;
  if (freeNumbers.empty()) return inUse;
  std::sort(freeNumbers.begin(), freeNumbers.end());
  WalkXRefStreamEntries(Section.Layout, Section.Data, [&](const TXRefEntry& Entry) {
    if ((Entry.T == 'n' || Entry.T == 'c') &&
        std::binary_search(freeNumbers.begin(), freeNumbers.end(), Entry.O))
      inUse.push_back(Entry.O);
  });
  std::sort(inUse.begin(), inUse.end());
  return inUse;
}

TXRefChainReader::TSectionOutcome TXRefChainReader::ReadTableSection(int64_t Body) {
  TSectionOutcome outcome;
  std::vector<TXRefEntry> entries;
  // Free entries whose numbers are in Skip are left out; all others go out in table order.
  const auto fireAll = [&](const std::vector<int32_t>& Skip) {
    for (const TXRefEntry& entry : entries)
      if (entry.T != 'f' || !std::binary_search(Skip.begin(), Skip.end(), entry.O)) FireItem(entry);
  };
  TPDFStructure arena;
  TPDFDictionary* trailer = nullptr;
  try {
    const int64_t afterTable = ReadTableEntries(Body, entries);
    const int64_t keyword = FindFirstInStream(FStream, "trailer", afterTable, FSize);
    if (keyword >= 0) {
      // Read whole, however long: a trailer cut short would lose every key after the cut.
      const TParsedText parsed =
          ParseFirstObject(keyword + 7, arena, [](const TParsedText&) { return true; });
      // Text with no ">>" is taken as no trailer.
      if (parsed.Text.find(">>") != std::string::npos) trailer = PDFCast<TPDFDictionary>(parsed.Object);
    }
  } catch (const TBudgetExhausted&) {
    trailer = nullptr;
  }
  // Without a trailer, or after a budget overrun, the entries read so far are still fired, but the
  // section fails.
  if (trailer == nullptr) {
    fireAll({});
    return outcome;
  }

  std::vector<int32_t> inUse;
  outcome.HasXRefStm = NumberValue(trailer->FindValueByKeyName("XRefStm", false), outcome.XRefStm);
  if (outcome.HasXRefStm) {
    // The file counts as hybrid once /XRefStm is numeric, even if its stream then fails.
    FHybrid = true;
    // The stream is parsed now, before the classic entries go out, so that its in-use entries
    // win over the table's free ones; it is reported afterwards as a section of its own.
    try {
      const TSectionPlace place = LocateSection(outcome.XRefStm);
      // An already visited stream is not pre-parsed; its child frame then stops at the visited
      // check.
      if (place.Kind == TSectionKind::skStream && FVisited.count(place.Body) == 0) {
        outcome.XRefStmSection = ParseStreamSection(place.Body);
        if (outcome.XRefStmSection != nullptr) inUse = NumbersInUse(*outcome.XRefStmSection, entries);
      }
    } catch (const TBudgetExhausted&) {
      // The pre-parse is dropped, and the child frame, with no budget left, fails on its own.
      outcome.XRefStmSection.reset();
    }
  }
  fireAll(inUse);
  FireTrailer(trailer->Output());
  outcome.Read = true;
  outcome.HasPrev = NumberValue(trailer->FindValueByKeyName("Prev", false), outcome.Prev);
  return outcome;
}

TXRefChainReader::TParsedText TXRefChainReader::ParseFirstObject(
    int64_t Body, TPDFStructure& Arena, const std::function<bool(const TParsedText&)>& Settled) {
  int64_t window = kFirstDictionaryWindow;
  for (;;) {
    TParsedText parsed;
    parsed.Text = ReadAt(window, Body);
    // The window can grow no further when it reached the end of the file, came back short, or hit
    // the 64 MiB cap. From 4 KB that is 14 doublings, charging about 128 MiB in all.
    parsed.Last = Body + static_cast<int64_t>(parsed.Text.size()) >= FSize ||
                  static_cast<int64_t>(parsed.Text.size()) < window || window >= kMaxDictionaryWindow;
    Arena.Clear();
    parsed.Object = Arena.DecodeWithLength(parsed.Text, parsed.Consumed);
    // Only a dictionary that closed was read whole: a window that cuts a string, a name or a
    // number ends the parse before the ">>", and one that ends right after a nested ">>" ends it
    // at the window's end. No more text makes anything else a dictionary.
    const bool closed = parsed.Consumed < parsed.Text.size() &&
                        std::string_view(parsed.Text).substr(0, parsed.Consumed).ends_with(">>");
    if (parsed.Last || PDFCast<TPDFDictionary>(parsed.Object) == nullptr || (closed && Settled(parsed)))
      return parsed;
    window = std::min(window * 2, kMaxDictionaryWindow);
  }
}

std::unique_ptr<TXRefChainReader::TStreamSection> TXRefChainReader::ParseStreamSection(int64_t Body) {
  TPDFStructure arena;
  // A usable stream dictionary has /Type /XRef and a numeric /Size.
  const auto usable = [](const TParsedText& Parsed, int64_t& Size) {
    auto* dict = PDFCast<TPDFDictionary>(Parsed.Object);
    return dict != nullptr && dict->DictType() == "XRef" &&
           NumberValue(dict->FindValueByKeyName("Size", false), Size);
  };
  size_t dataStart = 0;
  // An unusable dictionary settles it; a usable one needs the start of its data decided as well.
  const TParsedText parsed = ParseFirstObject(Body, arena, [&](const TParsedText& Parsed) {
    int64_t size = 0;
    return !usable(Parsed, size) ||
           LocateStreamDataStart(Parsed.Text, Parsed.Consumed, dataStart) != TStreamDataStart::sdUndecided;
  });
  int64_t size = 0;
  if (!usable(parsed, size)) return nullptr;
  auto& dict = *PDFCast<TPDFDictionary>(parsed.Object);
  const TStreamDataStart located = LocateStreamDataStart(parsed.Text, parsed.Consumed, dataStart);
  auto section = std::make_unique<TStreamSection>();
  section->Body = Body;
  section->DictText = dict.Output();
  section->Layout = ReadLayout(dict, size);
  section->Prev = NumberOrZero(dict.FindValueByKeyName("Prev", false));
  // When the data start is not found, the section keeps empty Data. ReadSection then reports no
  // entries but still fires its dictionary and counts it as read.
  if (located == TStreamDataStart::sdFound)
    ReadStreamData(*section, dict, parsed.Text, Body, static_cast<int64_t>(dataStart));
  return section;
}

void TXRefChainReader::ReadStreamData(TStreamSection& Section, TPDFDictionary& Dict, const std::string& Text,
                                      int64_t Body, int64_t DataStart) {
  int64_t length = 0;
  // A missing or non-positive /Length leaves Data empty.
  if (!NumberValue(Dict.FindValueByKeyName("Length", false), length) || length < 1) return;
  length = std::min(length, kMaxStreamData);
  // The data may already stand in the window.
  std::string raw;
  // Data already inside the parse window is taken from it without a second read.
  if (DataStart + length <= static_cast<int64_t>(Text.size()))
    raw = Text.substr(static_cast<size_t>(DataStart), static_cast<size_t>(length));
  else
    raw = ReadAt(length, Body + DataStart);
  TPDFStream* stream = Dict.Owner()->NewStreamWithDict(std::move(raw), &Dict);
  Section.Data = stream->GetDecodedStream();
  // The decoded size is charged after decoding, so a large expansion throws TBudgetExhausted and
  // fails the section.
  Charge(static_cast<int64_t>(Section.Data.size()));
}

}  // namespace zenta
