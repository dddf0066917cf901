#pragma once
// The engine's list of 8-bit strings, each with an attached object. The list owns the strings,
// never the objects: an object pointer is only carried along (it may also be a small integer
// stored as a pointer). Comparisons ignore ASCII case unless the list is case-sensitive
// (TZentaPDFCaseSensitiveStringList).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/WideText.h"

namespace zenta {

class TStream;

enum class TDuplicates { dupIgnore, dupAccept, dupError };

struct TZentaPDFStringItem {
  std::string FString;
  void* FObject = nullptr;
};

class TZentaPDFStringList {
 public:
  TZentaPDFStringList() : TZentaPDFStringList(false) {}
  virtual ~TZentaPDFStringList() = default;
  TZentaPDFStringList(const TZentaPDFStringList&) = default;
  TZentaPDFStringList& operator=(const TZentaPDFStringList&) = default;

  // Returns the index of the new item; on a sorted list with dupIgnore, the index of the item
  // already there. A sorted list with dupAccept or dupError inserts the duplicate.
  int Add(std::string_view S) { return AddObject(S, nullptr); }
  int AddObject(std::string_view S, void* AObject);
  void AddStrings(const TZentaPDFStringList& Strings);

  // Ignored unless 0 <= Index <= Count; the position is taken as given even on a sorted list.
  void Insert(int Index, std::string_view S) { InsertObject(Index, S, nullptr); }
  void InsertObject(int Index, std::string_view S, void* AObject);
  void Delete(int Index);  // ignored out of range
  void Clear();            // releases the strings and the item storage; objects are untouched

  // Get raises EListError out of range; the other accessors ignore it (GetObject gives nullptr).
  const std::string& Get(int Index) const;
  void Put(int Index, std::string_view S);
  void* GetObject(int Index) const;
  void PutObject(int Index, void* AObject);
  void ExchangeItems(int Index1, int Index2);  // ignored when either index is out of range

  int IndexOf(std::string_view S) const;  // -1 when absent
  // Binary search on a sorted list: true when found; Index is then the found item (the first
  // equal one with dupAccept), otherwise the position where S would be inserted.
  bool Find(std::string_view S, int& Index) const;
  // The first item "Name=..." whose name compares equal; items without "=" are skipped.
  int IndexOfName(std::string_view Name) const;
  int IndexOfObject(const void* AObject) const;
  // The text after "Name=" of the item IndexOfName finds; empty when there is none.
  std::string GetValue(std::string_view Name) const;

  // Sorts whatever the value of Sorted; the order of items that compare equal is not kept.
  void Sort();

  int Count() const { return static_cast<int>(FList.size()); }
  int Capacity() const { return FCapacity; }
  void SetCapacity(int NewCapacity);  // never below Count
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);  // sorts the list when it becomes sorted
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }

  // Every string followed by CR LF.
  std::string Text() const;
  // Replaces the items with the lines of Value: lines end at CR, LF, CR LF or NUL; an empty
  // Value gives one empty item; a break at the very end adds no empty item.
  void SetText(std::string_view Value);

  // Each string followed by CR LF; a short write raises EWriteError.
  void SaveToStream(TStream& Stream) const;
  // Creates the file anew (raises EFCreateError when it cannot be created).
  void SaveToFile(const WideString& FileName) const;

 protected:
  explicit TZentaPDFStringList(bool CaseSensitive) : FCaseSensitive(CaseSensitive) {}

 private:
  int CompareStrings(std::string_view S1, std::string_view S2) const;
  void GrowIfFull();

  std::vector<TZentaPDFStringItem> FList;
  int FCapacity = 0;
  bool FSorted = false;
  bool FCaseSensitive = false;
  TDuplicates FDuplicates = TDuplicates::dupIgnore;
};

}  // namespace zenta
