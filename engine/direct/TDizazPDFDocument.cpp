#include "engine/direct/TDizazPDFDocument.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/direct/TDizazPDFCatalog.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/interactive/TPDFForm.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceWalk.h"
#include "engine/syntax/TPDFScratchArena.h"

namespace zenta {
namespace {

// The attributes a page takes from the nodes above it.
constexpr std::string_view kInheritedKeys[] = {"Resources", "MediaBox", "CropBox", "Rotate"};

int32_t ClampToInt32(int64_t Value) {
  return static_cast<int32_t>(std::clamp<int64_t>(Value, 0, std::numeric_limits<int32_t>::max()));
}

std::vector<TDizazPDFPageIndex::TKid> KidsOf(const TPDFArray* Kids) {
  std::vector<TDizazPDFPageIndex::TKid> list;
  if (Kids == nullptr) return list;
  list.reserve(static_cast<size_t>(Kids->Count()));
  for (int i = 0; i < Kids->Count(); ++i) {
    const auto* ref = PDFCast<TPDFIndRef>(Kids->GetItem(i));
    list.push_back(ref == nullptr ? TDizazPDFPageIndex::TKid{}
                                  : TDizazPDFPageIndex::TKid{ref->ObjNum, ref->GenNum});
  }
  return list;
}

bool HoldsInheritedAttribute(const TPDFDictionary& Node) {
  return std::any_of(std::begin(kInheritedKeys), std::end(kInheritedKeys),
                     [&](std::string_view Key) { return Node.FindIndexByKeyName(Key) >= 0; });
}

}  // namespace

TDizazPDFDocument::TDizazPDFDocument(TDizazPDFReader& Reader) : FReader(Reader) {
  FReader.OnFindChangedObject = [this](int32_t ObjectNumber) { return ChangedObject(ObjectNumber); };
  ReadCatalog();
  ReadAcroForm();
}

TDizazPDFDocument::~TDizazPDFDocument() { FReader.OnFindChangedObject = nullptr; }

TPDFStructure& TDizazPDFDocument::ReaderStructure() const { return FReader.ReaderStructure(); }

void TDizazPDFDocument::Progress(int32_t Percent) const {
  if (OnProgress) OnProgress(Percent);
}

// ---- Catalog and form ----

void TDizazPDFDocument::ReadCatalog() {
  const TDizazPDFCatalog catalog =
      ReadDizazPDFCatalog(FReader, [this](TPDFIndRef& Reference) { return FindObject(&Reference); });
  FRootRef = catalog.RootRef;
  FRootDict = catalog.RootDict;
  FInfoRef = catalog.InfoRef;
  FInfoDict = catalog.InfoDict;
  FPagesRef = catalog.PagesRef;
  FPagesDict = catalog.PagesDict;
}

void TDizazPDFDocument::ReadAcroForm() {
  if (FRootDict == nullptr) return;
  TPDFObject* value = FRootDict->FindValueByKeyName("AcroForm", false);
  if (auto* direct = PDFCast<TPDFDictionary>(value)) {
    // A form held inside the catalog becomes an object of its own, so that joins can record it.
    FAcroFormRef = AddLocalObject(direct);
    FRootDict->Add("AcroForm", FAcroFormRef);
    MarkChanged(FRootDict);
    FAcroFormDict = direct;
  } else if (auto* reference = PDFCast<TPDFIndRef>(value)) {
    FAcroFormRef = reference;
    FAcroFormDict = PDFCast<TPDFDictionary>(FindObject(reference));
  }
  if (FAcroFormDict == nullptr) return;
  FAcroForm = std::make_unique<TPDFForm>();
  FAcroForm->OnFindObject = [this](TPDFIndRef& Ref) { return TreeObject(Ref.ObjNum); };
  FAcroForm->Load(FAcroFormDict);
}

// ---- The changed table ----

void TDizazPDFDocument::MarkChanged(TPDFObject* Obj) {
  if (Obj == nullptr || Obj->IndObjNum() < 1) return;
  FChanged[Obj->IndObjNum()] = Obj;
  FLargestChanged = std::max(FLargestChanged, Obj->IndObjNum());
  if (OnChanged) OnChanged(Obj->IndObjNum());
}

TPDFObject* TDizazPDFDocument::ChangedObject(int32_t ObjectNumber) const {
  auto found = FChanged.find(ObjectNumber);
  return found == FChanged.end() ? nullptr : found->second;
}

std::vector<int32_t> TDizazPDFDocument::ChangedObjectNumbers() const {
  std::vector<int32_t> numbers;
  numbers.reserve(FChanged.size());
  for (const auto& [number, object] : FChanged) numbers.push_back(number);
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

TPDFIndRef* TDizazPDFDocument::AddLocalObject(TPDFObject* Obj) {
  const int32_t number = ObjectCount() + 1;
  Obj->Own(number, 0);
  MarkChanged(Obj);
  return ReaderStructure().NewIndirectRef(number, 0);
}

// ---- Links of a join ----

void TDizazPDFDocument::MarkLink(const TPDFIndRef* Ref) {
  if (Ref != nullptr) FLinks.insert(Ref);
}

bool TDizazPDFDocument::OwnsNumber(const TPDFIndRef& Ref) const {
  return Ref.ObjNum >= 1 && Ref.ObjNum <= ObjectCount();
}

// ---- Objects ----

TPDFObject* TDizazPDFDocument::GetObject(int32_t ObjectNumber, TPDFStructure* Structure) {
  if (TPDFObject* changed = ChangedObject(ObjectNumber)) return changed;
  return FReader.GetObject(ObjectNumber, Structure);
}

int32_t TDizazPDFDocument::GetGenNum(int32_t ObjectNumber) const {
  if (TPDFObject* changed = ChangedObject(ObjectNumber);
      changed != nullptr && ObjectNumber > FReader.ObjectCount())
    return changed->IndGenNum();
  return FReader.GetGenNum(ObjectNumber);
}

int32_t TDizazPDFDocument::ObjectCount() const {
  return std::max({FReader.ObjectCount(), FLargestChanged, 0});
}

TPDFObject* TDizazPDFDocument::FindObject(TPDFIndRef* Ref) {
  return Ref == nullptr ? nullptr : FReader.GetCachedObject(Ref->ObjNum);
}

TPDFObject* TDizazPDFDocument::Resolve(TPDFObject* Value) {
  if (auto* reference = PDFCast<TPDFIndRef>(Value)) return FindObject(reference);
  return Value;
}

int32_t TDizazPDFDocument::GetEncryptionDictObjNum() const {
  TPDFDictionary* trailer = FReader.TrailerDict();
  auto* reference =
      trailer == nullptr ? nullptr : PDFCast<TPDFIndRef>(trailer->FindValueByKeyName("Encrypt", false));
  return reference == nullptr ? 0 : reference->ObjNum;
}

// ---- Pages ----

int32_t TDizazPDFDocument::PageCount() {
  if (!EnsurePageIndex()) return 1;
  return ClampToInt32(FPageIndex->PageCount);
}

std::shared_ptr<const TDizazPDFPageIndex> TDizazPDFDocument::PageIndex() {
  if (FTreeChanged || !EnsurePageIndex()) return nullptr;
  return FPageIndex;
}

void TDizazPDFDocument::UsePageIndex(std::shared_ptr<const TDizazPDFPageIndex> Index) {
  if (!FTreeChanged) FPageIndex = std::move(Index);
}

TPDFArray* TDizazPDFDocument::PageKids() {
  if (FPagesDict == nullptr) return nullptr;
  TPDFObject* value = FPagesDict->FindValueByKeyName("Kids", false);
  auto* kids = PDFCast<TPDFArray>(Resolve(value));
  if (kids == nullptr) return nullptr;
  MarkChanged(PDFCast<TPDFIndRef>(value) != nullptr ? static_cast<TPDFObject*>(kids) : FPagesDict);
  return kids;
}

TPDFObject* TDizazPDFDocument::GetInheritedValue(TPDFDictionary* Dict, std::string_view Key) {
  // Ancestors are told apart by object number: one the cache let go comes back as a new object.
  std::unordered_set<int32_t> visited;
  if (Dict != nullptr && Dict->IsIndirect()) visited.insert(Dict->IndObjNum());
  while (Dict != nullptr) {
    if (Dict->FindIndexByKeyName(Key) >= 0) return Dict->FindValueByKeyName(Key, false);
    auto* parent = PDFCast<TPDFIndRef>(Dict->FindValueByKeyName("Parent", false));
    if (parent == nullptr || !visited.insert(parent->ObjNum).second) return nullptr;
    Dict = PDFCast<TPDFDictionary>(FindObject(parent));
    MarkChanged(Dict);
  }
  return nullptr;
}

TDizazPDFDocument::TKidKind TDizazPDFDocument::ClassifyKid(const TPDFObject* Kid) {
  const auto* dict = PDFCast<TPDFDictionary>(Kid);
  if (dict == nullptr) return TKidKind::kkNone;
  const std::string type = dict->DictType();
  if (type == "Pages") return TKidKind::kkNode;
  if (type == "Page") return TKidKind::kkPage;
  // Without a /Type, a dictionary with kids is a node and one without is a page.
  if (type.empty()) return dict->FindIndexByKeyName("Kids") >= 0 ? TKidKind::kkNode : TKidKind::kkPage;
  return TKidKind::kkNone;
}

bool TDizazPDFDocument::IsPage(TPDFIndRef* Ref) {
  auto* dict = PDFCast<TPDFDictionary>(FindObject(Ref));
  return dict != nullptr && dict->DictType() == "Page";
}

TPDFObject* TDizazPDFDocument::TreeObject(int32_t ObjectNumber) {
  if (TPDFObject* changed = ChangedObject(ObjectNumber)) return changed;
  if (auto known = FTreeObjects.find(ObjectNumber); known != FTreeObjects.end()) return known->second;
  TPDFObject* object = FReader.GetCachedObject(ObjectNumber);
  if (object != nullptr) FTreeObjects.emplace(ObjectNumber, object);
  return object;
}

TPDFObject* TDizazPDFDocument::ResolveTreeValue(TPDFObject* Value) {
  if (auto* reference = PDFCast<TPDFIndRef>(Value)) return TreeObject(reference->ObjNum);
  return Value;
}

bool TDizazPDFDocument::EnsurePageIndex() {
  if (FPagesDict == nullptr || FPagesRef == nullptr) return false;
  if (FPageIndex != nullptr) return true;
  int32_t pages = 0;
  return WalkPages(false, nullptr, pages);
}

void TDizazPDFDocument::TreeChanged() {
  FTreeChanged = true;
  FPageIndex.reset();
}

// The descent by the page walk's counts from the root, through the kids the index holds: no node
// is read again. In a node whose kids are all pages the page's place is its kid's place: finding
// one page of a flat tree of thousands costs one object.
bool TDizazPDFDocument::LocatePage(int32_t Page, TPageLocation& Location) {
  Location = TPageLocation();
  if (Page < 1 || !EnsurePageIndex() || Page > FPageIndex->PageCount) return false;
  const std::shared_ptr<const TDizazPDFPageIndex> held = FPageIndex;
  const TDizazPDFPageIndex& index = *held;
  int32_t nodeNum = FPagesRef->ObjNum;
  int64_t remaining = Page;
  while (true) {
    Location.Path.push_back(nodeNum);
    auto entry = index.Nodes.find(nodeNum);
    if (entry == index.Nodes.end()) return false;
    const std::vector<TDizazPDFPageIndex::TKid>& kids = entry->second.Kids;
    size_t first = 0;
    if (entry->second.AllPages && remaining <= static_cast<int64_t>(kids.size())) {
      first = static_cast<size_t>(remaining - 1);
      remaining = 1;
    }
    int32_t next = 0;
    for (size_t i = first; i < kids.size() && next == 0; ++i) {
      const TDizazPDFPageIndex::TKid& kid = kids[i];
      const int64_t count = index.KidPages(nodeNum, static_cast<int>(i), kid.ObjNum);
      if (count < remaining) {
        remaining -= count;
        continue;
      }
      // A kid showing pages is a page, or a node the walk entered here.
      if (!index.Pages.contains(kid.ObjNum)) {
        next = kid.ObjNum;
        continue;
      }
      auto* page = PDFCast<TPDFDictionary>(TreeObject(kid.ObjNum));
      if (ClassifyKid(page) != TKidKind::kkPage) return false;
      Location.Page = page;
      Location.ObjNum = kid.ObjNum;
      Location.GenNum = kid.GenNum;
      Location.Index = static_cast<int>(i);
      return true;
    }
    if (next == 0) return false;
    nodeNum = next;
  }
}

bool TDizazPDFDocument::StepToNextPage(TPageLocation& Location) {
  if (Location.Path.empty() || FPageIndex == nullptr) return false;
  auto entry = FPageIndex->Nodes.find(Location.Path.back());
  if (entry == FPageIndex->Nodes.end()) return false;
  const auto next = static_cast<size_t>(Location.Index + 1);
  if (Location.Index < 0 || next >= entry->second.Kids.size()) return false;
  const TDizazPDFPageIndex::TKid kid = entry->second.Kids[next];
  if (!FPageIndex->Pages.contains(kid.ObjNum)) return false;
  auto* page = PDFCast<TPDFDictionary>(TreeObject(kid.ObjNum));
  if (ClassifyKid(page) != TKidKind::kkPage) return false;
  Location.Page = page;
  Location.ObjNum = kid.ObjNum;
  Location.GenNum = kid.GenNum;
  ++Location.Index;
  return true;
}

TPDFIndRef* TDizazPDFDocument::FindPageRef(int32_t Page) {
  TPageLocation location;
  if (!LocatePage(Page, location)) return nullptr;
  return ReaderStructure().NewIndirectRef(location.ObjNum, location.GenNum);
}

TPDFIndRef* TDizazPDFDocument::GetNextPageRef(int32_t Page, TPDFIndRef* PrevRef) {
  auto* previous = PDFCast<TPDFDictionary>(FindObject(PrevRef));
  auto* parent = previous == nullptr
                     ? nullptr
                     : PDFCast<TPDFDictionary>(
                           Resolve(PDFCast<TPDFIndRef>(previous->FindValueByKeyName("Parent", false))));
  auto* kids =
      parent == nullptr ? nullptr : PDFCast<TPDFArray>(Resolve(parent->FindValueByKeyName("Kids", false)));
  if (kids != nullptr) {
    for (int i = 0; i + 1 < kids->Count(); ++i) {
      auto* item = PDFCast<TPDFIndRef>(kids->GetItem(i));
      if (item == nullptr || item->ObjNum != PrevRef->ObjNum || item->GenNum != PrevRef->GenNum) continue;
      auto* next = PDFCast<TPDFIndRef>(kids->GetItem(i + 1));
      if (next != nullptr && IsPage(next))
        return ReaderStructure().NewIndirectRef(next->ObjNum, next->GenNum);
      break;
    }
  }
  return FindPageRef(Page);
}

bool TDizazPDFDocument::WalkPageTree(const TPageVisitor& Visit, int32_t& Pages) {
  return WalkPages(true, Visit, Pages);
}

bool TDizazPDFDocument::WalkPages(bool Mend, const TPageVisitor& Visit, int32_t& Pages) {
  Pages = 0;
  FPageIndex.reset();
  if (Mend) FTreeChanged = true;
  if (FPagesDict == nullptr || FPagesRef == nullptr) return false;
  auto index = std::make_shared<TDizazPDFPageIndex>();
  TPDFStructure& arena = ReaderStructure();
  struct TFrame {
    TPDFDictionary* Node;
    int32_t ObjNum;
    int32_t GenNum;
    TPDFArray* Kids;
    int Next;
    TDizazPDFPageIndex::TNode Entry;
  };
  // The nodes the walk enters are kept (TreeObject); a page is only looked at, unless mended.
  TPDFScratchArena scratch;
  auto kidObject = [&](TPDFIndRef* Ref) -> TPDFObject* {
    if (Mend) return FindObject(Ref);
    TPDFObject* kid = GetObject(Ref->ObjNum, &scratch.Next());
    return ClassifyKid(kid) == TKidKind::kkNode ? TreeObject(Ref->ObjNum) : kid;
  };
  auto kidsOf = [&](TPDFDictionary* Node) {
    return PDFCast<TPDFArray>(Mend ? Resolve(Node->FindValueByKeyName("Kids", false))
                                   : ResolveTreeValue(Node->FindValueByKeyName("Kids", false)));
  };
  // The object that holds a node's kids: the array when it is an object of its own.
  auto kidsHolder = [](const TFrame& Frame) -> TPDFObject* {
    return PDFCast<TPDFIndRef>(Frame.Node->FindValueByKeyName("Kids", false)) != nullptr
               ? static_cast<TPDFObject*>(Frame.Kids)
               : Frame.Node;
  };
  // Every node the walk passes through is made to name its parent; the root names none.
  auto mendParent = [&](TPDFDictionary& Dict, const TFrame* Parent) {
    auto* stated = PDFCast<TPDFIndRef>(Dict.FindValueByKeyName("Parent", false));
    if (Parent == nullptr) {
      if (Dict.FindIndexByKeyName("Parent") < 0) return;
      Dict.DeleteEntryByKeyName("Parent");
    } else if (stated != nullptr && stated->ObjNum == Parent->ObjNum) {
      return;
    } else {
      Dict.Add("Parent", arena.NewIndirectRef(Parent->ObjNum, Parent->GenNum));
    }
    MarkChanged(&Dict);
  };
  // A copy of a page object made for each listing after the first: one page object, one place.
  const bool copyRepeatedPages = Mend && FReader.ReadsPlain();

  std::unordered_set<int32_t> nodes{FPagesRef->ObjNum};
  std::unordered_set<int32_t> pages;
  std::vector<TPDFDictionary*> ancestors{FPagesDict};
  std::vector<TFrame> stack{{FPagesDict, FPagesRef->ObjNum, FPagesRef->GenNum, kidsOf(FPagesDict), 0, {}}};
  if (Mend) mendParent(*FPagesDict, nullptr);
  int64_t total = 0;
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    if (frame.Kids == nullptr || frame.Next >= frame.Kids->Count()) {
      // The node is done: its /Count must say how many pages lie below it.
      if (Mend) {
        auto* count = PDFCast<TPDFNumeric>(Resolve(frame.Node->FindValueByKeyName("Count", false)));
        if (count == nullptr || count->AsDouble() != static_cast<double>(frame.Entry.Pages)) {
          frame.Node->Add("Count", arena.NewNumeric(static_cast<double>(ClampToInt32(frame.Entry.Pages))));
          MarkChanged(frame.Node);
        }
      }
      if (frame.Kids == nullptr) frame.Entry.AllPages = false;
      frame.Entry.Kids = KidsOf(frame.Kids);
      frame.Entry.Inherits = HoldsInheritedAttribute(*frame.Node);
      const int64_t below = frame.Entry.Pages;
      index->Nodes[frame.ObjNum] = std::move(frame.Entry);
      stack.pop_back();
      ancestors.pop_back();
      if (!stack.empty()) stack.back().Entry.Pages += below;
      continue;
    }
    const int place = frame.Next;
    auto* ref = PDFCast<TPDFIndRef>(frame.Kids->GetItem(place));
    TPDFObject* kid = nullptr;
    TKidKind kind = TKidKind::kkNone;
    // A page met before is known without a fetch (a page may be listed a great many times).
    if (ref != nullptr && !Mend && pages.contains(ref->ObjNum)) {
      kind = TKidKind::kkPage;
    } else if (ref != nullptr) {
      kid = kidObject(ref);
      kind = ClassifyKid(kid);
    }
    // A node met again (on a cycle, or listed twice) or beyond the depth shows nothing more.
    if (kind == TKidKind::kkNode && (stack.size() > kMaxPageTreeDepth || nodes.contains(ref->ObjNum)))
      kind = TKidKind::kkNone;
    if (kind == TKidKind::kkNone) {
      frame.Entry.AllPages = false;
      if (Mend) {
        // It leaves the list, which then agrees with the node's count.
        frame.Kids->Delete(place);
        MarkChanged(kidsHolder(frame));
      } else {
        ++frame.Next;
      }
      continue;
    }
    ++frame.Next;
    if (kind == TKidKind::kkPage) {
      auto* page = PDFCast<TPDFDictionary>(kid);
      ++frame.Entry.Pages;
      ++total;
      if (pages.insert(ref->ObjNum).second) {
        index->Pages.insert(ref->ObjNum);
        if (Mend) mendParent(*page, &frame);
        if (Visit) Visit(*page, ancestors);
      } else if (copyRepeatedPages) {
        auto* copy = PDFCast<TPDFDictionary>(arena.Decode(page->Output()));
        if (copy == nullptr) return false;
        TPDFIndRef* copyRef = AddLocalObject(copy);
        frame.Kids->Replace(place, copyRef);
        MarkChanged(kidsHolder(frame));
        index->Pages.insert(copyRef->ObjNum);
        mendParent(*copy, &frame);
        if (Visit) Visit(*copy, ancestors);
      }
      continue;
    }
    nodes.insert(ref->ObjNum);
    frame.Entry.AllPages = false;
    auto* node = PDFCast<TPDFDictionary>(kid);
    if (Mend) mendParent(*node, &frame);
    ancestors.push_back(node);
    TDizazPDFPageIndex::TNode entry;
    entry.Parent = frame.ObjNum;
    entry.Index = place;
    // frame may move with the stack's storage from here on.
    stack.push_back({node, ref->ObjNum, ref->GenNum, kidsOf(node), 0, entry});
  }
  index->PageCount = total;
  index->RootNum = FPagesRef->ObjNum;
  if (!Mend) {
    // The root without its kids, which the index holds (the dictionary's entries are shared, not
    // copied, on the way to text).
    TPDFDictionary* rest = arena.NewDictionary();
    rest->Assign(FPagesDict);
    rest->DeleteEntryByKeyName("Kids");
    index->RootText = rest->Output();
  }
  FPageIndex = std::move(index);
  Pages = ClampToInt32(total);
  return true;
}

// ---- Extraction ----

// The attributes a page takes from a node between it and the root are written into the page, so
// that it looks the same once the tree is flat. What it takes from the root it still takes there.
void TDizazPDFDocument::KeepInheritedAttributes(const TPageLocation& Location) {
  TPDFDictionary& page = *Location.Page;
  TPDFStructure& arena = ReaderStructure();
  // Only nodes the index saw holding an inherited attribute are read.
  auto nodeAt = [&](size_t I) -> TPDFDictionary* {
    if (I == 0) return FPagesDict;
    auto entry = FPageIndex->Nodes.find(Location.Path[I]);
    if (entry == FPageIndex->Nodes.end() || !entry->second.Inherits) return nullptr;
    return PDFCast<TPDFDictionary>(TreeObject(Location.Path[I]));
  };
  bool changed = false;
  for (std::string_view key : kInheritedKeys) {
    if (page.FindIndexByKeyName(key) >= 0) continue;
    for (size_t i = Location.Path.size(); i-- > 0;) {
      TPDFDictionary* node = nodeAt(i);
      if (node == nullptr || node->FindIndexByKeyName(key) < 0) continue;
      if (i == 0) break;
      TPDFObject* value = node->FindValueByKeyName(key, false);
      if (auto* reference = PDFCast<TPDFIndRef>(value))
        value = arena.NewIndirectRef(reference->ObjNum, reference->GenNum);
      page.Add(key, value);
      changed = true;
      break;
    }
  }
  if (changed) MarkChanged(&page);
}

bool TDizazPDFDocument::ExtractObjects(const TZentaPDFPageList& PageList, bool IgnoreOutlines) {
  FExtractList = TZentaPDFIntegerList2();
  if (FRootDict == nullptr || FRootRef == nullptr || FPagesDict == nullptr || FPagesRef == nullptr)
    return false;
  TPDFStructure& arena = ReaderStructure();
  const auto n = static_cast<int64_t>(PageList.size());

  // The pages first: the tree and the catalog change only once every listed page is found.
  std::vector<std::pair<int32_t, int32_t>> placed;  // number, generation
  std::unordered_set<int32_t> kept;
  std::unordered_set<int32_t> pinned;
  // A protected file read without decryption is copied as stored: a copy of a page would carry
  // strings encrypted for another object number, so a page listed again is placed again as it is.
  const bool copyRepeatedPages = FReader.ReadsPlain();
  TPageLocation location;
  for (size_t i = 0; i < PageList.size(); ++i) {
    Progress(static_cast<int32_t>(static_cast<int64_t>(i) * 33 / n));
    const int32_t page = PageList[i];
    const bool next = i > 0 && location.Page != nullptr && page == PageList[i - 1] + 1;
    if (!(next && StepToNextPage(location)) && !LocatePage(page, location)) return false;
    if (pinned.insert(location.ObjNum).second) KeepInheritedAttributes(location);
    if (kept.contains(location.ObjNum) && copyRepeatedPages) {
      auto* copy = PDFCast<TPDFDictionary>(arena.Decode(location.Page->Output()));
      if (copy == nullptr) return false;
      TPDFIndRef* copyRef = AddLocalObject(copy);
      placed.emplace_back(copyRef->ObjNum, 0);
      kept.insert(copyRef->ObjNum);
      continue;
    }
    placed.emplace_back(location.ObjNum, location.GenNum);
    kept.insert(location.ObjNum);
  }
  Progress(33);

  MarkChanged(FRootDict);
  if (FReader.IsEncrypted())
    if (const int32_t encrypt = GetEncryptionDictObjNum(); encrypt > 0) FExtractList.Add(encrypt);
  for (size_t b = 0; b < placed.size(); ++b) {
    Progress(static_cast<int32_t>(33 + static_cast<int64_t>(b) * 33 / n));
    if (auto* page = PDFCast<TPDFDictionary>(GetObject(placed[b].first, nullptr))) {
      page->Add("Parent", arena.NewIndirectRef(FPagesRef->ObjNum, FPagesRef->GenNum));
      MarkChanged(page);
    }
  }
  TPDFArray* kids = arena.NewArray();
  for (const auto& [number, generation] : placed) kids->Add(arena.NewIndirectRef(number, generation));
  FPagesDict->Add("Kids", kids);
  FPagesDict->Add("Count", arena.NewNumeric(static_cast<double>(placed.size())));
  // The root of a flat tree hangs under nothing.
  FPagesDict->DeleteEntryByKeyName("Parent");
  MarkChanged(FPagesDict);
  TreeChanged();
  if (IgnoreOutlines) FRootDict->DeleteEntryByKeyName("Outlines");
  DropDestinationsOfOtherPages(kept);

  CollectReachableObjects(FRootRef->ObjNum, kept);
  Progress(88);
  if (FInfoRef != nullptr) {
    CollectReachableObjects(FInfoRef->ObjNum, kept);
    Progress(100);
  }
  return true;
}

// Depth first from ObjectNumber, each object before what it refers to and references in text
// order, without recursion. A page that is not kept is carried (a link or an annotation may name
// it) but nothing it refers to is followed.
void TDizazPDFDocument::CollectReachableObjects(int32_t ObjectNumber,
                                                const std::unordered_set<int32_t>& KeptPages) {
  const int32_t limit = ObjectCount();
  TPDFScratchArena scratch;
  std::vector<int32_t> pending{ObjectNumber};
  std::vector<int32_t> references;
  while (!pending.empty()) {
    const int32_t number = pending.back();
    pending.pop_back();
    // Numbers outside the file name nothing: there is no object to carry.
    if (number < 1 || number > limit || FExtractList.Contains(number)) continue;
    FExtractList.Add(number);
    // Only references matter here: a stream's data is not read.
    TPDFObject* object = ChangedObject(number);
    std::optional<TPDFStoredRange> data;
    if (object == nullptr) object = FReader.GetObjectHead(number, scratch.Next(), data);
    if (object == nullptr) continue;
    if (auto* dict = PDFCast<TPDFDictionary>(object);
        dict != nullptr && dict->DictType() == "Page" && !KeptPages.contains(number))
      continue;
    references.clear();
    CollectReferenceNumbers(object, references);
    for (auto reference = references.rbegin(); reference != references.rend(); ++reference)
      if (!FExtractList.Contains(*reference)) pending.push_back(*reference);
  }
}

}  // namespace zenta
