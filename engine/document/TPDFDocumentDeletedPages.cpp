// What a page deletion mends besides the tree: outlines, links, named destinations, the open
// action and the form no longer lead to a page that left the file.
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Walks of outlines, name trees and field trees stop after this many nodes.
constexpr size_t kMaxWalkNodes = 1 << 22;

TPDFObject* Follow(TPDFObject* Value) {
  auto* ref = PDFCast<TPDFIndRef>(Value);
  return ref != nullptr ? ref->Obj() : Value;
}

// What decides whether a destination leads to a deleted page.
class TGoneDestinations {
 public:
  explicit TGoneDestinations(const std::unordered_set<int32_t>& Gone) : FGone(Gone) {}

  bool IsGonePage(const TPDFObject* Value) const {
    const auto* ref = PDFCast<TPDFIndRef>(Value);
    return ref != nullptr && FGone.contains(ref->ObjNum);
  }
  // An explicit array (or a dictionary holding it under /D) naming a deleted page, or a name or
  // string whose named destination was one.
  bool LeadsToGone(TPDFObject* Dest, int Depth = 0) const {
    Dest = Follow(Dest);
    if (auto* array = PDFCast<TPDFArray>(Dest)) return IsGonePage(array->GetItem(0));
    if (const auto* name = PDFCast<TPDFName>(Dest)) return FGoneNames.contains(name->Name());
    if (const auto* text = PDFCast<TPDFString>(Dest)) return FGoneNames.contains(text->AsString());
    if (auto* dict = PDFCast<TPDFDictionary>(Dest); dict != nullptr && Depth == 0)
      return LeadsToGone(dict->FindValueByKeyName("D", false), 1);
    return false;
  }
  // A GoTo action whose destination leads to a deleted page.
  bool GoToLeadsToGone(TPDFObject* Action) const {
    auto* dict = PDFCast<TPDFDictionary>(Follow(Action));
    return dict != nullptr && dict->StringValue("S") == "GoTo" &&
           PDFCast<TPDFName>(dict->FindValueByKeyName("S", true)) != nullptr &&
           LeadsToGone(dict->FindValueByKeyName("D", false), 1);
  }
  void AddGoneName(std::string Name) { FGoneNames.insert(std::move(Name)); }

 private:
  const std::unordered_set<int32_t>& FGone;
  std::unordered_set<std::string> FGoneNames;
};

// Named destinations that lead to a deleted page leave the /Dests name tree and the catalog's
// /Dests dictionary; their names are remembered for what still uses them.
void DropNamedDestinations(TPDFDictionary& Catalog, TGoneDestinations& Dests) {
  if (auto* dests = PDFCast<TPDFDictionary>(Catalog.FindValueByKeyName("Dests", true))) {
    std::vector<std::string> goneKeys;
    for (const TPDFEntry& entry : dests->Entries())
      if (Dests.LeadsToGone(entry.Value)) goneKeys.push_back(entry.Key->Name());
    for (const std::string& key : goneKeys) {
      dests->DeleteEntryByKeyName(key);
      Dests.AddGoneName(key);
    }
  }
  auto* names = PDFCast<TPDFDictionary>(Catalog.FindValueByKeyName("Names", true));
  auto* root = names != nullptr ? PDFCast<TPDFDictionary>(names->FindValueByKeyName("Dests", true)) : nullptr;
  if (root == nullptr) return;
  std::unordered_set<const TPDFObject*> seen{root};
  std::vector<TPDFDictionary*> pending{root};
  while (!pending.empty() && seen.size() < kMaxWalkNodes) {
    TPDFDictionary* node = pending.back();
    pending.pop_back();
    if (auto* pairs = PDFCast<TPDFArray>(node->FindValueByKeyName("Names", true))) {
      for (int i = 0; i + 1 < pairs->Count();) {
        const auto* key = PDFCast<TPDFString>(Follow(pairs->GetItem(i)));
        if (key != nullptr && Dests.LeadsToGone(pairs->GetItem(i + 1))) {
          Dests.AddGoneName(key->AsString());
          pairs->Delete(i + 1);
          pairs->Delete(i);
        } else {
          i += 2;
        }
      }
    }
    if (auto* kids = PDFCast<TPDFArray>(node->FindValueByKeyName("Kids", true)))
      for (TPDFObject* kid : kids->Items())
        if (auto* child = PDFCast<TPDFDictionary>(Follow(kid)); child != nullptr && seen.insert(child).second)
          pending.push_back(child);
  }
}

// Outline items keep their place but lose a destination on a deleted page.
void UnlinkOutlines(TPDFDictionary& Catalog, const TGoneDestinations& Dests) {
  auto* root = PDFCast<TPDFDictionary>(Catalog.FindValueByKeyName("Outlines", true));
  if (root == nullptr) return;
  std::unordered_set<const TPDFObject*> seen{root};
  std::vector<TPDFDictionary*> pending;
  const auto push = [&](TPDFObject* Value) {
    auto* item = PDFCast<TPDFDictionary>(Follow(Value));
    if (item != nullptr && seen.size() < kMaxWalkNodes && seen.insert(item).second) pending.push_back(item);
  };
  push(root->FindValueByKeyName("First", false));
  while (!pending.empty()) {
    TPDFDictionary* item = pending.back();
    pending.pop_back();
    if (TPDFObject* dest = item->FindValueByKeyName("Dest", false)) {
      if (Dests.LeadsToGone(dest)) item->DeleteEntryByKeyName("Dest");
    } else if (Dests.GoToLeadsToGone(item->FindValueByKeyName("A", false))) {
      item->DeleteEntryByKeyName("A");
    }
    push(item->FindValueByKeyName("Next", false));
    push(item->FindValueByKeyName("First", false));
  }
}

bool LinkLeadsToGone(TPDFDictionary& Annot, const TGoneDestinations& Dests) {
  if (Annot.StringValue("Subtype") != "Link") return false;
  if (TPDFObject* dest = Annot.FindValueByKeyName("Dest", false)) return Dests.LeadsToGone(dest);
  return Dests.GoToLeadsToGone(Annot.FindValueByKeyName("A", false));
}

// Widgets of deleted pages leave the field tree; a field left without widgets goes as well.
void DropDeletedWidgets(TPDFDictionary& Catalog, const std::unordered_set<int32_t>& GoneAnnots,
                        const std::unordered_set<int32_t>& KeptAnnots, const TGoneDestinations& Dests) {
  auto* form = PDFCast<TPDFDictionary>(Catalog.FindValueByKeyName("AcroForm", true));
  auto* fields = form != nullptr ? PDFCast<TPDFArray>(form->FindValueByKeyName("Fields", true)) : nullptr;
  if (fields == nullptr) return;
  const auto onDeletedPage = [&](TPDFObject* Value) {
    auto* ref = PDFCast<TPDFIndRef>(Value);
    if (ref == nullptr || KeptAnnots.contains(ref->ObjNum)) return false;
    if (GoneAnnots.contains(ref->ObjNum)) return true;
    auto* widget = PDFCast<TPDFDictionary>(ref->Obj());
    return widget != nullptr && Dests.IsGonePage(widget->FindValueByKeyName("P", false));
  };
  // Post-order over the field tree: kids are settled before the field that holds them.
  struct TFrame {
    TPDFArray* Kids;
    int Next;
  };
  std::unordered_set<const TPDFObject*> seen{fields};
  std::unordered_set<int32_t> dropped;
  std::vector<TFrame> stack{{fields, 0}};
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    if (frame.Next >= frame.Kids->Count()) {
      stack.pop_back();
      continue;
    }
    TPDFArray* kids = frame.Kids;
    const int at = frame.Next;
    TPDFObject* item = kids->GetItem(at);
    auto* field = PDFCast<TPDFDictionary>(Follow(item));
    auto* below = field != nullptr ? PDFCast<TPDFArray>(field->FindValueByKeyName("Kids", true)) : nullptr;
    if (below != nullptr && below->Count() > 0 && seen.size() < kMaxWalkNodes && seen.insert(below).second) {
      // Walk the kids first; this entry is looked at again afterwards.
      stack.push_back({below, 0});
      continue;
    }
    const bool emptied = below != nullptr && below->Count() == 0 && seen.contains(below);
    if (onDeletedPage(item) || emptied) {
      if (const auto* ref = PDFCast<TPDFIndRef>(item)) dropped.insert(ref->ObjNum);
      kids->Delete(at);
    } else {
      ++stack.back().Next;
    }
  }
  // The calculation order names only fields still in the form.
  if (auto* order = PDFCast<TPDFArray>(form->FindValueByKeyName("CO", true))) {
    for (int i = 0; i < order->Count();) {
      const auto* ref = PDFCast<TPDFIndRef>(order->GetItem(i));
      if (ref != nullptr && dropped.contains(ref->ObjNum))
        order->Delete(i);
      else
        ++i;
    }
  }
}

}  // namespace

void TPDFDocument::UnlinkDeletedPages(const std::unordered_set<int32_t>& Gone) {
  if (Gone.empty()) return;
  TPDFDictionary* catalog = PDFCast<TPDFDictionary>(TrailerValue("Root"));
  if (catalog == nullptr) return;
  TGoneDestinations dests(Gone);
  DropNamedDestinations(*catalog, dests);
  UnlinkOutlines(*catalog, dests);
  if (TPDFObject* open = catalog->FindValueByKeyName("OpenAction", false);
      open != nullptr && (dests.LeadsToGone(open) || dests.GoToLeadsToGone(open)))
    catalog->DeleteEntryByKeyName("OpenAction");

  // Links on the pages kept, and which annotations each side holds.
  TPDFPageTree& tree = PageTree();
  std::unordered_set<int32_t> keptAnnots;
  std::unordered_set<const TPDFObject*> seenArrays;
  for (int p = 1; p <= tree.PageCount(); ++p) {
    auto* annots = PDFCast<TPDFArray>(tree.GetPage(p)->FindValueByKeyName("Annots", true));
    if (annots == nullptr || !seenArrays.insert(annots).second) continue;
    for (int i = 0; i < annots->Count();) {
      TPDFObject* item = annots->GetItem(i);
      auto* annot = PDFCast<TPDFDictionary>(Follow(item));
      if (annot != nullptr && LinkLeadsToGone(*annot, dests)) {
        annots->Delete(i);
        continue;
      }
      if (const auto* ref = PDFCast<TPDFIndRef>(item)) keptAnnots.insert(ref->ObjNum);
      ++i;
    }
  }
  std::unordered_set<int32_t> goneAnnots;
  for (int32_t number : Gone) {
    auto* page = PDFCast<TPDFDictionary>(FindObj(number) != nullptr ? FindObj(number)->Obj() : nullptr);
    auto* annots = page != nullptr ? PDFCast<TPDFArray>(page->FindValueByKeyName("Annots", true)) : nullptr;
    if (annots == nullptr) continue;
    for (TPDFObject* item : annots->Items())
      if (const auto* ref = PDFCast<TPDFIndRef>(item)) goneAnnots.insert(ref->ObjNum);
  }
  DropDeletedWidgets(*catalog, goneAnnots, keptAnnots, dests);
}

}  // namespace zenta
