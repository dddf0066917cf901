// Loading a document: the header, the cross-reference data (or the repair scan in its place), the
// object table, the password step and the linearization flag.
#include <algorithm>
#include <limits>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/base/ShellSort.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/io/TStringViewStream.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/xref/TPDFObjectStream.h"
#include "engine/xref/TPDFRepairScan.h"
#include "engine/xref/TPDFXRefReader.h"

namespace zenta {
namespace {

constexpr uint16_t kOpenForReading = 0x20;  // read access, others may read
constexpr size_t kHeaderWindow = 1024;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The version after "%PDF-": the run of digits and dots at the start of the next 10 bytes. False
// when that run holds more than one dot.
bool ReadVersion(std::string_view After, std::string& Version) {
  After = After.substr(0, 10);
  size_t run = 0;
  while (run < After.size() && (IsDigit(After[run]) || After[run] == '.')) ++run;
  const std::string_view version = After.substr(0, run);
  if (std::count(version.begin(), version.end(), '.') > 1) return false;
  Version.assign(version);
  return true;
}

// A trailer (or a cross-reference stream's dictionary) made to serve as a plain trailer.
void StripSectionKeys(TPDFDictionary& Trailer) {
  for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter"})
    Trailer.DeleteEntryByKeyName(key);
}

}  // namespace

TVRXLoadResult TPDFDocument::LoadFromFile(const WideString& FileName, const WideString& Password) {
  FPDFAModePossible = false;
  const auto stream = OpenWideFileStream(FileName, kOpenForReading);
  return LoadFromStream(*stream, Password);
}

TVRXLoadResult TPDFDocument::LoadFromStream(TStream& InStream, const WideString& Password) {
  std::string source;
  try {
    SourceFileSize = InStream.GetSize();
    source = InStream.ReadRemaining();
  } catch (const Exception&) {
    ClearDocument();
    return TVRXLoadResult::lrError;
  } catch (...) {
    ClearDocument();
    throw;
  }
  return LoadSource(std::move(source), Password);
}

TVRXLoadResult TPDFDocument::LoadFromString(std::string Source, const WideString& Password) {
  SourceFileSize = static_cast<int64_t>(Source.size());
  return LoadSource(std::move(Source), Password);
}

TVRXLoadResult TPDFDocument::LoadSource(std::string Source, const WideString& Password) {
  FPDFAModePossible = false;
  TVRXLoadResult result = TVRXLoadResult::lrError;
  try {
    ResetLoadState();
    FSource = std::move(Source);
    result = ParseDocument(Password, false);
    // Junk before the header: offsets count from "%PDF-", so parse again from there.
    const size_t header = FSource.find("%PDF-");
    if (result == TVRXLoadResult::lrError && header != std::string::npos && header > 0) {
      ResetLoadState();
      FSource.erase(0, header);
      result = ParseDocument(Password, false);
    }
    // Cross-reference data that reads well but leads nowhere (no page tree) is damaged too.
    if (result == TVRXLoadResult::lrError && !FRepaired) {
      ResetLoadState();
      result = ParseDocument(Password, true);
    }
  } catch (const Exception&) {
    result = TVRXLoadResult::lrError;
  } catch (...) {
    ClearDocument();
    throw;
  }
  if (result != TVRXLoadResult::lrOkay) ClearDocument();
  return result;
}

TVRXLoadResult TPDFDocument::ParseDocument(const WideString& Password, bool Repair) {
  if (!CheckHeader() || !ReadCrossReferences(Repair) || FTrailer == nullptr) return TVRXLoadResult::lrError;
  TVRXLoadResult result = TVRXLoadResult::lrOkay;
  if (IsEncrypted()) result = PasswordStep(Password);
  FNoPagesDict = false;
  if (result == TVRXLoadResult::lrWrongPassword || FindPagesDict() == nullptr) {
    FNoPagesDict = true;
    return result == TVRXLoadResult::lrWrongPassword ? result : TVRXLoadResult::lrError;
  }
  CheckLinearization();
  return TVRXLoadResult::lrOkay;
}

TVRXLoadResult TPDFDocument::PasswordStep(const WideString& Password) {
  const auto tryPassword = [this](const WideString& Candidate) {
    FIsUserPassword = false;
    FIsOwnerPassword = false;
    if (OnTryPassword) OnTryPassword(Candidate, FIsUserPassword, FIsOwnerPassword);
    if (FIsUserPassword || FIsOwnerPassword) FPassword = Candidate;
  };
  tryPassword(WideString());
  FUserPasswordBlank = FIsUserPassword;
  // The given password decides; the empty one only tells whether it would have opened the file.
  tryPassword(Password);
  return FIsUserPassword || FIsOwnerPassword ? TVRXLoadResult::lrOkay : TVRXLoadResult::lrWrongPassword;
}

bool TPDFDocument::CheckHeader() {
  const std::string_view head = std::string_view(FSource).substr(0, kHeaderWindow);
  const size_t pdf = head.find("%PDF-");
  if (pdf != std::string_view::npos) return ReadVersion(std::string_view(FSource).substr(pdf + 5), FVersion);
  const size_t postScript = head.find("%!PS-Adobe-");
  if (postScript == std::string_view::npos) return false;
  const std::string_view after = std::string_view(FSource).substr(postScript + 11);
  const size_t marker = after.substr(0, 20).find("PDF-");
  if (marker == std::string_view::npos) return false;
  return ReadVersion(after.substr(marker + 4), FVersion);
}

bool TPDFDocument::ReadCrossReferences(bool Repair) {
  TStringViewStream stream(FSource);
  TPDFXRefReader reader(stream);
  reader.OnXRefItem = [this](int32_t O, int64_t N, int32_t G, char T) { XRefItem(O, N, G, T); };
  reader.OnXRefTrailer = [this](const std::string& Trailer) { XRefTrailer(Trailer); };
  reader.OnXRefRead = [this](int64_t Pos) { XRefRead(Pos); };
  FTrailer = nullptr;
  XRefTable.clear();
  XRefTable.reserve(1000);

  // Even when the table is to be rebuilt, the newest trailer is read, if it can be.
  bool ok = reader.ReadXRef(reader.FindXRefPos()) && !Repair;
  RenumberShiftedTable();
  BuildObjectList();
  if (!ok) {
    RepairFromScan();
    ok = true;
  }
  return ok;
}

void TPDFDocument::RenumberShiftedTable() {
  // Some writers number a table one too high: its first entry says 2 but points at "1 0 obj".
  if (XRefTable.empty() || XRefTable.front().ObjNum != 2 || FTrailer == nullptr) return;
  const auto* size = PDFCast<TPDFNumeric>(FTrailer->FindValueByKeyName("Size", false));
  if (size == nullptr || size->AsDouble() != static_cast<double>(XRefTable.size()) + 1) return;
  const int64_t at = XRefTable.front().ObjPos;
  if (at < 0 || at >= static_cast<int64_t>(FSource.size()) ||
      FSource.compare(static_cast<size_t>(at), 7, "1 0 obj") != 0)
    return;
  for (TPDFXRefEntry& entry : XRefTable) --entry.ObjNum;
}

void TPDFDocument::RepairFromScan() {
  TStringViewStream stream(FSource);
  // The starts of the sections read on the way still end the objects before them.
  TPDFRepairScan scan(stream, XRefPosList);
  XRefTable.clear();
  XRefTable.reserve(scan.Headers().size() + scan.Compact().size());
  for (const TPDFRepairEntry& header : scan.Headers()) {
    TPDFXRefEntry entry;
    entry.ObjNum = header.ObjNum;
    entry.GenNum = header.GenNum;
    entry.ObjPos = header.Position;
    entry.InUse = true;
    XRefTable.push_back(entry);
  }
  for (const TPDFRepairEntry& compact : scan.Compact()) {
    TPDFXRefEntry entry;
    entry.ObjNum = compact.ObjNum;
    entry.InUse = true;
    entry.Compact = true;
    entry.ObjStrNum = compact.ObjStrNum;
    entry.ObjStrIndex = compact.ObjStrIndex;
    XRefTable.push_back(entry);
  }
  // The scan's trailer, else the one the cross-reference data gave before it failed, else one made
  // from the objects.
  std::string trailerText = scan.Trailer();
  if (trailerText.empty() && FTrailer == nullptr) trailerText = scan.TrailerFromCrossReferenceStream();
  if (trailerText.empty() && FTrailer == nullptr) trailerText = scan.TrailerNamingCatalog();
  if (!trailerText.empty()) {
    if (auto* trailer = PDFCast<TPDFDictionary>(FStructure.Decode(trailerText))) {
      StripSectionKeys(*trailer);
      FTrailer = trailer;
    }
  }
  FRepaired = true;
  BuildObjectList();
}

void TPDFDocument::XRefItem(int32_t O, int64_t N, int32_t G, char T) {
  FMaxObjNum = std::max(FMaxObjNum, O);
  if (T != 'n' && T != 'c') return;  // free entries do not claim the number
  if (XRefTable.size() >= TPDFXRefReader::EntryBudget(static_cast<int64_t>(FSource.size()))) return;
  // Sections come newest first: the first entry met for a number wins.
  if (!XRefObjLoaded.AddUnique(O)) return;
  TPDFXRefEntry entry;
  entry.ObjNum = O;
  entry.InUse = true;
  if (T == 'n') {
    entry.GenNum = G;
    entry.ObjPos = N;
  } else {
    entry.Compact = true;
    entry.ObjStrNum = N >= 0 && N <= std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(N) : 0;
    entry.ObjStrIndex = G;
  }
  XRefTable.push_back(entry);
}

void TPDFDocument::XRefTrailer(const std::string& Trailer) {
  if (FTrailer != nullptr) return;  // the newest trailer is the one
  if (auto* trailer = PDFCast<TPDFDictionary>(FStructure.Decode(Trailer))) {
    StripSectionKeys(*trailer);
    FTrailer = trailer;
  }
}

void TPDFDocument::XRefRead(int64_t Pos) {
  if (Pos >= 0) {
    XRefPosList.push_back(Pos);
    return;
  }
  for (int64_t& start : XRefPosList)
    if (start == -Pos) start = 0;
}

void TPDFDocument::BuildObjectList() {
  // Every section start and every object offset, in file order: an object's text ends where the
  // next larger offset begins.
  struct TItem {
    int64_t Offset;
    int32_t ObjNum;
    int32_t Entry;  // index into XRefTable; -1 for a section start
  };
  std::vector<TItem> items;
  items.reserve(XRefPosList.size() + XRefTable.size());
  for (int64_t start : XRefPosList) items.push_back({start, std::numeric_limits<int32_t>::min(), -1});
  for (size_t i = 0; i < XRefTable.size(); ++i)
    if (XRefTable[i].InUse)
      items.push_back({XRefTable[i].ObjPos, XRefTable[i].ObjNum, static_cast<int32_t>(i)});
  std::sort(items.begin(), items.end(), [](const TItem& A, const TItem& B) {
    if (A.Offset != B.Offset) return A.Offset < B.Offset;
    if (A.ObjNum != B.ObjNum) return A.ObjNum < B.ObjNum;
    return A.Entry < B.Entry;
  });

  // After a repair one number may occur several times: the last copy in the file wins, which is
  // the last entry of the scan.
  std::vector<bool> superseded(XRefTable.size(), false);
  {
    std::vector<std::pair<int32_t, int32_t>> numbers;  // number, entry
    numbers.reserve(XRefTable.size());
    for (const TItem& item : items)
      if (item.Entry >= 0) numbers.emplace_back(item.ObjNum, item.Entry);
    std::sort(numbers.begin(), numbers.end());
    for (size_t i = 0; i + 1 < numbers.size(); ++i)
      if (numbers[i].first == numbers[i + 1].first) superseded[static_cast<size_t>(numbers[i].second)] = true;
  }

  std::vector<int64_t> ends(items.size());
  int64_t nextLarger = static_cast<int64_t>(FSource.size());
  for (size_t i = items.size(); i-- > 0;) {
    if (i + 1 < items.size() && items[i + 1].Offset > items[i].Offset) nextLarger = items[i + 1].Offset;
    ends[i] = nextLarger;
  }

  FObjectStreams.clear();
  FIndObjList.clear();
  FIndObjList.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].Entry < 0) continue;
    const TPDFXRefEntry& entry = XRefTable[static_cast<size_t>(items[i].Entry)];
    if (superseded[static_cast<size_t>(items[i].Entry)] || entry.GenNum < 0 || entry.ObjNum <= 0) continue;
    FMaxObjNum = std::max(FMaxObjNum, entry.ObjNum);  // a repaired table has no other source for it
    auto indirect = std::make_unique<TPDFIndObj>(*this);
    indirect->FObjNum = entry.ObjNum;
    indirect->FGenNum = entry.Compact ? 0 : entry.GenNum;
    indirect->FCompact = entry.Compact;
    if (entry.Compact) {
      indirect->FObjStrNum = entry.ObjStrNum;
      indirect->FObjStrIndex = entry.ObjStrIndex;
    } else {
      indirect->FPosition = entry.ObjPos;
      // A negative offset (a stream entry's 8-byte field) has no text, and ends[i] - ObjPos could overflow.
      indirect->FLength = entry.ObjPos < 0 ? 0 : std::max<int64_t>(0, ends[i] - entry.ObjPos);
    }
    FIndObjList.push_back(std::move(indirect));
  }
  SortObjectIndex();
}

void TPDFDocument::SortObjectIndex() {
  const size_t count = FIndObjList.size();
  FIndObjIndex.resize(count);
  FIndObjKey.resize(count);
  for (size_t i = 0; i < count; ++i) {
    FIndObjIndex[i] = FIndObjList[i]->FObjNum;
    FIndObjKey[i] = static_cast<int32_t>(i);
  }
  // Equal numbers (objects added later under a number already present) put the later one first,
  // so FindObj finds it.
  ShellSortIndexed(
      count,
      [this](size_t A, size_t B) {
        return FIndObjIndex[A] < FIndObjIndex[B] ||
               (FIndObjIndex[A] == FIndObjIndex[B] && FIndObjKey[A] > FIndObjKey[B]);
      },
      [this](size_t A, size_t B) {
        std::swap(FIndObjIndex[A], FIndObjIndex[B]);
        std::swap(FIndObjKey[A], FIndObjKey[B]);
      });
}

TPDFDictionary* TPDFDocument::FindPagesDict() const {
  if (FTrailer == nullptr) return nullptr;
  const auto* root = PDFCast<TPDFDictionary>(FTrailer->FindValueByKeyName("Root", true));
  return root != nullptr ? PDFCast<TPDFDictionary>(root->FindValueByKeyName("Pages", true)) : nullptr;
}

void TPDFDocument::CheckLinearization() {
  const std::string_view head = std::string_view(FSource).substr(0, kHeaderWindow);
  if (head.find("/Linearized") == std::string_view::npos) {
    FLinearized = false;
    return;
  }
  // The numbers before the first " obj": the generation, and before it the object number.
  size_t at = head.find(" obj");
  if (at == std::string_view::npos) return;
  const auto previousNumber = [&]() {
    while (at > 0 && !IsDigit(head[at - 1])) --at;
    const size_t end = at;
    while (at > 0 && IsDigit(head[at - 1])) --at;
    return StrToIntDefA(head.substr(at, end - at), -1);
  };
  previousNumber();  // the generation
  const int32_t objNum = previousNumber();
  TPDFIndObj* indirect = objNum > 0 ? FindObj(objNum, 0) : nullptr;
  if (indirect == nullptr) return;
  auto* dictionary = PDFCast<TPDFDictionary>(indirect->Obj());
  if (dictionary == nullptr || dictionary->FindIndexByKeyName("Linearized") < 0) return;
  FLinearized = true;
  // No file written from this document may claim to be linearized.
  dictionary->Clear();
}

}  // namespace zenta
