// The document's outline (bookmark) tree: its root, counting and finding items, unlinking items
// from pages and adding items. Every walk is iterative and ends at an item met again.
#include <unordered_set>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Follows a reference to its object. Null is returned when the value, or the object it names, is
// not a dictionary.
TPDFDictionary* DictOf(TPDFObject* Value) {
  auto* ref = PDFCast<TPDFIndRef>(Value);
  return PDFCast<TPDFDictionary>(ref != nullptr ? ref->Obj() : Value);
}

// Pre-order walk from Root (the root counts as item 0); Visit answers false to stop.
template <typename TVisit>
void WalkOutline(TPDFIndRef* Root, TVisit Visit) {
  // The seen set holds dictionaries, so an item reached a second time by any path is skipped. This
  // stops cyclic /Next or /First chains.
  std::unordered_set<const TPDFObject*> seen;
  std::vector<TPDFIndRef*> pending{Root};
  int index = 0;
  while (!pending.empty()) {
    TPDFIndRef* ref = pending.back();
    pending.pop_back();
    TPDFDictionary* item = DictOf(ref);
    if (item == nullptr || !seen.insert(item).second) continue;
    // Visit gets the item's pre-order position, so the root is 0 and its first child is 1.
    if (!Visit(index++, ref)) return;
    // /Next after the subtree of /First.
    if (auto* next = PDFCast<TPDFIndRef>(item->FindValueByKeyName("Next", false));
        next != nullptr && index > 1)
      pending.push_back(next);
    if (auto* first = PDFCast<TPDFIndRef>(item->FindValueByKeyName("First", false))) pending.push_back(first);
  }
}

}  // namespace

TPDFIndRef* TPDFDocument::GetOutlinesRef() {
  TPDFDictionary* catalog = GetRootDict();
  TPDFObject* value = catalog->FindValueByKeyName("Outlines", false);
  auto* ref = PDFCast<TPDFIndRef>(value);
  TPDFDictionary* outlines = DictOf(value);
  if (outlines != nullptr) {
    const std::string type = outlines->DictType();
    const bool hasItems = outlines->FindIndexByKeyName("First") >= 0;
    // A /Type of Outline is rewritten to Outlines, as is any other non-empty type when /First is
    // present. A foreign type without items makes the entry count as absent, and it is replaced.
    // An empty type is left alone.
    if (type == "Outline" || (!type.empty() && type != "Outlines" && hasItems))
      outlines->Add("Type", FStructure.NewName("Outlines"));
    else if (!type.empty() && type != "Outlines")
      outlines = nullptr;
  }
  if (outlines != nullptr && ref != nullptr) return ref;
  if (outlines != nullptr) {
    // A direct dictionary keeps its items as an object of its own.
    TPDFDictionary* copy = FStructure.NewDictionary();
    copy->Assign(outlines);
    ref = NewObjRef(copy);
  } else {
    ref = NewEmptyDictRef();
  }
  catalog->Add("Outlines", ref);
  // It is looked up again so that the result is the reference the catalog actually holds.
  return PDFCast<TPDFIndRef>(catalog->FindValueByKeyName("Outlines", false));
}

// The index of the last item visited is the number of items below the root. An outline with only a
// root gives 0.
int TPDFDocument::OutlineCount() {
  int count = 0;
  WalkOutline(GetOutlinesRef(), [&](int Index, TPDFIndRef*) {
    count = Index;
    return true;
  });
  return count;
}

TPDFIndRef* TPDFDocument::GetOutlineFromIndex(int Index) {
  if (Index < 1) return nullptr;
  TPDFIndRef* found = nullptr;
  // The walk stops as soon as the item at Index is found. An Index past the end leaves the result
  // null.
  WalkOutline(GetOutlinesRef(), [&](int At, TPDFIndRef* Ref) {
    if (At == Index) found = Ref;
    return found == nullptr;
  });
  return found;
}

void TPDFDocument::UnlinkOutlineFromPageList(TPDFIndRef* OutlineRef,
                                             const std::vector<TPDFIndRef*>& PageRefs) {
  TPDFDictionary* item = OutlineRef != nullptr ? DictOf(OutlineRef) : nullptr;
  if (item == nullptr) return;
  // The link is read from /Dest, or failing that from a /GoTo action's /D. Only an explicit
  // destination array whose first item references one of PageRefs counts. On a match the whole
  // /Dest or /A entry is removed.
  std::string_view key = "Dest";
  TPDFObject* dest = item->FindValueByKeyName("Dest", true);
  if (dest == nullptr) {
    auto* action = PDFCast<TPDFDictionary>(item->FindValueByKeyName("A", true));
    const auto* kind = action != nullptr ? PDFCast<TPDFName>(action->FindValueByKeyName("S", true)) : nullptr;
    if (kind == nullptr || kind->Name() != "GoTo") return;
    dest = action->FindValueByKeyName("D", true);
    key = "A";
  }
  const auto* array = PDFCast<TPDFArray>(dest);
  const auto* page = array != nullptr ? PDFCast<TPDFIndRef>(array->GetItem(0)) : nullptr;
  if (page == nullptr) return;
  for (const TPDFIndRef* ref : PageRefs) {
    if (ref != nullptr && ref->ObjNum == page->ObjNum && ref->GenNum == page->GenNum) {
      item->DeleteEntryByKeyName(key);
      return;
    }
  }
}

TPDFIndRef* TPDFDocument::NewOutline(TPDFIndRef* ParentRef, const WideString& Title, int DestPage,
                                     double DestPosition) {
  const TPDFDictionary* page = PageTree().GetPage(DestPage);
  if (ParentRef == nullptr) ParentRef = GetOutlinesRef();
  TPDFDictionary* parent = DictOf(ParentRef);
  if (parent == nullptr) return nullptr;
  TPDFDictionary* item = FStructure.NewDictionary();
  item->Add("Title", FStructure.NewTextString(Title));
  item->Add("Parent", FStructure.NewIndirectRef(ParentRef->ObjNum, ParentRef->GenNum));
  // An indirect page is targeted by reference. Otherwise the destination holds the page's
  // zero-based index, e.g. DestPage 3 gives 2.
  TPDFObject* target =
      page != nullptr && page->IsIndirect()
          ? static_cast<TPDFObject*>(FStructure.NewIndirectRef(page->IndObjNum(), page->IndGenNum()))
          : FStructure.NewNumeric(DestPage - 1);
  item->Add("Dest", FStructure.NewArray({target, FStructure.NewName("XYZ"), FStructure.NewNumeric(0),
                                         FStructure.NewNumeric(DestPosition), FStructure.NewNumeric(0)}));
  TPDFIndRef* ref = NewObjRef(item);
  // The item is appended after the parent's /Last, which gains a /Next to it. A parent without
  // children gets it as /First. In both cases the parent's /Last then points to it.
  if (auto* last = PDFCast<TPDFIndRef>(parent->FindValueByKeyName("Last", false))) {
    item->Add("Prev", FStructure.NewIndirectRef(last->ObjNum, last->GenNum));
    SetRefDictValue(last, "Next", FStructure.NewIndirectRef(ref->ObjNum, ref->GenNum));
  } else {
    parent->Add("First", FStructure.NewIndirectRef(ref->ObjNum, ref->GenNum));
  }
  parent->Add("Last", FStructure.NewIndirectRef(ref->ObjNum, ref->GenNum));
  // Open nodes count up, closed ones (negative) count down, from the parent to the root.
  std::unordered_set<const TPDFObject*> seen;
  // The walk climbs /Parent links and stops at an ancestor met again. A missing /Count is read as
  // 0 and becomes 1. For example, 3 becomes 4 and −2 becomes −3.
  for (TPDFDictionary* node = parent; node != nullptr && seen.insert(node).second;
       node = DictOf(node->FindValueByKeyName("Parent", false))) {
    const auto* count = PDFCast<TPDFNumeric>(node->FindValueByKeyName("Count", true));
    const int32_t value = count != nullptr ? count->AsInteger() : 0;
    node->Add("Count", FStructure.NewNumeric(value < 0 ? value - 1.0 : value + 1.0));
  }
  return ref;
}

TPDFIndRef* TPDFDocument::GetPagesRef() {
  // Answers only when the catalog's /Pages is a reference. A direct page-tree root gives null.
  return PDFCast<TPDFIndRef>(GetRootDict()->FindValueByKeyName("Pages", false));
}

// The old entry is deleted before the new one is added. A null Value just removes the key.
void TPDFDocument::SetRefDictValue(TPDFIndRef* Ref, std::string_view Key, TPDFObject* Value) {
  TPDFDictionary* dict = Ref != nullptr ? DictOf(Ref) : nullptr;
  if (dict == nullptr) return;
  dict->DeleteEntryByKeyName(Key);
  if (Value != nullptr) dict->Add(Key, Value);
}

}  // namespace zenta
