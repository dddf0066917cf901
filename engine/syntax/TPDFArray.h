#pragma once
// A PDF array. Items belong to the arena; operations that drop an item offer it to the arena's
// RemoveObject while the array still holds it, so the item itself stays in the arena.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFArray : public TPDFObject {
 public:
  static constexpr char Kind = 'A';
  TPDFArray(TPDFCreateKey, TPDFStructure* AOwner) : TPDFObject(AOwner, Kind) {}

  int Count() const { return static_cast<int>(FItems.size()); }
  // Free slots kept for growth.
  int Reserved() const { return static_cast<int>(FItems.capacity() - FItems.size()); }
  const std::vector<TPDFObject*>& Items() const { return FItems; }
  // nil out of range.
  TPDFObject* GetItem(int Index) const;

  // Operations that store an object ignore one that is not a live object of this array's arena.
  void Add(TPDFObject* Value);
  // 0 <= Index <= Count, else ignored.
  void Insert(int Index, TPDFObject* Value);
  // Both ignored out of range. Replace offers the old item to RemoveObject first.
  void Replace(int Index, TPDFObject* Obj);
  void ReplaceNoKill(int Index, TPDFObject* Obj);
  void Delete(int Index);
  // Deletes the first item that is Obj, or with ByOutput the first whose text equals Obj's.
  void DeleteObj(const TPDFObject* Obj, bool ByOutput);
  // Both indexes must be valid; the items between shift by one.
  void Move(int Index, int NewPos);
  void Clear();
  // Makes sure at least Count free slots exist.
  void ReserveItems(int Count);

  bool HasMatchingChild(std::string_view Test) const;
  int ItemIndexMatch(const TPDFObject* AObject) const;
  // True when every item is a number (and for an empty array).
  bool AllItemsNumeric() const;

  bool HasChild(const TPDFObject* AObject) const override;

 protected:
  void WriteTo(std::string& Out, int Depth) const override;
  void PurgeAt(int Depth) override;
  void ShiftAt(int32_t Offset, int Depth) override;
  void ReleaseParts() override;

 private:
  friend class TPDFObjectParser;
  // The items of an empty array, all at once: the parser's, which it may hold.
  void TakeParsedItems(std::span<TPDFObject* const> Items);

  std::vector<TPDFObject*> FItems;
};

}  // namespace zenta
