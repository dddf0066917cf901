#pragma once
// The arena that owns every object of one document or working set. Objects are made only by its
// factories and its parser and live until the arena is cleared or destroyed: RemoveObject takes an
// object out of the live list (ObjectCount, GetObject, the order) but keeps it alive, so no pointer
// held anywhere dangles. Containers hold only live objects of their own arena.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/base/WideText.h"
#include "engine/syntax/TPDFObject.h"
#include "engine/syntax/TPDFString.h"

namespace zenta {

class TPDFArray;
class TPDFBoolean;
class TPDFDictionary;
class TPDFIndRef;
class TPDFName;
class TPDFNull;
class TPDFNumeric;
class TPDFStream;
class TZentaPDFStringList;

class TPDFStructure {
 public:
  // A bound of DecodeWithLength that reads every reference as one.
  static constexpr int32_t kAnyObjectNumber = INT32_MAX;
  // Resolves a reference: the handler sets Obj (left nil when the object is missing).
  using TIndObjLookupEvent =
      std::function<void(TPDFIndRef& Sender, int32_t ObjNum, int32_t GenNum, TPDFObject*& Obj)>;
  // Registers a new indirect object with the arena's owner, which returns its numbers.
  using TNewIndObjEvent =
      std::function<void(void* Sender, int32_t& ObjNum, int32_t& GenNum, TPDFObject* Obj)>;

  TPDFStructure() = default;
  ~TPDFStructure() = default;
  TPDFStructure(const TPDFStructure&) = delete;
  TPDFStructure& operator=(const TPDFStructure&) = delete;

  // Frees every object (live and removed) and restores the settings; the events are kept.
  void Clear();

  int ObjectCount() const { return static_cast<int>(FObjects.size() - FRemovedInList); }
  // Free slots kept for growth.
  int Reserved() const { return static_cast<int>(FObjects.capacity()) - ObjectCount(); }
  // nil when Index is out of range.
  TPDFObject* GetObject(int Index) const;
  void ReserveObjects(int Count);

  // Takes Obj out of the live list unless it is a common name or a live container of this arena
  // still holds it (a stream holds its dictionary). Obj stays allocated until Clear or destruction.
  void RemoveObject(TPDFObject* Obj);

  // The first live name in arena order with exactly this text; nil when none.
  TPDFName* FindName(std::string_view Name);

  // Factories: each object is made with this arena as owner and appended to the live list.
  TPDFName* NewName(std::string Value);
  // For a common-list name, the name FindName returns if any; else a new name. Marked common.
  TPDFName* NewCommonName(std::string_view Value);
  TPDFNull* NewNull();
  TPDFBoolean* NewBoolean(bool Value);
  TPDFNumeric* NewNumeric(double Value);
  TPDFString* NewString(std::string Value, TPDFStringMode Mode = TPDFStringMode::smLiteral);
  TPDFArray* NewArray();
  // The array is made first, then the items added in order (objects of another arena are skipped).
  TPDFArray* NewArray(std::span<TPDFObject* const> Items);
  TPDFArray* NewArray(std::initializer_list<TPDFObject*> Items) {
    return NewArray(std::span(Items.begin(), Items.size()));
  }
  TPDFArray* NewIntArray(std::span<const int32_t> Values);
  TPDFArray* NewIntArray(std::initializer_list<int32_t> Values) {
    return NewIntArray(std::span(Values.begin(), Values.size()));
  }
  TPDFArray* NewDoubleArray(std::span<const double> Values);
  TPDFArray* NewDoubleArray(std::initializer_list<double> Values) {
    return NewDoubleArray(std::span(Values.begin(), Values.size()));
  }
  TPDFDictionary* NewDictionary();
  // Content stored unchanged (no /Length set). A nil StreamDict gets a new empty dictionary; one of
  // another arena is copied into this one.
  TPDFStream* NewStreamWithDict(std::string Value, TPDFDictionary* StreamDict);
  TPDFIndRef* NewIndirectRef(int32_t ObjNum, int32_t GenNum);
  // A string set through TPDFString::SetToTextString.
  TPDFString* NewTextString(const WideString& Value);
  // A stream set through TPDFStream::SetTo / SetToTextString.
  TPDFStream* NewStream(std::string Value, bool Compress);
  TPDFStream* NewTextStream(const WideString& Value, bool Compress);

  // Parses the first object of Source into this arena; never raises for malformed text. ObjectLength
  // is the count of bytes consumed (leading whitespace and comments included). Nothing readable
  // gives a new null. A reference to a number above LargestNumber is read as null: a file's text
  // is read with the largest number of its table (TPDFFileIndex::LargestNumber), past which its
  // references name nothing, so that none of them names an object numbered later past the table.
  // Text the engine made itself is read with every number.
  TPDFObject* DecodeWithLength(std::string_view Source, size_t& ObjectLength,
                               int32_t LargestNumber = kAnyObjectNumber);
  TPDFObject* Decode(std::string_view Source, int32_t LargestNumber = kAnyObjectNumber) {
    size_t ignored = 0;
    return DecodeWithLength(Source, ignored, LargestNumber);
  }
  // The bytes of a literal string given with its parentheses.
  static std::string DecodeString(std::string_view Source);
  // The hexadecimal decoder of the stream filters ("<...>" to bytes).
  static std::string DecodeHex(std::string_view Source);
  // Re-lays object text with one token group per line.
  static std::string KillWhitespace(std::string_view OrigS);

  // Every live reference of the arena: ObjNum += Offset (saturating), GenNum := 0 when ZeroGen.
  void ShiftIndRef(int32_t Offset, bool ZeroGen);

  // Renumbers every live reference by the position of its text ("n g R") in AddedObjects:
  // found at i gives Offset + i generation 0, not found gives 0 0.
  void ReplaceIndRef(const TZentaPDFStringList& AddedObjects, int32_t Offset);

  // Fires OnNewIndObj; False when no handler is set.
  bool FireNewIndObj(void* Sender, TPDFObject* Obj, int32_t& ObjNum, int32_t& GenNum);

  TIndObjLookupEvent OnIndObjLookup;
  TNewIndObjEvent OnNewIndObj;

  // Dictionary layout: True writes every dictionary one entry per line.
  bool OldFormat = true;
  std::string PDFPrecision = "0.0000";
  // Decimals of numbers the engine writes.
  int PDFPrecNum = 4;

 private:
  friend class TPDFName;
  friend class TPDFObjectParser;

  struct TListedNameSlot {
    TPDFName* First = nullptr;  // lowest-serial live name with the text
    bool Stale = false;         // First must be searched again
  };
  struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view Text) const { return std::hash<std::string_view>{}(Text); }
  };

  template <typename T, typename... Args>
  T* Make(Args&&... Arguments);
  void AddObject(std::unique_ptr<TPDFObject> Obj);
  TPDFNumeric* NewParsedNumeric(double Value, std::string_view Token);

  // Index of the first live name of each common-list text, kept up to date as names are renamed
  // and removed; names made since the last lookup are indexed by the next one (IndexNewNames), so
  // that an arena whose names are never looked up, as one a parse aside fills, never indexes any.
  void IndexNewNames();
  void NameAdded(TPDFName& Name);
  void NameRemoved(TPDFName& Name);
  void NameTextChanged(TPDFName& Name, const std::string& OldText);

  // Moves removed objects out of FObjects in one pass; removals only mark them, so that removing
  // many objects costs one pass instead of one per object.
  void Compact() const;

  // Live objects in creation order, plus FRemovedInList removed ones not yet compacted away.
  mutable std::vector<std::unique_ptr<TPDFObject>> FObjects;
  mutable std::vector<std::unique_ptr<TPDFObject>> FRemoved;  // freed with the arena
  mutable size_t FRemovedInList = 0;
  uint64_t FNextSerial = 0;
  uint64_t FNamesIndexedBelow = 0;  // names with a smaller serial are in FListedNames
  std::unordered_map<std::string, TListedNameSlot, TTextHash, std::equal_to<>> FListedNames;
};

}  // namespace zenta
