// Pictures and forms of a shared resource dictionary that no remaining page paints leave the
// document's pages after a deletion: the pages get a copy of the dictionary of their own.
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/ContentPaintedNames.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/TPDFFileIndex.h"
#include "engine/xref/TPDFIndexedFile.h"

namespace zenta {
namespace {

// The resources page PageNum uses, as a key: their object number, or minus the number of the
// node that holds them; 0 for a page's own direct dictionary or none. Holder gets the page or node.
int64_t ResourceKey(const TPDFPageTree& Tree, int PageNum, TPDFDictionary*& Holder) {
  // Holder is the page or ancestor node whose Resources entry the walk up the tree found.
  const TInheritedValue resources = Tree.Inherited(PageNum, "Resources");
  Holder = resources.Holder;
  if (Holder == nullptr) return 0;
  // Resources held by reference are keyed by that object, e.g. "/Resources 12 0 R" gives 12.
  if (const int32_t number = ReferenceNumber(resources.Value); number > 0) return number;
  // A direct dictionary in a numbered node is keyed by minus the node's number, e.g. node 7 gives
  // -7. A page's own direct dictionary gives 0, because no other page reads it.
  return Holder == Tree.GetPage(PageNum) || !Holder->IsIndirect() ? 0 : -int64_t{Holder->IndObjNum()};
}

}  // namespace

std::unordered_set<int64_t> TPDFDocument::SharedResourceKeys(const std::vector<int>& Pages) {
  std::unordered_set<int64_t> keys;
  TPDFPageTree& tree = PageTree();
  TPDFDictionary* holder = nullptr;
  for (int p : Pages)
    if (const int64_t key = ResourceKey(tree, p, holder); key != 0) keys.insert(key);
  return keys;
}

// Groups the remaining pages by resource key, keeping only keys also used by removed pages. Each
// group gets a copy of its resources that keeps only the XObjects its pages paint.
void TPDFDocument::LeaveOutUnpaintedPictures(const std::unordered_set<int64_t>& SharedWithRemoved) {
  struct TGroup {
    std::vector<TPDFDictionary*> Pages;
    std::vector<TPDFDictionary*> Holders;
  };
  std::map<int64_t, TGroup> groups;
  TPDFPageTree& tree = PageTree();
  for (int p = 1; p <= tree.PageCount(); ++p) {
    TPDFDictionary* page = tree.GetPage(p);
    TPDFDictionary* holder = nullptr;
    const int64_t key = ResourceKey(tree, p, holder);
    if (key == 0 || !SharedWithRemoved.contains(key)) continue;
    TGroup& group = groups[key];
    group.Pages.push_back(page);
    // Several pages that inherit from one node add that node once.
    if (std::find(group.Holders.begin(), group.Holders.end(), holder) == group.Holders.end())
      group.Holders.push_back(holder);
  }

  // Object heads parsed only to look at their dictionaries go into this throwaway structure, not
  // the document's.
  TPDFStructure scratch;
  scratch.OnIndObjLookup = FStructure.OnIndObjLookup;
  const auto stream = [&](int32_t Number, bool Data) -> const TPDFStream* {
    TPDFIndObj* indirect = FindObj(Number);
    if (indirect == nullptr) return nullptr;
    // A picture's data is not read into the document for its dictionary.
    if (!Data && !indirect->FDecoded && !indirect->FCompact && FIndexedSource != nullptr) {
      const TXRefEntry* entry = FIndex->Entry(Number);
      if (entry != nullptr && entry->T == 'n' && entry->N == indirect->FPosition) {
        std::optional<TPDFStoredRange> range;
        return PDFCast<TPDFStream>(FIndexedSource->ParseObjectHead(Number, scratch, range));
      }
    }
    return PDFCast<TPDFStream>(indirect->Obj());
  };

  const auto resolve = [this](TPDFObject* Value) -> TPDFObject* {
    const auto* reference = PDFCast<TPDFIndRef>(Value);
    if (reference == nullptr) return Value;
    TPDFIndObj* indirect = FindObj(reference->ObjNum);
    return indirect != nullptr ? indirect->Obj() : nullptr;
  };
  for (auto& [key, group] : groups) {
    // All holders in a group share the key, so the first holder's Resources stands for them all.
    TPDFObject* value = group.Holders.front()->FindValueByKeyName("Resources", false);
    const int32_t resourcesNumber = ReferenceNumber(value);
    auto* resources = PDFCast<TPDFDictionary>(
        resourcesNumber > 0 ? group.Holders.front()->FindValueByKeyName("Resources", true) : value);
    // Groups are left alone when FontsMayPaintWith holds for their resources.
    if (resources == nullptr || FontsMayPaintWith(*resources, resolve)) continue;
    TPDFObject* xobjectValue = resources->FindValueByKeyName("XObject", false);
    const int32_t xobjectNumber = ReferenceNumber(xobjectValue);
    auto* xobjects = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("XObject", true));
    if (xobjects == nullptr || xobjects->Count() == 0) continue;
    std::vector<int32_t> contents;
    for (const TPDFDictionary* page : group.Pages)
      AddContentNumbers(page->FindValueByKeyName("Contents", false), contents);
    const auto painted =
        PaintedXObjects(std::move(contents), *xobjects, resourcesNumber, xobjectNumber, stream);
    // No result from PaintedXObjects leaves the group's resources as they are.
    if (!painted) continue;
    TPDFDictionary* copy = ResourcesKeepingPainted(*resources, *xobjects, *painted, FStructure);
    if (copy == nullptr) continue;
    const TPDFIndRef* ref = NewObjRef(copy);
    for (TPDFDictionary* holder : group.Holders)
      holder->Add("Resources", FStructure.NewIndirectRef(ref->ObjNum, ref->GenNum));
  }
}

}  // namespace zenta
