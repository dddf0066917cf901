/*
 * Implements the object arena. Every object is created through Make, stamped with a rising serial
 * and kept in a live list in creation order. Removal releases an object's parts and marks it dead;
 * Compact later moves dead objects to a side list, where they stay until Clear. Names from the
 * common list are indexed lazily: IndexNewNames catches up to the newest serial, while removal or
 * renaming marks a slot stale so that FindName rescans for the earliest live match.
 */
#include "engine/syntax/TPDFStructure.h"

#include <algorithm>

#include "engine/filters/HexCodec.h"
#include "engine/io/TZentaPDFStringList.h"
#include "engine/syntax/PDFCommonNames.h"
#include "engine/syntax/PDFSyntaxTools.h"
#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFBoolean.h"
#include "engine/syntax/TPDFDictionary.h"
#include "engine/syntax/TPDFIndRef.h"
#include "engine/syntax/TPDFName.h"
#include "engine/syntax/TPDFNull.h"
#include "engine/syntax/TPDFNumeric.h"
#include "engine/syntax/TPDFObjectParser.h"
#include "engine/syntax/TPDFStream.h"

namespace zenta {

// Removed objects are freed here too. Setting FNamesIndexedBelow to FNextSerial rather than zero
// keeps serials rising across clears, and the name index counts as current for the now empty list.
void TPDFStructure::Clear() {
  FObjects.clear();
  FRemoved.clear();
  FRemovedInList = 0;
  FListedNames.clear();
  FNamesIndexedBelow = FNextSerial;
  PDFPrecision = "0.0000";
  PDFPrecNum = 4;
  OldFormat = true;
}

// This can be const only because it reorders storage. Live objects keep their relative order,
// which the binary searches by serial rely on, and dead ones are moved to FRemoved rather than
// destroyed. For example, live flags [1,0,1] leave [a,c] and move b aside.
void TPDFStructure::Compact() const {
  if (FRemovedInList == 0) return;
  FRemoved.reserve(FRemoved.size() + FRemovedInList);
  size_t kept = 0;
  for (size_t i = 0; i < FObjects.size(); ++i) {
    if (!FObjects[i]->FLive)
      FRemoved.push_back(std::move(FObjects[i]));
    else if (i != kept)
      FObjects[kept++] = std::move(FObjects[i]);
    else
      ++kept;
  }
  FObjects.resize(kept);
  FRemovedInList = 0;
}

TPDFObject* TPDFStructure::GetObject(int Index) const {
  Compact();
  // Compacting first makes Index count live objects only.
  return Index >= 0 && Index < ObjectCount() ? FObjects[static_cast<size_t>(Index)].get() : nullptr;
}

void TPDFStructure::ReserveObjects(int Count) {
  if (Count > Reserved()) FObjects.reserve(FObjects.size() + static_cast<size_t>(Count));
}

template <typename T, typename... Args>
T* TPDFStructure::Make(Args&&... Arguments) {
  auto object = std::make_unique<T>(TPDFCreateKey(), this, std::forward<Args>(Arguments)...);
  T* result = object.get();
  AddObject(std::move(object));
  return result;
}

void TPDFStructure::AddObject(std::unique_ptr<TPDFObject> Obj) {
  // Grows by at least 1000 slots or half the list, so adding objects one at a time reallocates
  // rarely.
  if (FObjects.size() == FObjects.capacity())
    FObjects.reserve(FObjects.size() + std::max<size_t>(1000, FObjects.size() / 2));
  // Serials only rise, which keeps the live list sorted by serial.
  Obj->FSerial = FNextSerial++;
  Obj->FLive = true;
  FObjects.push_back(std::move(Obj));
}

void TPDFStructure::RemoveObject(TPDFObject* Obj) {
  // The cheap tests of the rule come first; the live list is searched only for a real removal.
  if (Obj == nullptr || Obj->FOwner != this || !Obj->FLive || Obj->FHolders > 0) return;
  auto* name = PDFCast<TPDFName>(Obj);
  // A common name may be handed to many callers by NewCommonName, so it is never removed.
  if (name != nullptr && name->FCommon) return;
  // The live list is in creation order, so serial numbers are ascending.
  auto it = std::lower_bound(
      FObjects.begin(), FObjects.end(), Obj->FSerial,
      [](const std::unique_ptr<TPDFObject>& item, uint64_t serial) { return item->FSerial < serial; });
  if (it == FObjects.end() || it->get() != Obj) return;
  // Parts are released first, so that a dictionary held only by this object can be removed
  // afterwards, as TPDFStream::PurgeAt does.
  Obj->ReleaseParts();
  Obj->FLive = false;
  // The object stays in FObjects, marked dead, until Compact runs.
  ++FRemovedInList;
  if (name != nullptr) NameRemoved(*name);
}

TPDFName* TPDFStructure::FindName(std::string_view Name) {
  IndexNewNames();
  // A name outside the common list is found by a linear scan, while a listed name uses its slot
  // and rescans only when the slot is stale. Either way the earliest live match is returned,
  // because the list is in creation order.
  if (!IsCommonListName(Name)) {
    for (const auto& object : FObjects) {
      auto* name = PDFCast<TPDFName>(object.get());
      if (name != nullptr && name->IsLive() && name->Name() == Name) return name;
    }
    return nullptr;
  }
  auto it = FListedNames.find(Name);
  if (it == FListedNames.end()) return nullptr;
  TListedNameSlot& slot = it->second;
  // Stale means the recorded first name was removed or renamed; the scan finds the next earliest
  // live one, or nullptr if none is left.
  if (slot.Stale) {
    slot.First = nullptr;
    for (const auto& object : FObjects) {
      auto* name = PDFCast<TPDFName>(object.get());
      if (name != nullptr && name->IsLive() && name->Name() == Name) {
        slot.First = name;
        break;
      }
    }
    slot.Stale = false;
  }
  return slot.First;
}

void TPDFStructure::IndexNewNames() {
  if (FNamesIndexedBelow == FNextSerial) return;
  // The live list is in creation order: the names not indexed yet are at its end.
  const auto first = std::lower_bound(
      FObjects.begin(), FObjects.end(), FNamesIndexedBelow,
      [](const std::unique_ptr<TPDFObject>& item, uint64_t serial) { return item->FSerial < serial; });
  for (auto it = first; it != FObjects.end(); ++it) {
    auto* name = PDFCast<TPDFName>(it->get());
    // FObjects may still hold dead names awaiting Compact, and these get no slot.
    if (name != nullptr && name->FLive) NameAdded(*name);
  }
  FNamesIndexedBelow = FNextSerial;
}

void TPDFStructure::NameAdded(TPDFName& Name) {
  if (!IsCommonListName(Name.Name())) return;
  auto it = FListedNames.find(std::string_view(Name.Name()));
  if (it == FListedNames.end()) {
    FListedNames.emplace(Name.Name(), TListedNameSlot{&Name, false});
    return;
  }
  // A newer name never precedes the recorded one.
  if (!it->second.Stale && it->second.First == nullptr) it->second.First = &Name;
}

void TPDFStructure::NameRemoved(TPDFName& Name) {
  if (Name.FSerial >= FNamesIndexedBelow) return;  // not indexed yet
  auto it = FListedNames.find(std::string_view(Name.Name()));
  // Only the recorded first name makes the slot stale; removing a later duplicate leaves the slot
  // as it is.
  if (it != FListedNames.end() && it->second.First == &Name) {
    it->second.First = nullptr;
    it->second.Stale = true;
  }
}

void TPDFStructure::NameTextChanged(TPDFName& Name, const std::string& OldText) {
  if (Name.FSerial >= FNamesIndexedBelow) return;  // indexed later under its new text
  auto old = FListedNames.find(std::string_view(OldText));
  // The slot under the old text loses this name as its first and is rescanned on its next lookup.
  if (old != FListedNames.end() && old->second.First == &Name) {
    old->second.First = nullptr;
    old->second.Stale = true;
  }
  if (!IsCommonListName(Name.Name())) return;
  auto it = FListedNames.find(std::string_view(Name.Name()));
  if (it == FListedNames.end()) {
    FListedNames.emplace(Name.Name(), TListedNameSlot{&Name, false});
    return;
  }
  TListedNameSlot& slot = it->second;
  // Under the new text, the name becomes first only when it is older than the recorded one; a
  // stale slot is left for FindName. For example, if First has serial 9 and the renamed name has
  // serial 4, the renamed name becomes First.
  if (!slot.Stale && (slot.First == nullptr || slot.First->FSerial > Name.FSerial)) slot.First = &Name;
}

TPDFName* TPDFStructure::NewName(std::string Value) { return Make<TPDFName>(std::move(Value)); }

TPDFName* TPDFStructure::NewCommonName(std::string_view Value) {
  // A listed text reuses the earliest live name with that text, and any other text gets a new
  // name. Either way the name is marked common, which makes RemoveObject keep it.
  TPDFName* name = IsCommonListName(Value) ? FindName(Value) : nullptr;
  if (name == nullptr) name = NewName(std::string(Value));
  name->FCommon = true;
  return name;
}

TPDFNull* TPDFStructure::NewNull() { return Make<TPDFNull>(); }
TPDFBoolean* TPDFStructure::NewBoolean(bool Value) { return Make<TPDFBoolean>(Value); }
TPDFNumeric* TPDFStructure::NewNumeric(double Value) { return Make<TPDFNumeric>(Value); }

TPDFNumeric* TPDFStructure::NewParsedNumeric(double Value, std::string_view Token) {
  TPDFNumeric* number = Make<TPDFNumeric>(Value);
  // A token without digits ("-", ".") is not worth keeping; its value 0 is written instead.
  if (Token.find_first_of("0123456789") != std::string_view::npos) number->FSourceText.assign(Token);
  return number;
}

TPDFString* TPDFStructure::NewString(std::string Value, TPDFStringMode Mode) {
  return Make<TPDFString>(std::move(Value), Mode);
}

TPDFArray* TPDFStructure::NewArray() { return Make<TPDFArray>(); }

TPDFArray* TPDFStructure::NewArray(std::span<TPDFObject* const> Items) {
  TPDFArray* array = NewArray();
  array->ReserveItems(static_cast<int>(Items.size()));
  for (TPDFObject* item : Items) array->Add(item);
  return array;
}

TPDFArray* TPDFStructure::NewIntArray(std::span<const int32_t> Values) {
  TPDFArray* array = NewArray();
  array->ReserveItems(static_cast<int>(Values.size()));
  for (int32_t value : Values) array->Add(NewNumeric(value));
  return array;
}

TPDFArray* TPDFStructure::NewDoubleArray(std::span<const double> Values) {
  TPDFArray* array = NewArray();
  array->ReserveItems(static_cast<int>(Values.size()));
  for (double value : Values) array->Add(NewNumeric(value));
  return array;
}

TPDFDictionary* TPDFStructure::NewDictionary() { return Make<TPDFDictionary>(); }

TPDFStream* TPDFStructure::NewStreamWithDict(std::string Value, TPDFDictionary* StreamDict) {
  // Unless StreamDict is a live dictionary of this arena, a new dictionary is made here and given
  // StreamDict through Assign, so the stream holds a dictionary of its own arena.
  if (StreamDict == nullptr || StreamDict->Owner() != this || !StreamDict->IsLive()) {
    TPDFDictionary* copy = NewDictionary();
    copy->Assign(StreamDict);
    StreamDict = copy;
  }
  TPDFStream* stream = Make<TPDFStream>(std::move(Value));
  stream->FDictionary = StreamDict;
  // Holding the dictionary stops RemoveObject from taking it while the stream holds it.
  stream->Hold(StreamDict);
  return stream;
}

TPDFIndRef* TPDFStructure::NewIndirectRef(int32_t ObjNum, int32_t GenNum) {
  return Make<TPDFIndRef>(ObjNum, GenNum);
}

TPDFString* TPDFStructure::NewTextString(const WideString& Value) {
  TPDFString* result = NewString(std::string());
  result->SetToTextString(Value);
  return result;
}

TPDFStream* TPDFStructure::NewStream(std::string Value, bool Compress) {
  // The stream starts empty with a new dictionary, so that SetTo can set /Length and /Filter in
  // it.
  TPDFStream* result = NewStreamWithDict(std::string(), nullptr);
  result->SetTo(std::move(Value), Compress);
  return result;
}

TPDFStream* TPDFStructure::NewTextStream(const WideString& Value, bool Compress) {
  TPDFStream* result = NewStreamWithDict(std::string(), nullptr);
  result->SetToTextString(Value, Compress);
  return result;
}

std::string TPDFStructure::DecodeHex(std::string_view Source) { return DecodeHexString(Source); }

void TPDFStructure::ReplaceIndRef(const TZentaPDFStringList& AddedObjects, int32_t Offset) {
  for (const auto& object : FObjects) {
    auto* reference = PDFCast<TPDFIndRef>(object.get());
    if (reference == nullptr || !reference->IsLive()) continue;
    // Each live reference is renumbered by where its written form stands in AddedObjects. At index
    // 3 with Offset 100 it becomes 103 0, and a reference that is not found becomes 0 0.
    const int index = AddedObjects.IndexOf(reference->Output());
    const int64_t number = index >= 0 ? int64_t{Offset} + index : 0;
    // The sum is formed in 64 bits and clamped, so a large Offset cannot wrap past the int32
    // range.
    reference->ObjNum = static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    reference->GenNum = 0;
  }
}

TPDFObject* TPDFStructure::DecodeWithLength(std::string_view Source, size_t& ObjectLength,
                                            int32_t LargestNumber) {
  ObjectLength = 0;
  TPDFObject* result = nullptr;
  if (!Source.empty()) {
    try {
      TPDFObjectParser parser(*this, Source, LargestNumber);
      result = parser.ParseOne(ObjectLength);
    } catch (const std::exception&) {
      // Parsing never raises: what could not be read is a null.
      result = nullptr;
    }
  }
  // The caller always gets an object: an empty source, unreadable text or a caught exception
  // yields a new null.
  return result != nullptr ? result : NewNull();
}

std::string TPDFStructure::DecodeString(std::string_view Source) { return DecodeLiteralStringText(Source); }

std::string TPDFStructure::KillWhitespace(std::string_view OrigS) { return TidyObjectText(OrigS); }

void TPDFStructure::ShiftIndRef(int32_t Offset, bool ZeroGen) {
  for (const auto& object : FObjects) {
    auto* reference = PDFCast<TPDFIndRef>(object.get());
    if (reference != nullptr && reference->IsLive()) {
      reference->ShiftIndRef(Offset);
      if (ZeroGen) reference->GenNum = 0;
    }
  }
}

bool TPDFStructure::FireNewIndObj(void* Sender, TPDFObject* Obj, int32_t& ObjNum, int32_t& GenNum) {
  // Without a handler this returns false and leaves ObjNum and GenNum as given. With a handler, it
  // passes them on and returns true whatever the handler does.
  if (!OnNewIndObj) return false;
  OnNewIndObj(Sender, ObjNum, GenNum, Obj);
  return true;
}

}  // namespace zenta
