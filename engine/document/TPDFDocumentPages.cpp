// The document's side of its pages: the page tree, and page deletion with what it mends and the
// objects it drops.
#include <algorithm>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFIndObj.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceWalk.h"
#include "engine/syntax/TPDFScratchArena.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {
namespace {

// Every reference inside Object to one of Gone becomes null.
void NullReferencesTo(TPDFObject* Object, const std::unordered_set<int32_t>& Gone) {
  const auto gone = [&](const TPDFObject* Value) {
    const auto* ref = PDFCast<TPDFIndRef>(Value);
    return ref != nullptr && Gone.contains(ref->ObjNum);
  };
  ForEachContainer(Object, [&](TPDFObject& Container) {
    if (auto* dict = PDFCast<TPDFDictionary>(&Container)) {
      std::vector<std::string> keys;
      for (const TPDFEntry& entry : dict->Entries())
        if (gone(entry.Value)) keys.push_back(entry.Key->Name());
      for (const std::string& key : keys) dict->Add(key, Container.Owner()->NewNull());
    } else if (auto* array = PDFCast<TPDFArray>(&Container)) {
      for (int i = 0; i < array->Count(); ++i)
        if (gone(array->GetItem(i))) array->Replace(i, Container.Owner()->NewNull());
    }
  });
}

// The object number of Dict, 0 when it has none.
int32_t NumberOf(const TPDFDictionary* Dict) {
  return Dict != nullptr && Dict->IsIndirect() ? Dict->IndObjNum() : 0;
}

}  // namespace

TPDFPageTree& TPDFDocument::PageTree() {
  if (!FPageTree)
    FPageTree = std::make_unique<TPDFPageTree>(FStructure, FindPagesDict(), NumberOf(FindCatalog()));
  return *FPageTree;
}

int TPDFDocument::PageCount() { return PageTree().PageCount(); }

bool TPDFDocument::CatalogReachesPages() {
  TPDFPageTree& tree = PageTree();
  TPDFDictionary* pages = FindPagesDict();
  if (pages == nullptr) return tree.PageCount() == 0;
  return tree.ShownBelow(*pages, NumberOf(FindCatalog()));
}

int TPDFDocument::DeletePages(int StartPage, int PageCount) {
  std::vector<int> pages;
  const int64_t last =
      std::min<int64_t>(PageTree().PageCount(), int64_t{StartPage} + std::max(PageCount, 0) - 1);
  for (int64_t p = std::max(StartPage, 1); p <= last; ++p) pages.push_back(static_cast<int>(p));
  return DeletePageList(pages);
}

int TPDFDocument::DeletePageList(const std::vector<int>& Pages) {
  TPDFPageTree& tree = PageTree();
  std::vector<int> pages;
  for (int p : Pages)
    if (p >= 1 && p <= tree.PageCount()) pages.push_back(p);
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  if (pages.empty()) return 0;

  const int countBefore = tree.PageCount();
  const std::unordered_set<int64_t> sharedWithRemoved = SharedResourceKeys(pages);
  // Runs from the last one down, so that the numbers of the runs still to go stay valid.
  std::unordered_set<int32_t> gone;
  for (size_t end = pages.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 && pages[start - 1] == pages[start] - 1) --start;
    for (const TPDFDictionary* page : tree.DeletePages(pages[start], static_cast<int>(end - start)))
      if (page->IsIndirect()) gone.insert(page->IndObjNum());
    end = start;
  }
  // A page taken out under one number and kept under another stays.
  for (int p = 1; p <= tree.PageCount(); ++p) gone.erase(tree.GetPage(p)->IndObjNum());
  FChanged = true;
  std::vector<int32_t> cut(gone.begin(), gone.end());
  UnlinkDeletedPages(gone, cut);
  LeaveOutUnpaintedPictures(sharedWithRemoved);

  std::vector<int32_t> leadingToGone;
  std::vector<int32_t> roots;
  CollectReferenceNumbers(FTrailer, roots);
  const std::vector<int32_t> after = ReachableObjects(std::move(roots), gone, &leadingToGone);
  // Anything else still leading to a deleted page (structure elements, beads) leads nowhere now.
  for (int32_t number : leadingToGone) NullReferencesTo(FindObj(number)->Obj(), gone);
  NullReferencesTo(FTrailer, gone);
  // Every edge taken out leads to a page or to a value noted in cut, all reachable before; what
  // they reach that the trailer no longer does was used only by what was taken out.
  const std::unordered_set<int32_t> kept(after.begin(), after.end());
  const std::vector<int32_t> unused = ReachableObjects(std::move(cut), kept);
  DropObjects(std::unordered_set<int32_t>(unused.begin(), unused.end()), kept);
  // A form model loaded before lists fields that may have gone with the pages.
  if (FAcroForm) ResetForm();
  return countBefore - tree.PageCount();
}

std::vector<int32_t> TPDFDocument::ReachableObjects(std::vector<int32_t> Starts,
                                                    const std::unordered_set<int32_t>& Blocked,
                                                    std::vector<int32_t>* LeadingToBlocked,
                                                    const TParsedAsideEvent& OnParsedAside) {
  std::vector<bool> seen(FIndObjIndex.size(), false);  // by place in the index
  std::vector<int32_t> pending = std::move(Starts);
  std::vector<int32_t> numbers;
  std::string storage;
  // Parsed as the object would be, into arenas let go a few objects later and without stream
  // data: what is reached never depends on what was parsed before, and no copy of the file is
  // kept.
  TPDFScratchArena scratch;
  while (!pending.empty()) {
    const int32_t number = pending.back();
    pending.pop_back();
    if (Blocked.contains(number)) continue;
    const auto found = std::lower_bound(FIndObjIndex.begin(), FIndObjIndex.end(), number);
    if (found == FIndObjIndex.end() || *found != number) continue;
    const auto place = static_cast<size_t>(found - FIndObjIndex.begin());
    if (place >= seen.size()) seen.resize(FIndObjIndex.size(), false);  // an object added on the way
    if (seen[place]) continue;
    seen[place] = true;
    const auto listIndex = static_cast<size_t>(FIndObjKey[place]);
    TPDFIndObj* indirect = FIndObjList[listIndex].get();
    numbers.clear();
    if (indirect->Decoded()) {
      CollectReferenceNumbers(indirect->Obj(), numbers);
    } else {
      TPDFStructure& arena = scratch.Next();
      if (!arena.OnIndObjLookup) arena.OnIndObjLookup = FStructure.OnIndObjLookup;
      const TPDFObject* value = ParseObjectValue(*indirect, arena, storage);
      CollectReferenceNumbers(value, numbers);
      if (OnParsedAside && value != nullptr) OnParsedAside(listIndex, *value);
    }
    if (LeadingToBlocked != nullptr &&
        std::any_of(numbers.begin(), numbers.end(), [&](int32_t n) { return Blocked.contains(n); }))
      LeadingToBlocked->push_back(number);
    pending.insert(pending.end(), numbers.begin(), numbers.end());
  }
  std::vector<int32_t> reached;
  for (size_t place = 0; place < seen.size(); ++place)
    if (seen[place]) reached.push_back(FIndObjIndex[place]);
  return reached;
}

void TPDFDocument::DropObjects(const std::unordered_set<int32_t>& Numbers,
                               const std::unordered_set<int32_t>& Reached) {
  if (Numbers.empty()) return;
  // Object streams whose every object goes, go with them, unless what stays reaches the number:
  // a damaged table may name any object as the stream a compressed one sits in.
  std::unordered_map<int32_t, int> kept;
  for (const auto& indirect : FIndObjList)
    if (indirect->FCompact && !Numbers.contains(indirect->FObjNum)) ++kept[indirect->FObjStrNum];
  std::unordered_set<int32_t> drop = Numbers;
  for (const auto& indirect : FIndObjList)
    if (indirect->FCompact && Numbers.contains(indirect->FObjNum) && !kept.contains(indirect->FObjStrNum) &&
        !Reached.contains(indirect->FObjStrNum))
      drop.insert(indirect->FObjStrNum);
  std::vector<std::pair<int32_t, int32_t>> fired;
  std::erase_if(FIndObjList, [&](const std::unique_ptr<TPDFIndObj>& Indirect) {
    if (!drop.contains(Indirect->FObjNum)) return false;
    fired.emplace_back(Indirect->FObjNum, Indirect->FGenNum);
    return true;
  });
  SortObjectIndex();
  FChanged = true;
  if (OnDeleteObj)
    for (const auto& [number, generation] : fired) OnDeleteObj(number, generation);
}

void TPDFDocument::DeleteIndObj(int32_t ObjNum, int32_t GenNum) {
  const auto it = std::find_if(FIndObjList.begin(), FIndObjList.end(), [&](const auto& Indirect) {
    return Indirect->FObjNum == ObjNum && Indirect->FGenNum == GenNum;
  });
  if (it == FIndObjList.end()) return;
  FIndObjList.erase(it);
  SortObjectIndex();
  FChanged = true;
}

}  // namespace zenta
