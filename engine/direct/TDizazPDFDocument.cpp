#include "engine/direct/TDizazPDFDocument.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/direct/TDizazPDFCatalog.h"
#include "engine/direct/TDizazPDFInfo.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/interactive/TPDFForm.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceWalk.h"
#include "engine/syntax/TPDFScratchArena.h"
#include "engine/xref/PageTreeWalk.h"
#include "engine/xref/TPDFOutputWriter.h"

namespace zenta {
namespace {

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
  return std::any_of(kInheritedPageKeys.begin(), kInheritedPageKeys.end(),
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
  FMadePages.clear();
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
      const int64_t count = index.KidPages(nodeNum, static_cast<int>(i), kid);
      if (count < remaining) {
        remaining -= count;
        continue;
      }
      // A kid showing pages is a page, or a node the walk entered here.
      if (!index.ShowsPage(kid)) {
        next = kid.ObjNum;
        continue;
      }
      return PlacePage(nodeNum, static_cast<int>(i), kid, Location);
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
  if (!FPageIndex->ShowsPage(kid)) return false;
  return PlacePage(entry->first, static_cast<int>(next), kid, Location);
}

bool TDizazPDFDocument::PlacePage(int32_t NodeNum, int Index, const TDizazPDFPageIndex::TKid& Kid,
                                  TPageLocation& Location) {
  TPDFDictionary* page = nullptr;
  int32_t number = Kid.ObjNum;
  int32_t generation = Kid.GenNum;
  if (Kid.Made == TDizazPDFPageIndex::TMade::kNone) {
    page = PDFCast<TPDFDictionary>(TreeObject(number));
    if (TPageTreeShape::Classify(page) != TPageTreeShape::TKidKind::kPage) return false;
  } else {
    number = MadePage(NodeNum, Index, Kid.Made);
    generation = 0;
    page = PDFCast<TPDFDictionary>(ChangedObject(number));
    if (page == nullptr) return false;
  }
  Location.Page = page;
  Location.ObjNum = number;
  Location.GenNum = generation;
  Location.Index = Index;
  return true;
}

TPDFDictionary* TDizazPDFDocument::IndexNode(int32_t Key) {
  if (Key > 0) return PDFCast<TPDFDictionary>(TreeObject(Key));
  // A node written in /Kids: found in its parent's /Kids, by the place the index holds.
  if (FPageIndex == nullptr) return nullptr;
  auto entry = FPageIndex->Nodes.find(Key);
  if (entry == FPageIndex->Nodes.end() || entry->second.Parent == Key) return nullptr;
  TPDFDictionary* parent = IndexNode(entry->second.Parent);
  auto* kids = parent != nullptr
                   ? PDFCast<TPDFArray>(ResolveTreeValue(parent->FindValueByKeyName("Kids", false)))
                   : nullptr;
  return kids != nullptr ? PDFCast<TPDFDictionary>(kids->GetItem(entry->second.Index)) : nullptr;
}

int32_t TDizazPDFDocument::MadePage(int32_t NodeNum, int Index, TDizazPDFPageIndex::TMade Made) {
  const auto at = std::make_pair(NodeNum, Index);
  if (auto made = FMadePages.find(at); made != FMadePages.end()) return made->second;
  TPDFStructure& arena = ReaderStructure();
  TPDFDictionary* page = nullptr;
  if (Made == TDizazPDFPageIndex::TMade::kBlank) {
    page = NewBlankPage(arena, std::max(NodeNum, 0), NodeNum > 0 ? GetGenNum(NodeNum) : 0);
  } else if (TPDFDictionary* node = IndexNode(NodeNum)) {
    // The page written in the node's /Kids, copied: the node's own object stays as it is.
    auto* kids = PDFCast<TPDFArray>(ResolveTreeValue(node->FindValueByKeyName("Kids", false)));
    if (auto* direct = kids != nullptr ? PDFCast<TPDFDictionary>(kids->GetItem(Index)) : nullptr)
      page = PDFCast<TPDFDictionary>(arena.Decode(direct->Output()));
  }
  if (page == nullptr) return 0;
  // Taken for a page without saying so: readers warn about a page without /Type.
  if (page->DictType() != "Page") page->Add("Type", arena.NewName("Page"));
  const int32_t number = AddLocalObject(page)->ObjNum;
  FMadePages.emplace(at, number);
  return number;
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
  FMadePages.clear();
  if (Mend) FTreeChanged = true;
  if (FPagesDict == nullptr || FPagesRef == nullptr) return false;
  TPDFStructure& arena = ReaderStructure();
  // The nodes the walk enters are kept (TreeObject); a page is only looked at, from a scratch
  // arena, unless it is mended or visited.
  TPDFScratchArena scratch;
  TPageTreeSource source;
  source.Resolve = [&](TPDFObject* Value) { return Mend ? Resolve(Value) : ResolveTreeValue(Value); };
  // Only walked for the index, a node is needed while the walk is below it: each is read into an
  // arena of its own, dropped as the walk leaves it (after taking what the index keeps of it), so
  // that the nodes of a deep tree, as many as its pages, are not all held at once.
  std::unordered_map<int32_t, std::pair<std::unique_ptr<TPDFStructure>, TPDFObject*>> nodesBelow;
  std::vector<TLeftNode> left;
  source.FetchKid = [&](TPDFIndRef& Kid) -> TPDFObject* {
    if (Mend || Visit) return FindObject(&Kid);
    if (auto below = nodesBelow.find(Kid.ObjNum); below != nodesBelow.end()) return below->second.second;
    TPDFObject* kid = GetObject(Kid.ObjNum, &scratch.Next());
    if (TPageTreeShape::Classify(kid) != TPageTreeShape::TKidKind::kNode ||
        ChangedObject(Kid.ObjNum) != nullptr)
      return kid;
    auto own = std::make_unique<TPDFStructure>();
    TPDFObject* node = GetObject(Kid.ObjNum, own.get());
    nodesBelow.emplace(Kid.ObjNum, std::make_pair(std::move(own), node));
    return node;
  };
  const auto leftOf = [](const TPageTreeShape::TNode& Node) {
    return TLeftNode{HoldsInheritedAttribute(*Node.Dict), Node.Kids != nullptr, KidsOf(Node.Kids)};
  };
  if (!Mend && !Visit) {
    source.Leave = [&](int Index, const TPageTreeShape::TNode& Node) {
      if (left.size() <= static_cast<size_t>(Index)) left.resize(static_cast<size_t>(Index) + 1);
      left[static_cast<size_t>(Index)] = leftOf(Node);
      if (Node.ObjNum > 0) nodesBelow.erase(Node.ObjNum);
    };
    // A walk that only reads tells a page from its text without parsing it: a split of a few
    // pages of a long file parses only the pages it copies.
    source.IsPage = [this](TPDFIndRef& Kid) {
      if (ChangedObject(Kid.ObjNum) != nullptr) return false;
      return TPageTreeShape::ClassifyText(FReader.GetObjectSource(Kid.ObjNum)) ==
             TPageTreeShape::TKidKind::kPage;
    };
  }
  TPageTreeShape shape = ReadPageTree(*FPagesDict, FPagesRef->ObjNum, FPagesRef->GenNum,
                                      FRootRef != nullptr ? FRootRef->ObjNum : 0, source);
  FMendings = shape.Mendings;
  if (Mend) {
    // A copy of a page object made for each listing after the first: one page object, one place.
    // A protected file read without decryption is copied as stored: a copy would carry strings
    // encrypted for another number.
    if (FReader.ReadsPlain() && !CopyRepeatedPages(shape)) return false;
    TPageTreeMender mender;
    mender.OwnObject = [this](TPDFDictionary& Dict) { return AddLocalObject(&Dict); };
    mender.Changed = [this](TPDFObject& Obj) { MarkChanged(&Obj); };
    MendPageTree(shape, arena, mender);
  }
  if (Visit) {
    std::vector<TPDFDictionary*> ancestors;
    int ancestorsOf = -1;
    for (const TPageTreeShape::TSlot& slot : shape.Slots) {
      const TPageTreeShape::TNode& node = shape.Nodes[static_cast<size_t>(slot.Node)];
      if (slot.Node != ancestorsOf) {
        ancestors.clear();
        for (int at = slot.Node; at >= 0; at = shape.Nodes[static_cast<size_t>(at)].Parent)
          ancestors.push_back(shape.Nodes[static_cast<size_t>(at)].Dict);
        std::reverse(ancestors.begin(), ancestors.end());
        ancestorsOf = slot.Node;
      }
      TPDFDictionary* page = slot.Page;
      if (slot.Kind == TPageTreeShape::TKind::kBlank) page = NewBlankPage(arena, node.ObjNum, node.GenNum);
      if (page != nullptr) Visit(*page, ancestors);
    }
  }
  Pages = ClampToInt32(static_cast<int64_t>(shape.Slots.size()));
  // A mended tree is walked again when asked: the index holds the tree as the file holds it.
  if (!Mend) {
    // A walk that visited the pages kept every node: what the index keeps of them is taken now.
    if (!source.Leave)
      for (const TPageTreeShape::TNode& node : shape.Nodes) left.push_back(leftOf(node));
    FPageIndex = IndexOf(shape, left);
  }
  return true;
}

bool TDizazPDFDocument::CopyRepeatedPages(TPageTreeShape& Shape) {
  TPDFStructure& arena = ReaderStructure();
  std::unordered_set<int32_t> met;
  for (TPageTreeShape::TSlot& slot : Shape.Slots) {
    if (slot.Kind != TPageTreeShape::TKind::kPage || slot.Page == nullptr || met.insert(slot.ObjNum).second)
      continue;
    auto* copy = PDFCast<TPDFDictionary>(arena.Decode(slot.Page->Output()));
    if (copy == nullptr) return false;
    TPDFIndRef* copyRef = AddLocalObject(copy);
    const TPageTreeShape::TNode& node = Shape.Nodes[static_cast<size_t>(slot.Node)];
    node.Kids->Replace(slot.Place, copyRef);
    MarkChanged(PDFCast<TPDFIndRef>(node.Dict->FindValueByKeyName("Kids", false)) != nullptr
                    ? static_cast<TPDFObject*>(node.Kids)
                    : node.Dict);
    slot.ObjNum = copyRef->ObjNum;
    slot.GenNum = copyRef->GenNum;
    slot.Kid = copyRef;
    slot.Page = copy;
  }
  return true;
}

std::shared_ptr<TDizazPDFPageIndex> TDizazPDFDocument::IndexOf(const TPageTreeShape& Shape,
                                                               std::vector<TLeftNode>& Left) {
  auto index = std::make_shared<TDizazPDFPageIndex>();
  std::vector<TDizazPDFPageIndex::TNode*> entries;
  std::vector<int32_t> keys;
  entries.reserve(Shape.Nodes.size());
  keys.reserve(Shape.Nodes.size());
  for (size_t i = 0; i < Shape.Nodes.size(); ++i) {
    const TPageTreeShape::TNode& node = Shape.Nodes[i];
    // A node written in its parent's /Kids goes by a number no object has (see IndexNode).
    const int32_t key = node.ObjNum > 0 ? node.ObjNum : -static_cast<int32_t>(i);
    keys.push_back(key);
    TDizazPDFPageIndex::TNode& entry = index->Nodes[key];
    entry.Pages = node.Pages;
    entry.Parent = node.Parent >= 0 ? keys[static_cast<size_t>(node.Parent)] : 0;
    entry.Index = node.Place;
    entry.Inherits = Left[i].Inherits;
    entry.Kids = std::move(Left[i].Kids);
    if (node.Parent >= 0 && node.ObjNum <= 0)
      entries[static_cast<size_t>(node.Parent)]->Kids[static_cast<size_t>(node.Place)].ObjNum = key;
    entries.push_back(&entry);
  }
  std::vector<size_t> shown(Shape.Nodes.size(), 0);
  for (const TPageTreeShape::TSlot& slot : Shape.Slots) {
    ++shown[static_cast<size_t>(slot.Node)];
    if (slot.Kind == TPageTreeShape::TKind::kPage) {
      index->Pages.insert(slot.ObjNum);
      continue;
    }
    TDizazPDFPageIndex::TKid& kid =
        entries[static_cast<size_t>(slot.Node)]->Kids[static_cast<size_t>(slot.Place)];
    kid.Made = slot.Kind == TPageTreeShape::TKind::kBlank ? TDizazPDFPageIndex::TMade::kBlank
                                                          : TDizazPDFPageIndex::TMade::kDirect;
  }
  for (size_t i = 0; i < Shape.Nodes.size(); ++i)
    entries[i]->AllPages = Left[i].HasKids && shown[i] == entries[i]->Kids.size();
  index->PageCount = static_cast<int64_t>(Shape.Slots.size());
  index->RootNum = FPagesRef->ObjNum;
  // A page or node written in the root's /Kids is read from there (IndexNode): such a root keeps
  // its text.
  const bool holdsDirect =
      std::any_of(index->Nodes[index->RootNum].Kids.begin(), index->Nodes[index->RootNum].Kids.end(),
                  [](const TDizazPDFPageIndex::TKid& Kid) {
                    return Kid.ObjNum < 0 || Kid.Made == TDizazPDFPageIndex::TMade::kDirect;
                  });
  if (holdsDirect) return index;
  // The root without its kids, which the index holds (the dictionary's entries are shared, not
  // copied, on the way to text).
  TPDFDictionary* rest = ReaderStructure().NewDictionary();
  rest->Assign(FPagesDict);
  rest->DeleteEntryByKeyName("Kids");
  index->RootText = rest->Output();
  return index;
}

// ---- Extraction ----

std::vector<TPDFDictionary*> TDizazPDFDocument::NodesAbove(const TPageLocation& Location) {
  std::vector<TPDFDictionary*> nodes;
  nodes.reserve(Location.Path.size());
  for (size_t i = 0; i < Location.Path.size(); ++i) {
    // Only nodes the index saw holding an inherited attribute are read.
    auto entry = FPageIndex->Nodes.find(Location.Path[i]);
    const bool inherits = entry != FPageIndex->Nodes.end() && entry->second.Inherits;
    nodes.push_back(i == 0 ? FPagesDict : inherits ? IndexNode(Location.Path[i]) : nullptr);
  }
  return nodes;
}

// The attributes a page takes from a node between it and the root are written into the page, so
// that it looks the same once the tree is flat. What it takes from the root it still takes there.
void TDizazPDFDocument::KeepInheritedAttributes(const TPageLocation& Location) {
  TPDFDictionary& page = *Location.Page;
  TPDFStructure& arena = ReaderStructure();
  const std::vector<TPDFDictionary*> nodes = NodesAbove(Location);
  bool changed = false;
  for (std::string_view key : kInheritedPageKeys) {
    const TInheritedValue found = FindInherited(page, nodes, key);
    if (found.Holder == nullptr || found.Holder == &page || found.Holder == FPagesDict) continue;
    TPDFObject* value = found.Value;
    if (auto* reference = PDFCast<TPDFIndRef>(value))
      value = arena.NewIndirectRef(reference->ObjNum, reference->GenNum);
    page.Add(key, value);
    changed = true;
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
  // The root of a flat tree hangs under nothing, and is a node even where the file typed it a page
  // (as MendPageTree types it).
  FPagesDict->DeleteEntryByKeyName("Parent");
  if (FPagesDict->DictType() == "Page") FPagesDict->Add("Type", arena.NewName("Pages"));
  MarkChanged(FPagesDict);
  TreeChanged();
  if (IgnoreOutlines) FRootDict->DeleteEntryByKeyName("Outlines");
  DropDestinationsOfOtherPages(kept);
  {
    std::vector<int32_t> pages;
    for (const auto& entry : placed) pages.push_back(entry.first);
    LeaveOutUnpaintedPictures(pages);
  }

  // A page that is not kept is carried (a link or an annotation may name it), but nothing it
  // refers to is: its references become free entries of the output.
  const TReachStep step = [&kept](const TReachedObject& Met) -> TPDFObject* {
    const auto* dict = PDFCast<TPDFDictionary>(&Met.Object);
    return dict != nullptr && dict->DictType() == "Page" && !kept.contains(Met.Number) ? nullptr
                                                                                       : &Met.Object;
  };
  CollectReachable(FRootRef->ObjNum, FExtractList, step);
  Progress(88);
  if (FInfoRef != nullptr) {
    CollectReachable(FInfoRef->ObjNum, FExtractList, step);
    Progress(100);
  }
  return true;
}

// Depth first from Root, each object before what it refers to and references in text order,
// without recursion.
void TDizazPDFDocument::CollectReachable(int32_t Root, TZentaPDFIntegerList2& Reached,
                                         const TReachStep& Step) {
  const int32_t limit = ObjectCount();
  TPDFScratchArena scratch;
  std::vector<int32_t> pending{Root};
  std::vector<int32_t> references;
  while (!pending.empty()) {
    const int32_t number = pending.back();
    pending.pop_back();
    // Numbers outside the file name nothing: there is no object to carry.
    if (number < 1 || number > limit || Reached.Contains(number)) continue;
    Reached.Add(number);
    // Only references matter here: a stream's data is not read.
    TPDFStructure& arena = scratch.Next();
    TPDFObject* object = ChangedObject(number);
    const bool recorded = object != nullptr;
    std::optional<TPDFStoredRange> data;
    if (!recorded) object = FReader.GetObjectHead(number, arena, data);
    // Object and cross-reference streams are written as null: nothing in them leads on.
    if (object == nullptr || IsObjectOrXRefStream(object)) continue;
    TPDFObject* followed = Step ? Step({number, *object, recorded, arena}) : object;
    if (followed == nullptr) continue;
    references.clear();
    CollectReferenceNumbers(followed, references);
    for (auto reference = references.rbegin(); reference != references.rend(); ++reference)
      if (!Reached.Contains(*reference)) pending.push_back(*reference);
    // A protected file's streams are read whole.
    scratch.LetGoAfter(object);
  }
}

}  // namespace zenta
