// The named destinations of an extract: the catalog's /Dests dictionary and its /Names /Dests
// tree keep only the destinations of the pages extracted, and what the walk of them learnt is
// kept for the later extracts of the same unchanged file (TDizazPDFDestinationIndex).
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFTextSkim.h"

namespace zenta {
namespace {

// Nodes below the root on one path of the name tree that the walk reads; a deeper node is kept as
// it is and read no further.
constexpr size_t kMaxNameTreeDepth = 1024;

// DestinationPage for the text of a destination of its own, read without parsing it; nothing when
// only a parse can tell (the text is not plain, or /D is a reference).
std::optional<int32_t> DestinationPageOfText(std::string_view Body) {
  using TKind = TPDFSkimValue::TKind;
  static constexpr std::string_view kKeys[] = {"D"};
  const std::optional<TPDFSkim> skim = SkimObjectBody(Body, kKeys);
  if (!skim) return std::nullopt;
  const TPDFSkimValue* array = &skim->Value;
  if (skim->Value.Kind == TKind::kDictionary) {
    array = &skim->Entries[0];
    if (array->Kind == TKind::kReference) return std::nullopt;
  }
  if (array->Kind != TKind::kArray || array->FirstKind != TKind::kReference) return 0;
  return array->FirstObjNum;
}

}  // namespace

// A named destination leads to a page by the reference its array starts with; one that leads to a
// page the output does not hold leads nowhere, and carried along it would drag that page (and,
// through the name tree, every page) into a file of a few pages. A destination of its own is read
// from its text where that tells: a name tree of thousands is checked without parsing them.
int32_t TDizazPDFDocument::DestinationPage(TPDFObject* Destination) {
  if (auto* reference = PDFCast<TPDFIndRef>(Destination);
      reference != nullptr && ChangedObject(reference->ObjNum) == nullptr)
    if (const std::optional<int32_t> page = DestinationPageOfText(FReader.GetObjectSource(reference->ObjNum)))
      return *page;
  TPDFObject* value = Resolve(Destination);
  if (auto* dict = PDFCast<TPDFDictionary>(value)) value = Resolve(dict->FindValueByKeyName("D", false));
  auto* array = PDFCast<TPDFArray>(value);
  auto* page = array == nullptr || array->Count() == 0 ? nullptr : PDFCast<TPDFIndRef>(array->GetItem(0));
  return page == nullptr ? 0 : page->ObjNum;
}

std::shared_ptr<const TDizazPDFDestinationIndex> TDizazPDFDocument::DestinationIndex() const {
  return FDestinationIndex;
}

void TDizazPDFDocument::UseDestinationIndex(std::shared_ptr<const TDizazPDFDestinationIndex> Index) {
  FDestinationIndex = std::move(Index);
}

// The catalog's /Dests dictionary and /Names /Dests tree keep only the destinations of kept pages.
// Each object changed is recorded: a node or dictionary of its own, else the object that holds it.
void TDizazPDFDocument::DropDestinationsOfOtherPages(const std::unordered_set<int32_t>& KeptPages) {
  const std::shared_ptr<const TDizazPDFDestinationIndex> given = FDestinationIndex;
  auto made = given == nullptr ? std::make_shared<TDizazPDFDestinationIndex>() : nullptr;
  DropDictionaryDestinations(KeptPages, given.get(), made.get());
  DropNameTreeDestinations(KeptPages, given.get(), made.get());
  if (made != nullptr) FDestinationIndex = std::move(made);
}

TPDFObject* TDizazPDFDocument::DestinationHolder(TPDFObject* Value, TPDFObject* Outer) {
  return PDFCast<TPDFIndRef>(Value) != nullptr ? Resolve(Value) : Outer;
}

// A /Dests dictionary of its own that the index holds is made anew from the entries of the kept
// pages and those that lead to no page, in the dictionary's order, without reading the object.
// Otherwise the dictionary is read and loses the other entries; a view without an index records
// them in Made (not those of a protected file, which hold decrypted text).
void TDizazPDFDocument::DropDictionaryDestinations(const std::unordered_set<int32_t>& KeptPages,
                                                   const TDizazPDFDestinationIndex* Given,
                                                   TDizazPDFDestinationIndex* Made) {
  TPDFObject* destsValue = FRootDict->FindValueByKeyName("Dests", false);
  const auto* reference = PDFCast<TPDFIndRef>(destsValue);
  if (reference != nullptr && Given != nullptr && Given->Dests && Given->Dests->Number == reference->ObjNum &&
      ChangedObject(reference->ObjNum) == nullptr && !FReader.IsEncrypted()) {
    const TDizazPDFDestinationIndex::TDestsDictionary& known = *Given->Dests;
    std::vector<size_t> kept = known.Always;
    for (const int32_t page : KeptPages)
      if (const auto found = known.ByPage.find(page); found != known.ByPage.end())
        kept.insert(kept.end(), found->second.begin(), found->second.end());
    // Nothing left out: the object stays as the file holds it.
    if (kept.size() == known.Entries.size()) return;
    std::sort(kept.begin(), kept.end());
    std::string text = "<<";
    for (const size_t entry : kept) {
      text += known.Entries[entry];
      text += ' ';
    }
    text += ">>";
    if (auto* dests = PDFCast<TPDFDictionary>(ReaderStructure().Decode(text))) {
      dests->Own(reference->ObjNum, FReader.GetGenNum(reference->ObjNum));
      MarkChanged(dests);
      return;
    }
  }
  auto* dests = PDFCast<TPDFDictionary>(Resolve(destsValue));
  if (dests == nullptr) return;
  const std::vector<TPDFEntry> entries = dests->Entries();
  std::optional<TDizazPDFDestinationIndex::TDestsDictionary> record;
  if (Made != nullptr && reference != nullptr && !FReader.IsEncrypted()) {
    // Not emplace(): clang takes the nested record for not default-constructible (its member
    // initialisers are read only once the enclosing index is complete).
    record = TDizazPDFDestinationIndex::TDestsDictionary{};
    record->Number = reference->ObjNum;
    record->Entries.reserve(entries.size());
  }
  bool changed = false;
  for (const TPDFEntry& entry : entries) {
    if (entry.Key == nullptr) {
      record.reset();
      continue;
    }
    const int32_t page = DestinationPage(entry.Value);
    if (record) {
      (page == 0 ? record->Always : record->ByPage[page]).push_back(record->Entries.size());
      record->Entries.push_back(entry.Key->Output() + ' ' + entry.Value->Output());
    }
    if (page != 0 && !KeptPages.contains(page)) {
      dests->DeleteEntryByKeyName(entry.Key->Name());
      changed = true;
    }
  }
  if (changed) MarkChanged(DestinationHolder(destsValue, FRootDict));
  if (record) Made->Dests = std::move(record);
}

void TDizazPDFDocument::DropNameTreeDestinations(const std::unordered_set<int32_t>& KeptPages,
                                                 const TDizazPDFDestinationIndex* Given,
                                                 TDizazPDFDestinationIndex* Made) {
  auto holderOf = [&](TPDFObject* Value, TPDFObject* Outer) { return DestinationHolder(Value, Outer); };
  TPDFStructure& arena = ReaderStructure();
  TPDFObject* namesValue = FRootDict->FindValueByKeyName("Names", false);
  auto* names = PDFCast<TPDFDictionary>(Resolve(namesValue));
  if (names == nullptr) return;
  TPDFObject* rootValue = names->FindValueByKeyName("Dests", false);
  auto* root = PDFCast<TPDFDictionary>(Resolve(rootValue));
  if (root == nullptr) return;
  // The tree is walked depth first; a node is finished after its kids. A node left without
  // destinations (no pairs, no kids) leaves its parent's /Kids, and every node that lost some
  // gets /Limits of what it still holds, so that a file of a few pages carries the few nodes on
  // their paths, not the whole tree. Each node is entered once (by number when it is an object
  // of its own) and no deeper than the page tree's limit; what lies beyond is kept as it is. A
  // walk that has no destination index makes one; with one, a node whose destinations all lead
  // to other pages leaves the tree unread.
  struct TFrame {
    TPDFDictionary* Node = nullptr;
    TPDFObject* Holder = nullptr;
    int32_t Number = 0;  // when an object of its own
    std::vector<TPDFObject*> Kids;
    size_t Next = 0;
    TPDFArray* KeptKids = nullptr;
    bool Changed = false;
    bool KeepsAny = false;
    TPDFObject* Low = nullptr;  // least and greatest keys it still holds
    TPDFObject* High = nullptr;
    TDizazPDFDestinationIndex::TNode Leads;  // what its destinations lead to, for a new index
  };
  auto leadsToKeptPage = [&](int32_t Number) {
    auto known = Given->Nodes.find(Number);
    if (known == Given->Nodes.end() || known->second.Always) return true;
    return std::any_of(known->second.Pages.begin(), known->second.Pages.end(),
                       [&](int32_t Page) { return KeptPages.contains(Page); });
  };
  std::unordered_set<int32_t> visited;
  if (auto* reference = PDFCast<TPDFIndRef>(rootValue)) visited.insert(reference->ObjNum);
  auto enter = [&](TPDFDictionary* Node, TPDFObject* Holder, int32_t Number) {
    TFrame frame;
    frame.Node = Node;
    frame.Holder = Holder;
    frame.Number = Number;
    TPDFObject* pairsValue = Node->FindValueByKeyName("Names", false);
    if (auto* pairs = PDFCast<TPDFArray>(Resolve(pairsValue))) {
      const std::vector<TPDFObject*> items = pairs->Items();
      TPDFArray* keptPairs = arena.NewArray();
      for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const int32_t page = DestinationPage(items[i + 1]);
        if (page == 0)
          frame.Leads.Always = true;
        else
          frame.Leads.Pages.push_back(page);
        if (page != 0 && !KeptPages.contains(page)) {
          frame.Changed = true;
          continue;
        }
        keptPairs->Add(arena.Decode(items[i]->Output()));
        keptPairs->Add(arena.Decode(items[i + 1]->Output()));
      }
      if (frame.Changed) Node->Add("Names", keptPairs);
      if (keptPairs->Count() > 0) {
        frame.KeepsAny = true;
        frame.Low = keptPairs->GetItem(0);
        frame.High = keptPairs->GetItem(keptPairs->Count() - 2);
      }
    }
    if (auto* kids = PDFCast<TPDFArray>(Resolve(Node->FindValueByKeyName("Kids", false)))) {
      frame.Kids = kids->Items();
      frame.KeptKids = arena.NewArray();
    }
    return frame;
  };
  std::vector<TFrame> stack;
  auto* rootRef = PDFCast<TPDFIndRef>(rootValue);
  stack.push_back(
      enter(root, holderOf(rootValue, holderOf(namesValue, FRootDict)), rootRef ? rootRef->ObjNum : 0));
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    if (frame.Next < frame.Kids.size()) {
      TPDFObject* kid = frame.Kids[frame.Next++];
      auto* reference = PDFCast<TPDFIndRef>(kid);
      // A node whose destinations the index says all lead to other pages goes unread.
      if (reference != nullptr && Given != nullptr && !leadsToKeptPage(reference->ObjNum)) continue;
      auto* node = reference == nullptr ? nullptr : PDFCast<TPDFDictionary>(Resolve(kid));
      if (node == nullptr || stack.size() > kMaxNameTreeDepth || !visited.insert(reference->ObjNum).second) {
        // Not a node of its own, met before or too deep: kept as it is, and read no further.
        frame.KeptKids->Add(kid);
        frame.KeepsAny = true;
        frame.Low = frame.High = nullptr;
        frame.Leads.Always = true;
        continue;
      }
      stack.push_back(enter(node, node, reference->ObjNum));  // frame may move with the stack's storage
      continue;
    }
    TFrame done = std::move(frame);
    stack.pop_back();
    if (done.KeptKids != nullptr && done.KeptKids->Count() < static_cast<int>(done.Kids.size())) {
      done.Node->Add("Kids", done.KeptKids);
      done.Changed = true;
    }
    const bool limited = done.Node->FindIndexByKeyName("Limits") >= 0;
    if (done.Changed && limited && done.Low != nullptr && done.High != nullptr)
      done.Node->Add("Limits",
                     arena.NewArray({arena.Decode(done.Low->Output()), arena.Decode(done.High->Output())}));
    if (done.Changed) MarkChanged(done.Holder);
    if (Made != nullptr) {
      std::sort(done.Leads.Pages.begin(), done.Leads.Pages.end());
      done.Leads.Pages.erase(std::unique(done.Leads.Pages.begin(), done.Leads.Pages.end()),
                             done.Leads.Pages.end());
      if (!stack.empty()) {
        TDizazPDFDestinationIndex::TNode& above = stack.back().Leads;
        above.Always = above.Always || done.Leads.Always;
        above.Pages.insert(above.Pages.end(), done.Leads.Pages.begin(), done.Leads.Pages.end());
      }
      if (done.Number > 0) Made->Nodes.emplace(done.Number, std::move(done.Leads));
    }
    if (stack.empty()) break;
    TFrame& parent = stack.back();
    parent.Changed = parent.Changed || done.Changed;
    if (!done.KeepsAny) continue;  // left out of the parent's /Kids
    const bool first = !parent.KeepsAny;
    parent.KeptKids->Add(parent.Kids[parent.Next - 1]);
    parent.KeepsAny = true;
    if (first) parent.Low = done.Low;
    parent.High = done.High;
    if (done.Low == nullptr || done.High == nullptr) parent.Low = parent.High = nullptr;
  }
}

}  // namespace zenta
