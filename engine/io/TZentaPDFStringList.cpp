/*
 * Keeps an ordered list of byte strings, each paired with an untyped object pointer, compared
 * case-sensitively or not as FCaseSensitive says. Every insert goes through InsertObject, which
 * first lets GrowIfFull raise FCapacity in steps, and SetCapacity keeps the vector's storage in
 * line with it. When FSorted is set, AddObject places each string where Find's binary search puts
 * it, and IndexOf searches the same way; otherwise lookups scan in order. Setters given a bad
 * index do nothing, while Get raises EListError.
 */
#include "engine/io/TZentaPDFStringList.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "engine/base/AnsiStringCompare.h"
#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"
#include "engine/io/TZentaPDFWideFileStream.h"
#include "engine/io/WideFileRoutines.h"

namespace zenta {

int TZentaPDFStringList::CompareStrings(std::string_view S1, std::string_view S2) const {
  return FCaseSensitive ? CompareStrA(S1, S2) : CompareTextA(S1, S2);
}

void TZentaPDFStringList::GrowIfFull() {
  if (Count() < FCapacity) return;
  // Grows by a quarter above 64, by 16 above 8, else by 4: capacity 0 becomes 4, 10 becomes 26,
  // 100 becomes 125, capped at INT_MAX.
  int64_t delta = FCapacity > 64 ? FCapacity / 4 : FCapacity > 8 ? 16 : 4;
  SetCapacity(static_cast<int>(std::min<int64_t>(INT_MAX, FCapacity + delta)));
}

void TZentaPDFStringList::SetCapacity(int NewCapacity) {
  if (NewCapacity < Count()) return;
  // Shrinking cannot be done by reserve, so the items move into a vector reserved at exactly
  // NewCapacity; a NewCapacity below Count is ignored.
  if (static_cast<size_t>(NewCapacity) < FList.capacity()) {
    std::vector<TZentaPDFStringItem> resized;
    resized.reserve(static_cast<size_t>(NewCapacity));
    std::move(FList.begin(), FList.end(), std::back_inserter(resized));
    FList.swap(resized);
  } else {
    FList.reserve(static_cast<size_t>(NewCapacity));
  }
  FCapacity = NewCapacity;
}

int TZentaPDFStringList::AddObject(std::string_view S, void* AObject) {
  int index = Count();
  // On a sorted list Find turns index into the insertion point; under dupIgnore an equal string
  // already there is not added, and its index is returned.
  if (FSorted && Find(S, index) && FDuplicates == TDuplicates::dupIgnore) return index;
  InsertObject(index, S, AObject);
  return index;
}

void TZentaPDFStringList::AddStrings(const TZentaPDFStringList& Strings) {
  // A copy first, so that adding a list to itself takes each item once.
  const std::vector<TZentaPDFStringItem> items = Strings.FList;
  for (const auto& item : items) AddObject(item.FString, item.FObject);
}

void TZentaPDFStringList::InsertObject(int Index, std::string_view S, void* AObject) {
  // An out-of-range index inserts nothing. Nothing here checks that a sorted list stays sorted.
  if (Index < 0 || Index > Count()) return;
  GrowIfFull();
  FList.insert(FList.begin() + Index, TZentaPDFStringItem{std::string(S), AObject});
}

void TZentaPDFStringList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  FList.erase(FList.begin() + Index);
}

void TZentaPDFStringList::Clear() {
  // Swapping with an empty vector frees the storage, which clear alone would keep, so FCapacity
  // goes back to 0.
  std::vector<TZentaPDFStringItem>().swap(FList);
  FCapacity = 0;
}

const std::string& TZentaPDFStringList::Get(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + IntToStrA(Index) + ")");
  return FList[static_cast<size_t>(Index)].FString;
}

void TZentaPDFStringList::Put(int Index, std::string_view S) {
  if (Index < 0 || Index >= Count()) return;
  FList[static_cast<size_t>(Index)].FString.assign(S);
}

void* TZentaPDFStringList::GetObject(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FList[static_cast<size_t>(Index)].FObject;
}

void TZentaPDFStringList::PutObject(int Index, void* AObject) {
  if (Index < 0 || Index >= Count()) return;
  FList[static_cast<size_t>(Index)].FObject = AObject;
}

void TZentaPDFStringList::ExchangeItems(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= Count() || Index2 < 0 || Index2 >= Count()) return;
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
}

bool TZentaPDFStringList::Find(std::string_view S, int& Index) const {
  bool found = false;
  int low = 0;
  // Binary search over a list sorted by CompareStrings. A miss leaves low at the insertion point:
  // for "a","c","e" and "d", middle 1 gives low 2, middle 2 gives high 1, and Index is 2.
  int high = Count() - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int c = CompareStrings(FList[static_cast<size_t>(middle)].FString, S);
    if (c < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (c == 0) {
        found = true;
        // Without dupAccept the loop stops at this match. With dupAccept it keeps searching left,
        // so Index ends on the first of a run of equal strings.
        if (FDuplicates != TDuplicates::dupAccept) low = middle;
      }
    }
  }
  Index = low;
  return found;
}

int TZentaPDFStringList::IndexOf(std::string_view S) const {
  if (FSorted) {
    int index = -1;
    return Find(S, index) ? index : -1;
  }
  // Equal strings share their first byte: skipping the others spares most comparisons.
  const bool byFirstByte = FCaseSensitive && !S.empty();
  for (int i = 0; i < Count(); ++i) {
    const std::string& item = FList[static_cast<size_t>(i)].FString;
    // An empty item is never skipped here, since it has no first byte to test; it still goes to
    // CompareStrings.
    if (byFirstByte && !item.empty() && item[0] != S[0]) continue;
    if (CompareStrings(item, S) == 0) return i;
  }
  return -1;
}

int TZentaPDFStringList::IndexOfName(std::string_view Name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& item = FList[static_cast<size_t>(i)].FString;
    // Only items holding '=' count, and the name is everything before the first '='.
    const size_t equals = item.find('=');
    if (equals == std::string::npos) continue;
    if (CompareStrings(std::string_view(item).substr(0, equals), Name) == 0) return i;
  }
  return -1;
}

int TZentaPDFStringList::IndexOfObject(const void* AObject) const {
  for (int i = 0; i < Count(); ++i) {
    if (FList[static_cast<size_t>(i)].FObject == AObject) return i;
  }
  return -1;
}

std::string TZentaPDFStringList::GetValue(std::string_view Name) const {
  const int index = IndexOfName(Name);
  // A missing name and an empty value both give an empty string.
  if (index < 0) return std::string();
  const std::string& item = FList[static_cast<size_t>(index)].FString;
  return item.substr(std::min(item.size(), item.find('=') + 1));
}

void TZentaPDFStringList::Sort() {
  // std::sort is not stable, so equal strings may end up in any order.
  std::sort(FList.begin(), FList.end(), [this](const TZentaPDFStringItem& a, const TZentaPDFStringItem& b) {
    return CompareStrings(a.FString, b.FString) < 0;
  });
}

void TZentaPDFStringList::SetSorted(bool Value) {
  // Sorting happens only when the flag turns on; clearing it keeps the present order.
  if (Value && !FSorted) Sort();
  FSorted = Value;
}

std::string TZentaPDFStringList::Text() const {
  std::string text;
  for (const auto& item : FList) {
    text += item.FString;
    // Every line, the last included, ends in CR LF.
    text += "\r\n";
  }
  return text;
}

void TZentaPDFStringList::SetText(std::string_view Value) {
  Clear();
  if (Value.empty()) {
    Add("");
    return;
  }
  size_t start = 0;
  size_t i = 0;
  while (i < Value.size()) {
    const char c = Value[i];
    if (c != '\r' && c != '\n' && c != '\0') {
      ++i;
      continue;
    }
    Add(Value.substr(start, i - start));
    // A CR followed by LF ends one line, not two: "a\r\nb\n" gives "a" and "b", while "a\n\nb"
    // gives "a", "", "b". A final break adds no empty line, but an empty Value gives one empty
    // line.
    i += (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ? 2u : 1u;
    start = i;
  }
  if (start < Value.size()) Add(Value.substr(start));
}

void TZentaPDFStringList::SaveToStream(TStream& Stream) const {
  for (const auto& item : FList) {
    Stream.WriteString(item.FString);
    Stream.WriteString("\r\n");
  }
}

void TZentaPDFStringList::SaveToFile(const WideString& FileName) const {
  // The stream is released when the method returns, closing the file once every line is written.
  std::unique_ptr<TZentaPDFWideFileStream> stream = OpenWideFileStream(FileName, 0xFF00);
  SaveToStream(*stream);
}

}  // namespace zenta
