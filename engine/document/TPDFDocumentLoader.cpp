// Loading a document: the header, the cross-reference data (or the repair scan in its place), the
// object table, the password step; and whether the file loaded was linearized.
#include <algorithm>
#include <limits>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/base/ShellSort.h"
#include "engine/document/HeaderVersion.h"
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"
#include "engine/syntax/PDFReferenceWalk.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/xref/TPDFFileIndex.h"
#include "engine/xref/TPDFIndexedFile.h"
#include "engine/xref/TPDFObjectStream.h"

namespace zenta {
namespace {

constexpr uint16_t kOpenForReading = 0x20;  // read access, others may read
constexpr size_t kHeaderWindow = 1024;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// A trailer (or a cross-reference stream's dictionary) made to serve as a plain trailer.
void StripSectionKeys(TPDFDictionary& Trailer) {
  for (const char* key : {"Prev", "Type", "W", "Index", "Length", "Filter"})
    Trailer.DeleteEntryByKeyName(key);
}

}  // namespace

TVRXLoadResult TPDFDocument::LoadFromFile(const WideString& FileName, const WideString& Password) {
  FPDFAModePossible = false;
  // A regular file is read on demand; anything else (a pipe, a device) is read whole.
  std::unique_ptr<TZentaPDFWideFileStream> file;
  try {
    file = std::make_unique<TZentaPDFWideFileStream>(FileName, TReadAside{});
  } catch (const EFCreateError&) {
    const auto stream = OpenWideFileStream(FileName, kOpenForReading);
    return LoadFromStream(*stream, Password);
  }
  try {
    ResetLoadState();
    SourceFileSize = file->GetSize();
    FSource.Read(std::move(file));
  } catch (const Exception&) {
    ClearDocument();
    return TVRXLoadResult::lrError;
  }
  return LoadSource(Password);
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
  return LoadFromString(std::move(source), Password);
}

TVRXLoadResult TPDFDocument::LoadFromString(std::string Source, const WideString& Password) {
  SourceFileSize = static_cast<int64_t>(Source.size());
  ResetLoadState();
  FSource.Hold(std::move(Source));
  return LoadSource(Password);
}

TVRXLoadResult TPDFDocument::LoadSource(const WideString& Password) {
  FPDFAModePossible = false;
  TVRXLoadResult result = TVRXLoadResult::lrError;
  try {
    result = ParseDocument(Password);
  } catch (const Exception&) {
    result = TVRXLoadResult::lrError;
  } catch (...) {
    ClearDocument();
    throw;
  }
  if (result != TVRXLoadResult::lrOkay) ClearDocument();
  return result;
}

TVRXLoadResult TPDFDocument::ParseDocument(const WideString& Password) {
  // The header, the cross-reference data, its repairs and the object extents, by the same rules
  // as the direct-access reader.
  FIndex = TPDFFileIndex::Build(FSource.Stream());
  if (FIndex->Outcome != TPDFFileIndex::TOutcome::ioReady || !TakeIndex(*FIndex))
    return TVRXLoadResult::lrError;
  FIndexedSource = std::make_unique<TPDFIndexedFile>(FSource.Stream(), *FIndex);
  FIndexedSource->OnResolve = [this](int32_t ObjectNumber) -> TPDFObject* {
    TPDFIndObj* indirect = FindObj(ObjectNumber, 0);
    return indirect == nullptr ? nullptr : indirect->Obj();
  };
  TVRXLoadResult result = TVRXLoadResult::lrOkay;
  ExtractEncryption();
  if (IsEncrypted()) result = PasswordStep(Password);
  FNoPagesDict = false;
  if (result == TVRXLoadResult::lrWrongPassword || FindPagesDict() == nullptr) {
    FNoPagesDict = true;
    return result == TVRXLoadResult::lrWrongPassword ? result : TVRXLoadResult::lrError;
  }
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

bool TPDFDocument::TakeIndex(const TPDFFileIndex& Index) {
  FVersion = HeaderVersionOrDefault(Index.Version);
  FRepaired = Index.Repaired;
  XRefPosList = Index.SectionStarts;
  FMaxObjNum = static_cast<int32_t>(std::max<int64_t>(0, Index.TableLength - 1));
  if (Index.Trailers.empty()) return false;
  TPDFDictionary* trailer = Index.DecodeTrailer(Index.Trailers.front(), FStructure);
  if (trailer == nullptr) return false;
  StripSectionKeys(*trailer);
  FTrailer = trailer;

  // One object per entry in use, in file order (the objects of object streams first), each text
  // running to the next larger offset the index knows.
  const std::vector<const TXRefEntry*> used = Index.UsedEntries();
  XRefTable.clear();
  XRefTable.reserve(used.size());
  for (const TXRefEntry* entry : used) {
    if (entry->T == 'n' && entry->G < 0) continue;  // a generation the file could not give
    XRefTable.push_back(*entry);
    XRefObjLoaded.AddUnique(entry->O);
  }
  const auto offsetOf = [](const TXRefEntry& Entry) { return Entry.T == 'n' ? Entry.N : int64_t{0}; };
  std::vector<const TXRefEntry*> inFileOrder;
  inFileOrder.reserve(XRefTable.size());
  for (const TXRefEntry& entry : XRefTable) inFileOrder.push_back(&entry);
  std::stable_sort(inFileOrder.begin(), inFileOrder.end(),
                   [&](const TXRefEntry* A, const TXRefEntry* B) { return offsetOf(*A) < offsetOf(*B); });

  FObjectStreams.clear();
  FIndObjList.clear();
  FIndObjList.reserve(inFileOrder.size());
  for (const TXRefEntry* entry : inFileOrder) {
    auto indirect = std::make_unique<TPDFIndObj>(*this);
    indirect->FObjNum = entry->O;
    indirect->FCompact = entry->T == 'c';
    if (indirect->FCompact) {
      indirect->FObjStrNum = entry->N >= 0 && entry->N <= std::numeric_limits<int32_t>::max()
                                 ? static_cast<int32_t>(entry->N)
                                 : 0;
      indirect->FObjStrIndex = entry->G;
    } else {
      indirect->FGenNum = entry->G;
      indirect->FPosition = entry->N;
      // An offset outside the file has no text.
      indirect->FLength =
          entry->N < 0 || entry->N >= Index.StreamSize ? 0 : Index.TextEnd(entry->N) - entry->N;
    }
    FIndObjList.push_back(std::move(indirect));
  }
  SortObjectIndex();
  return true;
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

TPDFDictionary* TPDFDocument::FindCatalog() const {
  return FTrailer != nullptr ? PDFCast<TPDFDictionary>(FTrailer->FindValueByKeyName("Root", true)) : nullptr;
}

TPDFDictionary* TPDFDocument::FindPagesDict() const {
  const TPDFDictionary* root = FindCatalog();
  return root != nullptr ? PDFCast<TPDFDictionary>(root->FindValueByKeyName("Pages", true)) : nullptr;
}

bool TPDFDocument::Linearized() {
  std::string storage;
  const std::string_view head = FSource.Text(0, kHeaderWindow, storage);
  if (head.find("/Linearized") == std::string_view::npos) return false;
  // The numbers before the first " obj": the generation, and before it the object number.
  size_t at = head.find(" obj");
  if (at == std::string_view::npos) return false;
  const auto previousNumber = [&]() {
    while (at > 0 && !IsDigit(head[at - 1])) --at;
    const size_t end = at;
    while (at > 0 && IsDigit(head[at - 1])) --at;
    return StrToIntDefA(head.substr(at, end - at), -1);
  };
  previousNumber();  // the generation
  const int32_t objNum = previousNumber();
  TPDFIndObj* indirect = objNum > 0 ? FindObj(objNum, 0) : nullptr;
  const auto* dictionary = indirect == nullptr ? nullptr : PDFCast<TPDFDictionary>(indirect->Obj());
  if (dictionary == nullptr || dictionary->FindIndexByKeyName("Linearized") < 0) return false;
  std::vector<int32_t> roots;
  CollectReferenceNumbers(FTrailer, roots);
  const std::vector<int32_t> reached = ReachableObjects(std::move(roots), {});
  return std::find(reached.begin(), reached.end(), objNum) == reached.end();
}

}  // namespace zenta
