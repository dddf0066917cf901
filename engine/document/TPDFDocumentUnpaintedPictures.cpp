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

// How far up /Parent a page's resources are looked for.
constexpr int kMaxNodeDepth = 256;

int32_t ReferenceNumber(const TPDFObject* Value) {
  const auto* reference = PDFCast<TPDFIndRef>(Value);
  return reference != nullptr ? reference->ObjNum : 0;
}

void AddContentNumbers(const TPDFObject* Contents, std::vector<int32_t>& Numbers) {
  if (const int32_t number = ReferenceNumber(Contents); number > 0) Numbers.push_back(number);
  if (const auto* list = PDFCast<TPDFArray>(Contents))
    for (TPDFObject* item : list->Items())
      if (const int32_t number = ReferenceNumber(item); number > 0) Numbers.push_back(number);
}

// The page or node whose /Resources the page uses; nil when none holds one.
TPDFDictionary* ResourceHolder(TPDFDictionary* Page) {
  std::unordered_set<const TPDFDictionary*> met;
  TPDFDictionary* node = Page;
  for (int depth = 0; node != nullptr && depth < kMaxNodeDepth && met.insert(node).second; ++depth) {
    if (node->FindIndexByKeyName("Resources") >= 0) return node;
    node = PDFCast<TPDFDictionary>(node->FindValueByKeyName("Parent", true));
  }
  return nullptr;
}

}  // namespace

void TPDFDocument::LeaveOutUnpaintedPictures() {
  struct TGroup {
    std::vector<TPDFDictionary*> Pages;
    std::vector<TPDFDictionary*> Holders;
  };
  // Keyed by the resources' object number, or by minus the number of the node holding them.
  std::map<int64_t, TGroup> groups;
  TPDFPageTree& tree = PageTree();
  for (int p = 1; p <= tree.PageCount(); ++p) {
    TPDFDictionary* page = tree.GetPage(p);
    TPDFDictionary* holder = page != nullptr ? ResourceHolder(page) : nullptr;
    if (holder == nullptr) continue;
    const TPDFObject* value = holder->FindValueByKeyName("Resources", false);
    int64_t key = ReferenceNumber(value);
    if (key == 0) {
      if (holder == page || !holder->IsIndirect()) continue;  // a page's own: not shared
      key = -int64_t{holder->IndObjNum()};
    }
    TGroup& group = groups[key];
    group.Pages.push_back(page);
    if (std::find(group.Holders.begin(), group.Holders.end(), holder) == group.Holders.end())
      group.Holders.push_back(holder);
  }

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

  for (auto& [key, group] : groups) {
    TPDFObject* value = group.Holders.front()->FindValueByKeyName("Resources", false);
    const int32_t resourcesNumber = ReferenceNumber(value);
    auto* resources = PDFCast<TPDFDictionary>(
        resourcesNumber > 0 ? group.Holders.front()->FindValueByKeyName("Resources", true) : value);
    if (resources == nullptr) continue;
    TPDFObject* xobjectValue = resources->FindValueByKeyName("XObject", false);
    const int32_t xobjectNumber = ReferenceNumber(xobjectValue);
    auto* xobjects = PDFCast<TPDFDictionary>(resources->FindValueByKeyName("XObject", true));
    if (xobjects == nullptr || xobjects->Count() == 0) continue;
    std::vector<int32_t> contents;
    for (const TPDFDictionary* page : group.Pages)
      AddContentNumbers(page->FindValueByKeyName("Contents", false), contents);
    const auto painted =
        PaintedXObjects(std::move(contents), *xobjects, resourcesNumber, xobjectNumber, stream);
    if (!painted) continue;
    std::vector<std::string> unused;
    for (const TPDFEntry& entry : xobjects->Entries())
      if (entry.Key != nullptr && !painted->contains(entry.Key->Name())) unused.push_back(entry.Key->Name());
    if (unused.empty()) continue;
    auto* copy = PDFCast<TPDFDictionary>(FStructure.Decode(resources->Output()));
    auto* kept = PDFCast<TPDFDictionary>(FStructure.Decode(xobjects->Output()));
    if (copy == nullptr || kept == nullptr) continue;
    for (const std::string& name : unused) kept->DeleteEntryByKeyName(name);
    copy->Add("XObject", kept);
    const TPDFIndRef* ref = NewObjRef(copy);
    for (TPDFDictionary* holder : group.Holders)
      holder->Add("Resources", FStructure.NewIndirectRef(ref->ObjNum, ref->GenNum));
  }
}

}  // namespace zenta
