/*
 * Array methods over raw item pointers: every store goes through CanHold and Hold, and every drop
 * goes through Release. An operation that discards an item first offers it to the owner's
 * RemoveObject while the array still holds it. Bad indexes are ignored. Writing, purging and
 * shifting each open a TWalkGuard at the given depth.
 */
#include "engine/syntax/TPDFArray.h"

#include <algorithm>

#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

TPDFObject* TPDFArray::GetItem(int Index) const {
  return Index >= 0 && Index < Count() ? FItems[static_cast<size_t>(Index)] : nullptr;
}

void TPDFArray::Add(TPDFObject* Value) {
  if (!CanHold(Value)) return;
  FItems.push_back(Value);
  Hold(Value);
}

// No CanHold check is made, and items already held are not released.
void TPDFArray::TakeParsedItems(std::span<TPDFObject* const> Items) {
  FItems.assign(Items.begin(), Items.end());
  for (TPDFObject* item : FItems) Hold(item);
}

void TPDFArray::Insert(int Index, TPDFObject* Value) {
  // Index == Count appends.
  if (Index < 0 || Index > Count() || !CanHold(Value)) return;
  FItems.insert(FItems.begin() + Index, Value);
  Hold(Value);
}

void TPDFArray::Replace(int Index, TPDFObject* Obj) {
  if (Index < 0 || Index >= Count() || !CanHold(Obj)) return;
  TPDFObject*& slot = FItems[static_cast<size_t>(Index)];
  // Replace offers the old item to RemoveObject before releasing it; ReplaceNoKill only releases
  // it.
  if (slot != nullptr) Owner()->RemoveObject(slot);
  Release(slot);
  slot = Obj;
  Hold(Obj);
}

void TPDFArray::ReplaceNoKill(int Index, TPDFObject* Obj) {
  if (Index < 0 || Index >= Count() || !CanHold(Obj)) return;
  TPDFObject*& slot = FItems[static_cast<size_t>(Index)];
  Release(slot);
  slot = Obj;
  Hold(Obj);
}

void TPDFArray::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  TPDFObject* item = FItems[static_cast<size_t>(Index)];
  if (item != nullptr) Owner()->RemoveObject(item);
  Release(item);
  FItems.erase(FItems.begin() + Index);
}

void TPDFArray::DeleteObj(const TPDFObject* Obj, bool ByOutput) {
  if (Obj == nullptr) return;
  // A miss falls outside 0..Count-1 (ItemIndexMatch gives -1, find gives Count), so Delete ignores
  // it.
  const int index = ByOutput
                        ? ItemIndexMatch(Obj)
                        : static_cast<int>(std::find(FItems.begin(), FItems.end(), Obj) - FItems.begin());
  Delete(index);
}

void TPDFArray::Move(int Index, int NewPos) {
  if (Index < 0 || Index >= Count() || NewPos < 0 || NewPos >= Count() || Index == NewPos) return;
  auto from = FItems.begin() + Index;
  auto to = FItems.begin() + NewPos;
  // rotate keeps the order of the rest. In [a b c d e], moving 1 to 3 gives [a c d b e], and
  // moving 3 to 1 gives [a d b c e].
  if (Index < NewPos)
    std::rotate(from, from + 1, to + 1);
  else
    std::rotate(to, from, from + 1);
}

void TPDFArray::Clear() {
  // All items are offered before any is released, so each is still held when offered.
  for (TPDFObject* item : FItems)
    if (item != nullptr) Owner()->RemoveObject(item);
  for (TPDFObject* item : FItems) Release(item);
  FItems.clear();
  // Dropping the capacity makes Reserved 0.
  FItems.shrink_to_fit();
}

void TPDFArray::ReserveItems(int Count) {
  // With 3 items, capacity 4 and Count 5: Reserved is 1 < 5, so it reserves 8, leaving 5 free.
  if (Count > Reserved()) FItems.reserve(FItems.size() + static_cast<size_t>(Count));
}

bool TPDFArray::HasMatchingChild(std::string_view Test) const {
  std::string text;
  for (const TPDFObject* item : FItems) {
    text.clear();
    // A null item writes nothing, so an empty Test matches it.
    if (item != nullptr) item->OutputTo(text);
    if (text == Test) return true;
  }
  return false;
}

int TPDFArray::ItemIndexMatch(const TPDFObject* AObject) const {
  if (AObject == nullptr) return -1;
  const std::string wanted = AObject->Output();
  std::string text;
  for (size_t i = 0; i < FItems.size(); ++i) {
    text.clear();
    if (FItems[i] != nullptr) FItems[i]->OutputTo(text);
    if (text == wanted) return static_cast<int>(i);
  }
  return -1;
}

bool TPDFArray::AllItemsNumeric() const {
  return std::all_of(FItems.begin(), FItems.end(),
                     [](const TPDFObject* item) { return PDFCast<TPDFNumeric>(item) != nullptr; });
}

bool TPDFArray::HasChild(const TPDFObject* AObject) const {
  return AObject != nullptr && std::find(FItems.begin(), FItems.end(), AObject) != FItems.end();
}

void TPDFArray::WriteTo(std::string& Out, int Depth) const {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) {
    Out += "null";
    return;
  }
  // Lines are broken after the item that takes the array's current line past 80 characters.
  size_t lineStart = Out.size();
  Out += "[ ";
  for (const TPDFObject* item : FItems) {
    WritePart(Out, item, Depth);
    // An item whose text ends in a line feed, such as a dictionary, gets no blank after it. An
    // empty array writes "[ ]".
    if (Out.back() != '\n') Out += ' ';
    if (Out.size() - lineStart > 80) {
      Out += '\n';
      lineStart = Out.size();
    }
  }
  Out += ']';
}

void TPDFArray::PurgeAt(int Depth) {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) return;
  // Items are offered to RemoveObject directly rather than purged in turn; then the array itself
  // is offered.
  for (TPDFObject* item : FItems)
    if (item != nullptr) Owner()->RemoveObject(item);
  Owner()->RemoveObject(this);
}

void TPDFArray::ShiftAt(int32_t Offset, int Depth) {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) return;
  for (TPDFObject* item : FItems) ShiftPart(item, Offset, Depth);
}

void TPDFArray::ReleaseParts() {
  for (TPDFObject* item : FItems) Release(item);
}

}  // namespace zenta
