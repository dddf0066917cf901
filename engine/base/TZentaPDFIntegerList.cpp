/*
 * Keeps a vector of 32-bit integers with bounds-checked access and editing. Every bad index goes
 * to RaiseIndexError, which throws EListError with the index in its message. Lookup is a linear
 * scan, and both sorts use std::sort in place.
 */
#include "engine/base/TZentaPDFIntegerList.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/base/EngineExceptions.h"
#include "engine/base/IntegerText.h"

namespace zenta {
namespace {

[[noreturn]] void RaiseIndexError(int Index) {
  throw EListError("List index out of bounds (" + IntToStrA(Index) + ")");
}

}  // namespace

int32_t TZentaPDFIntegerList::GetValue(int Index) const {
  // Valid indexes run from 0 to Count() - 1, so an empty list refuses every index, 0 included.
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  return FItems[static_cast<size_t>(Index)];
}

int TZentaPDFIntegerList::Add(int32_t Value) {
  FItems.push_back(Value);
  return Count() - 1;
}

void TZentaPDFIntegerList::Insert(int Index, int32_t Item) {
  // Index may equal Count(), which appends: on a list of 3 items, Insert(3, x) puts x last.
  if (Index < 0 || Index > Count()) RaiseIndexError(Index);
  FItems.insert(FItems.begin() + Index, Item);
}

void TZentaPDFIntegerList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) RaiseIndexError(Index);
  FItems.erase(FItems.begin() + Index);
}

// Returns the first match, so for [5, 7, 5] IndexOf(5) is 0.
int TZentaPDFIntegerList::IndexOf(int32_t Value) const {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

// Plain < and > comparisons: a difference of two object numbers can overflow.
void TZentaPDFIntegerList::SortList() { std::sort(FItems.begin(), FItems.end()); }

void TZentaPDFIntegerList::SortListReverse() {
  std::sort(FItems.begin(), FItems.end(), std::greater<int32_t>());
}

}  // namespace zenta
