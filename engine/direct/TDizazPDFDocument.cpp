#include "engine/direct/TDizazPDFDocument.h"

#include <algorithm>
#include <limits>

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
  if (FPagesDict == nullptr) return 1;
  auto* count = PDFCast<TPDFNumeric>(Resolve(FPagesDict->FindValueByKeyName("Count", false)));
  return count == nullptr ? 1 : std::max(0, count->AsInteger());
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

int64_t TDizazPDFDocument::KidPageCount(int32_t ObjNum) {
  if (auto known = FKidPageCounts.find(ObjNum); known != FKidPageCounts.end()) return known->second;
  TPDFObject* kid = TreeObject(ObjNum);
  int64_t count = 0;
  switch (ClassifyKid(kid)) {
    case TKidKind::kkPage:
      count = 1;
      break;
    case TKidKind::kkNode: {
      auto* number = PDFCast<TPDFNumeric>(
          ResolveTreeValue(PDFCast<TPDFDictionary>(kid)->FindValueByKeyName("Count", false)));
      count = number == nullptr ? 0 : std::max(0, number->AsInteger());
      break;
    }
    case TKidKind::kkNone:
      break;
  }
  FKidPageCounts[ObjNum] = count;
  return count;
}

// The descent by counts from the root. A node that holds exactly as many kids as its /Count says
// usually holds pages only: the kid at the page's place is tried first and taken when it is a page,
// so that finding one page of a flat tree of thousands costs one object, not thousands.
bool TDizazPDFDocument::LocatePage(int32_t Page, TPageLocation& Location) {
  Location = TPageLocation();
  if (FPagesDict == nullptr || FPagesRef == nullptr || Page < 1) return false;
  TPDFDictionary* node = FPagesDict;
  std::unordered_set<int32_t> visited{FPagesRef->ObjNum};
  int64_t remaining = Page;
  while (true) {
    Location.Path.push_back(node);
    auto* kids = PDFCast<TPDFArray>(ResolveTreeValue(node->FindValueByKeyName("Kids", false)));
    if (kids == nullptr) return false;
    auto found = [&](int Index, TPDFIndRef& Ref, TPDFDictionary& Dict) {
      Location.Page = &Dict;
      Location.ObjNum = Ref.ObjNum;
      Location.GenNum = Ref.GenNum;
      Location.Kids = kids;
      Location.Index = Index;
      return true;
    };
    auto* stated = PDFCast<TPDFNumeric>(ResolveTreeValue(node->FindValueByKeyName("Count", false)));
    if (stated != nullptr && stated->AsInteger() == kids->Count() && remaining <= kids->Count()) {
      const int index = static_cast<int>(remaining - 1);
      if (auto* ref = PDFCast<TPDFIndRef>(kids->GetItem(index))) {
        TPDFObject* kid = TreeObject(ref->ObjNum);
        if (ClassifyKid(kid) == TKidKind::kkPage && !visited.contains(ref->ObjNum))
          return found(index, *ref, *PDFCast<TPDFDictionary>(kid));
      }
    }
    int64_t counted = 0;
    TPDFDictionary* next = nullptr;
    // Items are read by index: fetching kids may let the array leave the cache, never free it.
    for (int i = 0; i < kids->Count() && next == nullptr; ++i) {
      auto* ref = PDFCast<TPDFIndRef>(kids->GetItem(i));
      if (ref == nullptr) continue;
      const int64_t count = KidPageCount(ref->ObjNum);
      if (count <= 0) continue;
      if (counted + count < remaining) {
        counted += count;
        continue;
      }
      TPDFObject* kid = TreeObject(ref->ObjNum);
      const TKidKind kind = ClassifyKid(kid);
      if (kind == TKidKind::kkPage) return found(i, *ref, *PDFCast<TPDFDictionary>(kid));
      // A node met again lies on a /Kids cycle.
      if (kind != TKidKind::kkNode || !visited.insert(ref->ObjNum).second) return false;
      remaining -= counted;
      next = PDFCast<TPDFDictionary>(kid);
    }
    if (next == nullptr) return false;
    node = next;
  }
}

bool TDizazPDFDocument::StepToNextPage(TPageLocation& Location) {
  if (Location.Kids == nullptr || Location.Index + 1 >= Location.Kids->Count()) return false;
  auto* ref = PDFCast<TPDFIndRef>(Location.Kids->GetItem(Location.Index + 1));
  if (ref == nullptr) return false;
  TPDFObject* kid = TreeObject(ref->ObjNum);
  if (ClassifyKid(kid) != TKidKind::kkPage) return false;
  Location.Page = PDFCast<TPDFDictionary>(kid);
  Location.ObjNum = ref->ObjNum;
  Location.GenNum = ref->GenNum;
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
  Pages = 0;
  if (FPagesDict == nullptr || FPagesRef == nullptr) return false;
  TPDFStructure& arena = ReaderStructure();
  struct TFrame {
    TPDFDictionary* Node;
    int32_t ObjNum;
    int32_t GenNum;
    TPDFArray* Kids;
    int Next;
    int64_t Pages;
  };
  auto kidsOf = [this](TPDFDictionary* Node) {
    return PDFCast<TPDFArray>(Resolve(Node->FindValueByKeyName("Kids", false)));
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

  std::unordered_set<int32_t> nodes{FPagesRef->ObjNum};
  std::unordered_set<int32_t> pages;
  std::vector<TPDFDictionary*> ancestors{FPagesDict};
  std::vector<TFrame> stack{{FPagesDict, FPagesRef->ObjNum, FPagesRef->GenNum, kidsOf(FPagesDict), 0, 0}};
  mendParent(*FPagesDict, nullptr);
  int64_t total = 0;
  while (!stack.empty()) {
    TFrame& frame = stack.back();
    if (frame.Kids == nullptr || frame.Next >= frame.Kids->Count()) {
      // The node is done: its /Count must say how many pages lie below it.
      auto* count = PDFCast<TPDFNumeric>(Resolve(frame.Node->FindValueByKeyName("Count", false)));
      if (count == nullptr || count->AsDouble() != static_cast<double>(frame.Pages)) {
        frame.Node->Add("Count", arena.NewNumeric(static_cast<double>(ClampToInt32(frame.Pages))));
        MarkChanged(frame.Node);
      }
      FKidPageCounts[frame.ObjNum] = frame.Pages;
      const int64_t below = frame.Pages;
      stack.pop_back();
      ancestors.pop_back();
      if (!stack.empty()) stack.back().Pages += below;
      continue;
    }
    auto* ref = PDFCast<TPDFIndRef>(frame.Kids->GetItem(frame.Next));
    TPDFObject* kid = FindObject(ref);
    const TKidKind kind = ref == nullptr ? TKidKind::kkNone : ClassifyKid(kid);
    if (kind == TKidKind::kkNone) {
      // A kid that is neither a page nor a node by reference shows nothing: it leaves the list,
      // which then agrees with the node's count.
      frame.Kids->Delete(frame.Next);
      MarkChanged(PDFCast<TPDFIndRef>(frame.Node->FindValueByKeyName("Kids", false)) != nullptr
                      ? static_cast<TPDFObject*>(frame.Kids)
                      : frame.Node);
      continue;
    }
    ++frame.Next;
    switch (kind) {
      case TKidKind::kkPage: {
        auto* page = PDFCast<TPDFDictionary>(kid);
        ++frame.Pages;
        ++total;
        // A page listed twice is one page object shown twice: it is visited (and mended) once.
        if (!pages.insert(ref->ObjNum).second) break;
        mendParent(*page, &frame);
        if (Visit) Visit(*page, ancestors);
        break;
      }
      case TKidKind::kkNode: {
        if (!nodes.insert(ref->ObjNum).second) return false;
        auto* node = PDFCast<TPDFDictionary>(kid);
        mendParent(*node, &frame);
        ancestors.push_back(node);
        stack.push_back({node, ref->ObjNum, ref->GenNum, kidsOf(node), 0, 0});
        break;
      }
      case TKidKind::kkNone:
        break;
    }
  }
  Pages = ClampToInt32(total);
  return true;
}

// ---- Extraction ----

// The attributes a page takes from a node between it and the root are written into the page, so
// that it looks the same once the tree is flat. What it takes from the root it still takes there.
void TDizazPDFDocument::KeepInheritedAttributes(const TPageLocation& Location) {
  TPDFDictionary& page = *Location.Page;
  TPDFStructure& arena = ReaderStructure();
  bool changed = false;
  for (std::string_view key : kInheritedKeys) {
    if (page.FindIndexByKeyName(key) >= 0) continue;
    for (size_t i = Location.Path.size(); i-- > 0;) {
      TPDFDictionary* node = Location.Path[i];
      if (node->FindIndexByKeyName(key) < 0) continue;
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
  // A protected file is copied as stored: a copy of a page would carry strings encrypted for
  // another object number, so a page listed again is placed again as it is.
  const bool copyRepeatedPages = !FReader.IsEncrypted();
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
  if (IgnoreOutlines) FRootDict->DeleteEntryByKeyName("Outlines");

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
    TPDFObject* object = ChangedObject(number);
    if (object == nullptr) object = FReader.GetObject(number, &scratch.Next());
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
