#pragma once
// A PDF dictionary: entries in insertion order. Keys and values belong to the arena and may be
// shared between containers (keys added through Add are the arena's common names).
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/syntax/TPDFEntry.h"
#include "engine/syntax/TPDFObject.h"

namespace zenta {

class TPDFDictionary : public TPDFObject {
 public:
  static constexpr char Kind = 'D';
  TPDFDictionary(TPDFCreateKey, TPDFStructure* AOwner) : TPDFObject(AOwner, Kind) {}

  int Count() const { return static_cast<int>(FEntries.size()); }
  const std::vector<TPDFEntry>& Entries() const { return FEntries; }
  // Both fields nil out of range.
  TPDFEntry GetEntry(int Index) const;

  // Replaces key and value of the entry with the same key text in place, or appends the entry.
  // The replaced objects stay in the arena. Ignored when the key or value is not a live object of
  // this dictionary's arena.
  void AddEntry(const TPDFEntry& Entry);
  // AddEntry with the common name KeyName; ignored when Value is this dictionary.
  void Add(std::string_view KeyName, TPDFObject* Value);

  // -1 / nil when the key is absent. FollowRef resolves a reference value through the arena's
  // lookup event (the result may then be nil).
  int FindIndexByKeyName(std::string_view Key) const;
  TPDFObject* FindValueByKeyName(std::string_view Key, bool FollowRef) const;

  // The /Type name's text (no reference followed), else empty.
  std::string DictType() const;
  // Following one reference: a number's AsInteger, else Default.
  int32_t IntValue(std::string_view Key, int32_t Default) const;
  // Following one reference: a name's text, a string's bytes, an array's PDF text, else empty.
  std::string StringValue(std::string_view Key) const;

  // Same arena: the entries become Dict's entries (the same objects). Another arena: Dict's text is
  // parsed into this arena and that copy assigned. AddDict appends only keys not yet present.
  void Assign(const TPDFDictionary* Dict);
  void AddDict(const TPDFDictionary* Dict);

  // These leave the objects in the arena.
  void DeleteEntryByKeyName(std::string_view Key);
  void RemoveKeys();
  // Renames every key with text Old in place (a shared key object changes everywhere).
  void RenameKey(std::string_view Old, std::string_view New);
  // Purges a dictionary or array value, offers a key that is not a common-list name to
  // RemoveObject, then drops the entry.
  void PurgeKey(std::string_view Key);
  // Offers every key and value to RemoveObject, then empties the dictionary.
  void Clear();

  bool HasChild(const TPDFObject* AObject) const override;

 protected:
  void WriteTo(std::string& Out, int Depth) const override;
  void PurgeAt(int Depth) override;
  void ShiftAt(int32_t Offset, int Depth) override;
  void ReleaseParts() override;

 private:
  friend class TPDFObjectParser;
  void WriteEntry(std::string& Out, const TPDFEntry& Entry, int Depth) const;
  const TPDFDictionary* ForeignCopy(const TPDFDictionary* Dict);
  // Stores Entry at Index (an existing index replaces, Count() appends), keeping holder counts.
  void StoreEntry(size_t Index, const TPDFEntry& Entry);
  // The entries of an empty dictionary, all at once: the parser's, with distinct keys and parts
  // it may hold.
  void TakeParsedEntries(std::span<const TPDFEntry> Entries);

  std::vector<TPDFEntry> FEntries;
};

}  // namespace zenta
