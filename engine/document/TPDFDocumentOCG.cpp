// Optional-content groups: the catalog's /OCProperties with its /OCGs list and default
// configuration /D (/Order, /ON, /OFF, /BaseState).
#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Two references match only when both the object number and the generation agree. A null Group
// never matches.
bool SameReference(const TPDFObject* Item, const TPDFIndRef* Group) {
  const auto* reference = PDFCast<TPDFIndRef>(Item);
  return reference != nullptr && Group != nullptr && reference->ObjNum == Group->ObjNum &&
         reference->GenNum == Group->GenNum;
}

bool HoldsReference(const TPDFArray* Array, const TPDFIndRef* Group) {
  if (Array == nullptr) return false;
  for (const TPDFObject* item : Array->Items())
    if (SameReference(item, Group)) return true;
  return false;
}

// Drops every item naming Group; True when the array exists.
bool DropReference(TPDFArray* Array, const TPDFIndRef* Group) {
  if (Array == nullptr) return false;
  // The loop runs from the end, so a deletion never shifts an item that has not been checked yet.
  for (int i = Array->Count() - 1; i >= 0; --i)
    if (SameReference(Array->GetItem(i), Group)) Array->Delete(i);
  return true;
}

// Dict's array under Key (a reference followed), a new direct one when missing or of another kind.
TPDFArray* ArrayEntry(TPDFDictionary& Dict, std::string_view Key) {
  // The lookup follows references. A missing value, or a value that is not an array, leads to a
  // new array added directly to Dict from Dict's own arena.
  if (auto* array = PDFCast<TPDFArray>(Dict.FindValueByKeyName(Key, true))) return array;
  TPDFArray* array = Dict.Owner()->NewArray();
  Dict.Add(Key, array);
  return array;
}

}  // namespace

// With Create, a missing /OCProperties is added as a new indirect empty dictionary. It is then
// looked up again, following the reference, to return the dictionary itself.
TPDFDictionary* TPDFDocument::OCProperties(bool Create) {
  TPDFDictionary* catalog = GetRootDict();
  if (auto* properties = PDFCast<TPDFDictionary>(catalog->FindValueByKeyName("OCProperties", true)))
    return properties;
  if (!Create) return nullptr;
  catalog->Add("OCProperties", NewEmptyDictRef());
  return PDFCast<TPDFDictionary>(catalog->FindValueByKeyName("OCProperties", true));
}

// A new default configuration /D is made when none exists. The group dictionary becomes an
// indirect object listed in both /OCGs and /D /Order. /Order gets a reference object of its own
// rather than the one held by /OCGs.
TPDFIndRef* TPDFDocument::NewOCG(const WideString& GroupName) {
  TPDFDictionary* properties = OCProperties(true);
  auto* defaults = PDFCast<TPDFDictionary>(properties->FindValueByKeyName("D", true));
  if (defaults == nullptr) {
    defaults = FStructure.NewDictionary();
    properties->Add("D", defaults);
  }
  TPDFArray* groups = ArrayEntry(*properties, "OCGs");
  TPDFArray* order = ArrayEntry(*defaults, "Order");
  TPDFDictionary* group = FStructure.NewDictionary();
  group->Add("Type", FStructure.NewName("OCG"));
  group->Add("Name", FStructure.NewTextString(GroupName));
  TPDFIndRef* reference = NewObjRef(group);
  groups->Add(reference);
  order->Add(FStructure.NewIndirectRef(reference->ObjNum, reference->GenNum));
  return reference;
}

int TPDFDocument::OCGCount() {
  TPDFDictionary* properties = OCProperties(false);
  const auto* groups =
      properties != nullptr ? PDFCast<TPDFArray>(properties->FindValueByKeyName("OCGs", true)) : nullptr;
  return groups != nullptr ? groups->Count() : 0;
}

// Index counts from 1: Index 1 reads item 0 of /OCGs. A non-reference item yields null.
TPDFIndRef* TPDFDocument::OCGRef(int Index) {
  TPDFDictionary* properties = OCProperties(false);
  const auto* groups =
      properties != nullptr ? PDFCast<TPDFArray>(properties->FindValueByKeyName("OCGs", true)) : nullptr;
  return groups != nullptr ? PDFCast<TPDFIndRef>(groups->GetItem(Index - 1)) : nullptr;
}

WideString TPDFDocument::OCGName(const TPDFIndRef* Group) {
  if (Group == nullptr) return {};
  TPDFIndObj* indirect = FindObj(Group->ObjNum, Group->GenNum);
  const auto* dict = indirect != nullptr ? PDFCast<TPDFDictionary>(indirect->Obj()) : nullptr;
  const auto* name = dict != nullptr ? PDFCast<TPDFString>(dict->FindValueByKeyName("Name", true)) : nullptr;
  return name != nullptr ? name->AsTextString() : WideString();
}

// Moves Group from one of /D's /ON and /OFF arrays to the other, creating either array as needed.
// A group already in the target is not added twice. It returns false, changing nothing, when there
// is no /OCProperties, no /D or no Group.
bool TPDFDocument::SetOCGVisible(const TPDFIndRef* Group, bool Visible) {
  TPDFDictionary* properties = OCProperties(false);
  auto* defaults =
      properties != nullptr ? PDFCast<TPDFDictionary>(properties->FindValueByKeyName("D", true)) : nullptr;
  if (defaults == nullptr || Group == nullptr) return false;
  TPDFArray* on = ArrayEntry(*defaults, "ON");
  TPDFArray* off = ArrayEntry(*defaults, "OFF");
  TPDFArray* into = Visible ? on : off;
  DropReference(Visible ? off : on, Group);
  if (!HoldsReference(into, Group)) into->Add(FStructure.NewIndirectRef(Group->ObjNum, Group->GenNum));
  return true;
}

// With no /OCProperties it answers false, but with /OCProperties and no /D every group counts as
// visible. Under a /BaseState of OFF, a group is visible only when listed in /ON. Otherwise it is
// visible unless listed in /OFF.
bool TPDFDocument::GetOCGVisible(const TPDFIndRef* Group) {
  TPDFDictionary* properties = OCProperties(false);
  if (properties == nullptr) return false;
  const auto* defaults = PDFCast<TPDFDictionary>(properties->FindValueByKeyName("D", true));
  if (defaults == nullptr) return true;
  const auto* baseState = PDFCast<TPDFName>(defaults->FindValueByKeyName("BaseState", true));
  if (baseState != nullptr && baseState->Name() == "OFF")
    return HoldsReference(PDFCast<TPDFArray>(defaults->FindValueByKeyName("ON", true)), Group);
  return !HoldsReference(PDFCast<TPDFArray>(defaults->FindValueByKeyName("OFF", true)), Group);
}

std::vector<TPDFPrintOCG> TPDFDocument::GetPrintOCGList() {
  std::vector<TPDFPrintOCG> list;
  const int count = OCGCount();
  for (int i = 1; i <= count; ++i)
    if (TPDFIndRef* group = OCGRef(i)) list.push_back({group, GetOCGPrintable(group)});
  return list;
}

// Removes the group from /OCGs and from /D /OFF. The result tells whether an /OCGs array exists,
// not whether the group was found in it.
bool TPDFDocument::DeleteOCG(const TPDFIndRef* Group) {
  TPDFDictionary* properties = OCProperties(false);
  if (properties == nullptr) return false;
  const bool listed = DropReference(PDFCast<TPDFArray>(properties->FindValueByKeyName("OCGs", true)), Group);
  if (auto* defaults = PDFCast<TPDFDictionary>(properties->FindValueByKeyName("D", true)))
    DropReference(PDFCast<TPDFArray>(defaults->FindValueByKeyName("OFF", true)), Group);
  return listed;
}

}  // namespace zenta
