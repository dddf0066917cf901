/*
 * Dictionary methods over key and value pointer pairs kept in insertion order; lookups by key name
 * scan linearly and take the first match. Stores go through StoreEntry, which pairs Release of the
 * old parts with Hold of the new. Dropped entries are released, and only Clear, PurgeKey and the
 * purge walk also offer them to the owner's RemoveObject. A dictionary from another arena is
 * brought in through its text.
 */
#include "engine/syntax/TPDFDictionary.h"

#include <exception>

#include "engine/syntax/PDFCommonNames.h"
#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFIndRef.h"
#include "engine/syntax/TPDFName.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFString.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

TPDFEntry TPDFDictionary::GetEntry(int Index) const {
  return Index >= 0 && Index < Count() ? FEntries[static_cast<size_t>(Index)] : TPDFEntry{};
}

// An Index at or past the end appends. Otherwise the old key and value are released before the
// slot is overwritten.
void TPDFDictionary::StoreEntry(size_t Index, const TPDFEntry& Entry) {
  if (Index < FEntries.size()) {
    TPDFEntry& slot = FEntries[Index];
    Release(slot.Key);
    Release(slot.Value);
    slot = Entry;
  } else {
    FEntries.push_back(Entry);
  }
  Hold(Entry.Key);
  Hold(Entry.Value);
}

// Entries are taken as given, without CanHold or duplicate checks, and nothing already held is
// released.
void TPDFDictionary::TakeParsedEntries(std::span<const TPDFEntry> Entries) {
  FEntries.assign(Entries.begin(), Entries.end());
  for (const TPDFEntry& entry : FEntries) {
    Hold(entry.Key);
    Hold(entry.Value);
  }
}

void TPDFDictionary::AddEntry(const TPDFEntry& Entry) {
  if (!CanHold(Entry.Key) || !CanHold(Entry.Value)) return;
  // An existing key name is overwritten in place and keeps its position; a null key always
  // appends.
  const int index = Entry.Key != nullptr ? FindIndexByKeyName(Entry.Key->Name()) : -1;
  StoreEntry(index >= 0 ? static_cast<size_t>(index) : FEntries.size(), Entry);
}

void TPDFDictionary::Add(std::string_view KeyName, TPDFObject* Value) {
  // The dictionary cannot be its own value; the key comes from NewCommonName.
  if (Value == this || !CanHold(Value)) return;
  AddEntry({Owner()->NewCommonName(KeyName), Value});
}

int TPDFDictionary::FindIndexByKeyName(std::string_view Key) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Key != nullptr && FEntries[i].Key->Name() == Key) return static_cast<int>(i);
  return -1;
}

TPDFObject* TPDFDictionary::FindValueByKeyName(std::string_view Key, bool FollowRef) const {
  const int index = FindIndexByKeyName(Key);
  if (index < 0) return nullptr;
  TPDFObject* value = FEntries[static_cast<size_t>(index)].Value;
  if (FollowRef) {
    // Following takes one step, to the object Obj() gives.
    if (auto* reference = PDFCast<TPDFIndRef>(value)) return reference->Obj();
  }
  return value;
}

std::string TPDFDictionary::DictType() const {
  // Type is read without following references, so only a direct name counts.
  const auto* name = PDFCast<TPDFName>(FindValueByKeyName("Type", false));
  return name != nullptr ? name->Name() : std::string();
}

int32_t TPDFDictionary::IntValue(std::string_view Key, int32_t Default) const {
  const auto* number = PDFCast<TPDFNumeric>(FindValueByKeyName(Key, true));
  return number != nullptr ? number->AsInteger() : Default;
}

std::string TPDFDictionary::StringValue(std::string_view Key) const {
  const TPDFObject* value = FindValueByKeyName(Key, true);
  if (const auto* name = PDFCast<TPDFName>(value)) return name->Name();
  if (const auto* text = PDFCast<TPDFString>(value)) return text->AsString();
  // An array gives its written text.
  if (const auto* array = PDFCast<TPDFArray>(value)) return array->Output();
  return {};
}

const TPDFDictionary* TPDFDictionary::ForeignCopy(const TPDFDictionary* Dict) {
  // Objects never cross arenas: the other arena's dictionary is copied through its text.
  return PDFCast<TPDFDictionary>(Owner()->Decode(Dict->Output()));
}

void TPDFDictionary::Assign(const TPDFDictionary* Dict) {
  if (Dict == nullptr || Dict == this) return;
  if (Dict->Owner() != Owner()) Dict = ForeignCopy(Dict);
  if (Dict == nullptr) return;
  std::vector<TPDFEntry> entries;
  entries.reserve(Dict->FEntries.size());
  // Entries are filtered into a list before RemoveKeys, then added in the source's order. The old
  // entries are released, not offered to RemoveObject.
  for (const TPDFEntry& entry : Dict->FEntries)
    if (CanHold(entry.Key) && CanHold(entry.Value)) entries.push_back(entry);
  RemoveKeys();
  for (const TPDFEntry& entry : entries) StoreEntry(FEntries.size(), entry);
}

void TPDFDictionary::AddDict(const TPDFDictionary* Dict) {
  if (Dict == nullptr || Dict == this) return;
  if (Dict->Owner() != Owner()) Dict = ForeignCopy(Dict);
  if (Dict == nullptr) return;
  for (const TPDFEntry& entry : Dict->FEntries) {
    if (entry.Key == nullptr || !CanHold(entry.Key) || !CanHold(entry.Value)) continue;
    // Keys already present keep their values.
    if (FindIndexByKeyName(entry.Key->Name()) < 0) StoreEntry(FEntries.size(), entry);
  }
}

void TPDFDictionary::DeleteEntryByKeyName(std::string_view Key) {
  const int index = FindIndexByKeyName(Key);
  if (index < 0) return;
  const TPDFEntry entry = FEntries[static_cast<size_t>(index)];
  // The key and value are only released, not offered to RemoveObject.
  Release(entry.Key);
  Release(entry.Value);
  FEntries.erase(FEntries.begin() + index);
}

void TPDFDictionary::RemoveKeys() {
  for (const TPDFEntry& entry : FEntries) {
    Release(entry.Key);
    Release(entry.Value);
  }
  FEntries.clear();
}

void TPDFDictionary::RenameKey(std::string_view Old, std::string_view New) {
  for (const TPDFEntry& entry : FEntries)
    if (entry.Key != nullptr && entry.Key->Name() == Old) entry.Key->SetTo(std::string(New));
}

void TPDFDictionary::PurgeKey(std::string_view Key) {
  const int index = FindIndexByKeyName(Key);
  if (index < 0) return;
  const TPDFEntry entry = FEntries[static_cast<size_t>(index)];
  // Only dictionary and array values are purged; any other value is just released below.
  if (PDFCast<TPDFDictionary>(entry.Value) != nullptr || PDFCast<TPDFArray>(entry.Value) != nullptr)
    entry.Value->Purge();
  // A key whose name IsCommonListName accepts is not offered to RemoveObject.
  if (!IsCommonListName(entry.Key->Name())) Owner()->RemoveObject(entry.Key);
  DeleteEntryByKeyName(Key);
}

void TPDFDictionary::Clear() {
  for (const TPDFEntry& entry : FEntries) {
    if (entry.Key != nullptr) Owner()->RemoveObject(entry.Key);
    if (entry.Value != nullptr) Owner()->RemoveObject(entry.Value);
  }
  RemoveKeys();
}

bool TPDFDictionary::HasChild(const TPDFObject* AObject) const {
  if (AObject == nullptr) return false;
  for (const TPDFEntry& entry : FEntries)
    if (entry.Key == AObject || entry.Value == AObject) return true;
  return false;
}

void TPDFDictionary::WriteEntry(std::string& Out, const TPDFEntry& Entry, int Depth) const {
  WritePart(Out, Entry.Key, Depth);
  Out += ' ';
  WritePart(Out, Entry.Value, Depth);
}

void TPDFDictionary::WriteTo(std::string& Out, int Depth) const {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) {
    Out += "null";
    return;
  }
  // Outside OldFormat, zero or one entry is written on one line: "<< >>" or "<< /Type /Page >>".
  if (!Owner()->OldFormat && FEntries.size() <= 1) {
    if (FEntries.empty()) {
      Out += "<< >>\n";
      return;
    }
    Out += "<< ";
    WriteEntry(Out, FEntries.front(), Depth);
    Out += " >>\n";
    return;
  }
  Out += "<<\n";
  for (const TPDFEntry& entry : FEntries) {
    const size_t start = Out.size();
    try {
      WriteEntry(Out, entry, Depth);
    } catch (const std::exception&) {
      // One entry that cannot be written must not cost the rest of the dictionary.
      Out.resize(start);
      Out += "% bug \n";
      continue;
    }
    // Values such as nested dictionaries already end with a line feed, so no second one is added.
    if (Out.back() != '\n') Out += '\n';
  }
  Out += ">>\n";
}

void TPDFDictionary::PurgeAt(int Depth) {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) return;
  for (const TPDFEntry& entry : FEntries) {
    // Keys and values are purged before the dictionary itself is offered.
    PurgePart(entry.Key, Depth);
    PurgePart(entry.Value, Depth);
  }
  Owner()->RemoveObject(this);
}

void TPDFDictionary::ShiftAt(int32_t Offset, int Depth) {
  TWalkGuard guard(*this, Depth);
  if (!guard.Entered()) return;
  // Only values are shifted; keys are left as they are.
  for (const TPDFEntry& entry : FEntries) ShiftPart(entry.Value, Offset, Depth);
}

void TPDFDictionary::ReleaseParts() {
  for (const TPDFEntry& entry : FEntries) {
    Release(entry.Key);
    Release(entry.Value);
  }
}

}  // namespace zenta
