#include "engine/xref/TPDFFileIndex.h"

#include <algorithm>
#include <limits>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/io/PositionedRead.h"
#include "engine/io/StreamSearch.h"
#include "engine/io/TStream.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFIndexedFile.h"
#include "engine/xref/TPDFRepairScan.h"
#include "engine/xref/TPDFXRefReader.h"

namespace zenta {
namespace {

constexpr int64_t kHeaderWindow = 1024;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The version after "%PDF-": its digits, one dot and the digits after it ("1.4.1" reads "1.4", as
// other readers take it); empty when a letter stands there.
std::string VersionAfter(std::string_view Text) {
  size_t n = 0;
  while (n < Text.size() && IsDigit(Text[n])) ++n;
  if (n > 0 && n < Text.size() && Text[n] == '.') {
    ++n;
    while (n < Text.size() && IsDigit(Text[n])) ++n;
  }
  return std::string(Text.substr(0, n));
}

std::string_view SafeSubstr(std::string_view Text, size_t Pos, size_t Count) {
  return Pos >= Text.size() ? std::string_view() : Text.substr(Pos, Count);
}

// The bytes of a stream from Offset on, read-only: a file behind leading junk as its writer saw it.
class TStreamWindow : public TStream {
 public:
  TStreamWindow(TStream& Input, int64_t Offset, int64_t Size) : FInput(Input), FOffset(Offset), FSize(Size) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t count = std::clamp<int64_t>(FSize - FPosition, 0, std::max<int64_t>(Count, 0));
    const int64_t got = count == 0 ? 0 : ReadStreamAt(FInput, FOffset + FPosition, Buffer, count);
    FPosition += std::max<int64_t>(got, 0);
    return std::max<int64_t>(got, 0);
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    const int64_t base = Origin == TSeekOrigin::soBeginning ? 0
                         : Origin == TSeekOrigin::soCurrent ? FPosition
                                                            : FSize;
    FPosition = std::clamp<int64_t>(base + Offset, 0, FSize);
    return FPosition;
  }
  int64_t GetSize() override { return FSize; }
  void SetSize(int64_t) override { throw EWriteError("A window of a file cannot change size"); }

 private:
  TStream& FInput;
  int64_t FOffset;
  int64_t FSize;
  int64_t FPosition = 0;
};

// Builds one index; every step edits the index under construction.
class TFileIndexBuilder {
 public:
  TFileIndexBuilder(TStream& Input, TPDFFileIndex& Index) : FInput(Input), FIndex(Index) {
    FIndex.StreamSize = std::max<int64_t>(0, FInput.GetSize());
    FEntryBudget = TPDFXRefReader::EntryBudget(FIndex.StreamSize);
  }

  void Build() {
    const bool hasHeader = ReadHeader();
    const bool chainRead = ReadXRefChain() && !FIndex.Trailers.empty();
    FIndex.Encrypted = chainRead && NamesEncryption(FIndex.Trailers.front());
    // Damaged cross-reference data: the file is rebuilt from a scan of its objects. Data that
    // reads well but leads to no page tree is kept when the scan finds none either.
    if ((!chainRead || !LeadsToPageTree()) && !RebuildFromScan(chainRead) && !chainRead) {
      FIndex.Encrypted = false;
      FIndex.Outcome = hasHeader ? TPDFFileIndex::TOutcome::ioNoTrailer : TPDFFileIndex::TOutcome::ioNoHeader;
      return;
    }
    FIndex.Outcome = TPDFFileIndex::TOutcome::ioReady;
  }

 private:
  std::string ReadAt(int64_t Position, int64_t Count) {
    const int64_t size = FIndex.StreamSize;
    if (Position < 0 || Position >= size || Count <= 0) return {};
    Count = std::min(Count, size - Position);
    std::string bytes(static_cast<size_t>(Count), '\0');
    bytes.resize(static_cast<size_t>(ReadStreamAt(FInput, Position, bytes.data(), Count)));
    return bytes;
  }

  bool NamesEncryption(const std::string& TrailerText) {
    TPDFStructure arena;
    auto* trailer = PDFCast<TPDFDictionary>(arena.Decode(TrailerText));
    return trailer != nullptr && trailer->FindIndexByKeyName("Encrypt") >= 0;
  }

  // "%PDF-" in the first 1024 bytes (a "%!PS-Adobe-... PDF-" header there gives the version),
  // else the first "%PDF-" in the file. False when there is none: the file is still read, as
  // other readers read it, by its cross-reference data or the repair scan.
  bool ReadHeader() {
    const std::string head = ReadAt(0, kHeaderWindow);
    const size_t postScript = head.find("%!PS-Adobe-");
    int64_t pdf = static_cast<int64_t>(head.find("%PDF-"));
    if (head.find("%PDF-") == std::string::npos) {
      pdf = -1;
      if (postScript == std::string::npos) {
        const int64_t end = std::min<int64_t>(FIndex.StreamSize, std::numeric_limits<int>::max() - 16);
        pdf = FindFirstInStream(FInput, "%PDF-", 0, end);
      }
    }
    if (pdf >= 0) {
      FIndex.HeaderPosition = static_cast<int>(pdf) + 1;
      FIndex.Version = VersionAfter(ReadAt(pdf + 5, 10));
    }
    if (postScript != std::string::npos) {
      const size_t after = postScript + 11;
      const size_t found = SafeSubstr(head, after, 20).find("PDF-");
      if (found != std::string_view::npos) {
        FIndex.Version = VersionAfter(SafeSubstr(head, after + found + 4, 10));
        return true;
      }
    }
    return pdf >= 0;
  }

  bool ReadXRefChain() {
    bool read = ReadChainOf(FInput);
    // Junk before the header, with the whole chain (startxref too) counting from the header: read
    // as its writer wrote it, through a window that starts at the header.
    const int64_t junk = FIndex.HeaderPosition - 1;
    if ((!read || FIndex.Trailers.empty()) && junk > 0) {
      const TPDFFileIndex first = FIndex;
      FIndex.Entries.clear();
      FIndex.ObjectPositions.clear();
      FIndex.SectionStarts.clear();
      FIndex.Trailers.clear();
      FIndex.TableLength = 0;
      TStreamWindow window(FInput, junk, FIndex.StreamSize - junk);
      if (ReadChainOf(window) && !FIndex.Trailers.empty()) {
        read = true;
        for (auto& [number, entry] : FIndex.Entries)
          if (entry.T == 'n' && entry.N >= 0 && entry.N <= std::numeric_limits<int64_t>::max() - junk)
            entry.N += junk;
        for (int64_t& position : FIndex.ObjectPositions) position += junk;
        for (int64_t& position : FIndex.SectionStarts) position += junk;
        FIndex.LastXRefPos += junk;
        FJunkAdjusted = true;
      } else {
        FIndex = first;
      }
    }

    RenumberShiftedTable();
    CompactPositions();
    AdjustForLeadingJunk();
    // The start of every table read ends the object before it too, so that the last object of a
    // file does not run on over its table. Only a table found where the chain said it starts
    // counts; a start the reader had to search for is not known exactly.
    bool boundsAdded = false;
    for (int64_t position : FIndex.SectionStarts)
      if (position > 0 && ReadAt(position, 4) == "xref") {
        FIndex.ObjectPositions.push_back(position);
        boundsAdded = true;
      }
    if (boundsAdded) CompactPositions();
    return read;
  }

  // Reads the chain that Input's "startxref" names into the index.
  bool ReadChainOf(TStream& Input) {
    int64_t start = 0;
    try {
      TPDFXRefReader finder(Input);
      start = finder.FindXRefPos();
    } catch (const Exception&) {
      start = 0;
    }
    FIndex.LastXRefPos = start;
    if (start <= 0) return false;

    bool read = false;
    try {
      TPDFXRefReader reader(Input);
      reader.OnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { XRefItem({O, N, G, T}); };
      reader.OnXRefTrailer = [this](const std::string& Trailer) { XRefTrailer(Trailer); };
      reader.OnXRefRead = [this](int64_t Pos) {
        if (Pos >= 0)
          FIndex.SectionStarts.push_back(Pos);
        else
          std::erase(FIndex.SectionStarts, -Pos);
      };
      read = reader.ReadXRef(start);
    } catch (const Exception&) {
      read = false;
    }
    return read;
  }

  void XRefItem(const TXRefEntry& Entry) {
    if (Entry.O < 0 || Entry.O > TPDFFileIndex::kMaxObjectNumber) return;
    if (Entry.O != 0 && !FIndex.Entries.contains(Entry.O) && FIndex.Entries.size() >= FEntryBudget) return;
    // Offsets outside the file cannot end another object's text; the end of the file does that.
    if (Entry.T == 'n' && Entry.N >= 0 && Entry.N < FIndex.StreamSize) {
      FIndex.ObjectPositions.push_back(Entry.N);
      if (FIndex.ObjectPositions.size() >= std::max<size_t>(FPositionsCompactAt * 2, size_t{1} << 20))
        CompactPositions();
    }
    // The first report wins: the newest section is reported first, and a hybrid file's classic
    // entries before those of its cross-reference stream.
    StoreEntry(Entry);
  }

  // Stores an entry unless its number is out of range, already filled or over the budget (entry 0
  // only counts towards the length).
  void StoreEntry(const TXRefEntry& Entry) {
    const int32_t number = Entry.O;
    if (number < 0 || number > TPDFFileIndex::kMaxObjectNumber) return;
    const bool fresh = number != 0 && !FIndex.Entries.contains(number);
    if (fresh && FIndex.Entries.size() >= FEntryBudget) return;
    FIndex.TableLength = std::max<int64_t>(FIndex.TableLength, int64_t{number} + 1);
    if (fresh) FIndex.Entries.emplace(number, Entry);
  }

  void XRefTrailer(const std::string& Trailer) {
    TPDFStructure arena;
    if (PDFCast<TPDFDictionary>(arena.Decode(Trailer)) != nullptr) FIndex.Trailers.push_back(Trailer);
  }

  void CompactPositions() {
    std::vector<int64_t>& positions = FIndex.ObjectPositions;
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    FPositionsCompactAt = positions.size();
  }

  // Some writers number a table one too high, so that entry 2 points at "1 0 obj": either the
  // table starts "xref" / "1 n" with the free head as entry 1, or its subsections are "0 1" (the
  // free head) and "2 n". Every entry moves one number down; in the first form the table keeps its
  // length (its last place keeps the entry it held).
  void RenumberShiftedTable() {
    if (FIndex.TableLength < 3) return;
    auto second = FIndex.Entries.find(2);
    if (second == FIndex.Entries.end() || second->second.T != 'n' || ReadAt(second->second.N, 7) != "1 0 obj")
      return;
    auto first = FIndex.Entries.find(1);
    const bool headAtOne = first != FIndex.Entries.end() && first->second.N == 0 && first->second.G == 65535;
    if (first != FIndex.Entries.end() && !headAtOne) return;

    const auto last = static_cast<int32_t>(FIndex.TableLength - 1);
    std::unordered_map<int32_t, TXRefEntry> shifted;
    shifted.reserve(FIndex.Entries.size());
    for (const auto& [number, entry] : FIndex.Entries) {
      if (number < 1) continue;
      TXRefEntry moved = entry;
      moved.O = number - 1;
      shifted[number - 1] = moved;
    }
    if (headAtOne) {
      if (auto kept = FIndex.Entries.find(last); kept != FIndex.Entries.end())
        shifted[last] = kept->second;
      else
        shifted.erase(last);
    } else {
      FIndex.TableLength = last;
    }
    shifted.erase(0);
    FIndex.Entries = std::move(shifted);
  }

  // Bytes before "%PDF-" (a mail or web header saved with the file): writers that added them later
  // left every offset counting from the header. The offsets are moved when objects are found at
  // offset + junk and not at the offsets as written.
  void AdjustForLeadingJunk() {
    const int64_t junk = FIndex.HeaderPosition - 1;
    if (junk <= 0 || FJunkAdjusted) return;
    // A stream entry can report an offset so large that adding the junk would overflow; it lies
    // past the file either way and stays as written.
    const auto movable = [junk](int64_t Position) {
      return Position <= std::numeric_limits<int64_t>::max() - junk;
    };
    std::vector<const TXRefEntry*> probes;
    for (const auto& [number, entry] : FIndex.Entries)
      if (entry.T == 'n' && number >= 1 && movable(entry.N)) probes.push_back(&entry);
    std::sort(probes.begin(), probes.end(), [](auto* a, auto* b) { return a->O < b->O; });
    if (probes.size() > 8) probes.resize(8);
    int asWritten = 0;
    int moved = 0;
    for (const TXRefEntry* entry : probes) {
      const std::string header = IntToStrA(entry->O) + " " + IntToStrA(entry->G) + " obj";
      if (ReadAt(entry->N, static_cast<int64_t>(header.size())) == header) ++asWritten;
      if (ReadAt(entry->N + junk, static_cast<int64_t>(header.size())) == header) ++moved;
    }
    if (asWritten > 0 || moved == 0) return;
    for (auto& [number, entry] : FIndex.Entries)
      if (entry.T == 'n' && movable(entry.N)) entry.N += junk;
    for (int64_t& position : FIndex.ObjectPositions) position += junk;
    for (int64_t& position : FIndex.SectionStarts) position += junk;
    std::erase_if(FIndex.ObjectPositions, [this](int64_t Position) { return Position >= FIndex.StreamSize; });
  }

  // The catalog of the first trailer that names one is a dictionary whose /Pages is one. An
  // encrypted file's objects inside object streams cannot be read yet: they pass unseen.
  bool LeadsToPageTree() {
    TPDFIndexedFile file(FInput, FIndex);
    TPDFStructure scratch;
    std::vector<int32_t> parsing;
    file.OnResolve = [&](int32_t Number) -> TPDFObject* {
      if (std::find(parsing.begin(), parsing.end(), Number) != parsing.end()) return nullptr;
      parsing.push_back(Number);
      TPDFObject* value = file.ParseObject(Number, scratch);
      parsing.pop_back();
      return value;
    };
    bool unseen = false;
    const auto dictionaryOf = [&](TPDFObject* Value) -> TPDFDictionary* {
      if (auto* reference = PDFCast<TPDFIndRef>(Value)) {
        const TXRefEntry* entry = FIndex.Entry(reference->ObjNum);
        if (FIndex.Encrypted && entry != nullptr && entry->T == 'c') {
          unseen = true;
          return nullptr;
        }
        Value = file.OnResolve(reference->ObjNum);
      }
      return PDFCast<TPDFDictionary>(Value);
    };
    TPDFObject* rootValue = nullptr;
    for (size_t i = 0; rootValue == nullptr && i < FIndex.Trailers.size(); ++i)
      if (auto* trailer = PDFCast<TPDFDictionary>(scratch.Decode(FIndex.Trailers[i])))
        rootValue = trailer->FindValueByKeyName("Root", false);
    TPDFDictionary* catalog = dictionaryOf(rootValue);
    if (catalog == nullptr) return unseen;
    return dictionaryOf(catalog->FindValueByKeyName("Pages", false)) != nullptr || unseen;
  }

  // Rebuilds the table and the trailer from the repair scan; false when the result still leads
  // to no page tree, and then, with KeepOnFailure, the table read before stays.
  bool RebuildFromScan(bool KeepOnFailure) {
    TPDFFileIndex before = FIndex;
    const auto fail = [&] {
      if (KeepOnFailure) FIndex = std::move(before);
      return false;
    };
    FIndex.Entries.clear();
    FIndex.ObjectPositions.clear();
    FIndex.Trailers.clear();
    FIndex.TableLength = 0;
    FPositionsCompactAt = 0;

    try {
      // The starts of the sections read on the way still end the objects before them.
      TPDFRepairScan scan(FInput, FIndex.SectionStarts);
      // Every header ends the object before it; the last copy of a number is the one read.
      const std::vector<TPDFRepairEntry>& headers = scan.Headers();
      for (size_t i = 0; i < headers.size(); ++i) {
        const TPDFRepairEntry& header = headers[i];
        if (header.Position >= 0 && header.Position < FIndex.StreamSize)
          FIndex.ObjectPositions.push_back(header.Position);
        if (scan.Counts(i)) StoreEntry({header.ObjNum, header.Position, header.GenNum, 'n'});
      }
      for (const TPDFRepairEntry& compact : scan.Compact())
        StoreEntry({compact.ObjNum, compact.ObjStrNum, compact.ObjStrIndex, 'c'});
      for (int64_t start : FIndex.SectionStarts)
        if (start > 0 && start < FIndex.StreamSize) FIndex.ObjectPositions.push_back(start);
      CompactPositions();

      // The one trailer policy: the dictionary after the last "trailer" keyword, else the newest
      // one the cross-reference data gave, else the last cross-reference stream's dictionary, else
      // one naming the last catalog, only when the file ends with a whole object (a file cut
      // inside an object has lost what followed, and reading it as whole would hide that).
      TPDFStructure arena;
      const auto usable = [&arena](const std::string& Text) {
        return !Text.empty() && PDFCast<TPDFDictionary>(arena.Decode(Text)) != nullptr;
      };
      std::string text = scan.Trailer();
      if (!usable(text) && !before.Trailers.empty()) text = before.Trailers.front();
      if (!usable(text)) text = scan.TrailerFromCrossReferenceStream();
      if (!usable(text) && scan.EndsWithWholeObject()) text = scan.TrailerNamingCatalog();
      if (!usable(text)) return fail();
      FIndex.Trailers.push_back(std::move(text));
      FIndex.Encrypted = NamesEncryption(FIndex.Trailers.front());
      if (!LeadsToPageTree()) return fail();
    } catch (const Exception&) {
      // The input could not be read to its end.
      return fail();
    }
    FIndex.Repaired = true;
    return true;
  }

  TStream& FInput;
  TPDFFileIndex& FIndex;
  size_t FEntryBudget = 0;
  size_t FPositionsCompactAt = 0;
  bool FJunkAdjusted = false;  // the chain was read through a window from the header on
};

}  // namespace

std::shared_ptr<const TPDFFileIndex> TPDFFileIndex::Build(TStream& Input) {
  auto index = std::make_shared<TPDFFileIndex>();
  TFileIndexBuilder(Input, *index).Build();
  const size_t count = index->Entries.size();
  index->Table.reserve(count);
  int64_t largest = -1;
  for (const auto& item : index->Entries) largest = std::max<int64_t>(largest, item.first);
  if (largest < static_cast<int64_t>(2 * count + 1024)) {
    // Numbers of a table run from 0 with few gaps: put in place, not sorted.
    std::vector<const TXRefEntry*> byNumber(static_cast<size_t>(largest + 1), nullptr);
    for (const auto& [number, entry] : index->Entries) byNumber[static_cast<size_t>(number)] = &entry;
    for (size_t number = 0; number < byNumber.size(); ++number) {
      if (byNumber[number] == nullptr) continue;
      index->Table.push_back(*byNumber[number]);
      index->Table.back().O = static_cast<int32_t>(number);
    }
  } else {
    for (const auto& [number, entry] : index->Entries) {
      index->Table.push_back(entry);
      index->Table.back().O = number;
    }
    std::sort(index->Table.begin(), index->Table.end(),
              [](const TXRefEntry& A, const TXRefEntry& B) { return A.O < B.O; });
  }
  std::unordered_map<int32_t, TXRefEntry>().swap(index->Entries);
  return index;
}

TPDFDictionary* TPDFFileIndex::DecodeTrailer(std::string_view Text, TPDFStructure& Arena) const {
  auto* trailer = PDFCast<TPDFDictionary>(Arena.Decode(Text, LargestNumber()));
  if (trailer == nullptr || PDFCast<TPDFNull>(trailer->FindValueByKeyName("Encrypt", false)) == nullptr)
    return trailer;
  TPDFStructure scratch;
  const auto* written = PDFCast<TPDFDictionary>(scratch.Decode(Text));
  const auto* encrypt =
      written != nullptr ? PDFCast<TPDFIndRef>(written->FindValueByKeyName("Encrypt", false)) : nullptr;
  if (encrypt != nullptr) trailer->Add("Encrypt", Arena.NewIndirectRef(encrypt->ObjNum, encrypt->GenNum));
  return trailer;
}

const TXRefEntry* TPDFFileIndex::Entry(int32_t Number) const {
  if (!Entries.empty()) {
    const auto found = Entries.find(Number);
    return found == Entries.end() ? nullptr : &found->second;
  }
  const auto found = std::lower_bound(Table.begin(), Table.end(), Number,
                                      [](const TXRefEntry& Entry, int32_t N) { return Entry.O < N; });
  return found == Table.end() || found->O != Number ? nullptr : &*found;
}

int64_t TPDFFileIndex::TextEnd(int64_t Offset) const {
  const auto next = std::upper_bound(ObjectPositions.begin(), ObjectPositions.end(), Offset);
  return next == ObjectPositions.end() ? StreamSize : std::min(*next, StreamSize);
}

namespace {

bool IsUsedEntry(int32_t Number, const TXRefEntry& Entry, int64_t TableLength) {
  return Number >= 1 && Number < TableLength && (Entry.T == 'n' || Entry.T == 'c');
}

}  // namespace

std::vector<int32_t> TPDFFileIndex::UsedObjectNumbers() const {
  std::vector<int32_t> numbers;
  for (const auto& [number, entry] : Entries)
    if (IsUsedEntry(number, entry, TableLength)) numbers.push_back(number);
  for (const TXRefEntry& entry : Table)
    if (IsUsedEntry(entry.O, entry, TableLength)) numbers.push_back(entry.O);
  if (!std::is_sorted(numbers.begin(), numbers.end())) std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::vector<const TXRefEntry*> TPDFFileIndex::UsedEntries() const {
  std::vector<const TXRefEntry*> entries;
  entries.reserve(Table.size());
  for (const TXRefEntry& entry : Table)
    if (IsUsedEntry(entry.O, entry, TableLength)) entries.push_back(&entry);
  return entries;
}

}  // namespace zenta
