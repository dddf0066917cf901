// The page index, the selected page, page sizes, inherited attributes and resource registration.
#include "engine/document/TPDFPageTree.h"

#include <cmath>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/images/TPDFImage.h"
#include "engine/document/ContentNesting.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {
namespace {

// Reads one entry of a box array, following one reference. Anything that is not a finite number
// counts as 0, e.g. [0 0 /x 792] gives 0 at index 2.
double NumberAt(const TPDFArray& Array, int Index) {
  TPDFObject* item = Array.GetItem(Index);
  if (auto* ref = PDFCast<TPDFIndRef>(item)) item = ref->Obj();
  const auto* number = PDFCast<TPDFNumeric>(item);
  return number != nullptr && std::isfinite(number->AsDouble()) ? number->AsDouble() : 0;
}

}  // namespace

TPDFPageTree::TPDFPageTree(TPDFStructure& Structure, TPDFDictionary* Pages, int32_t CatalogNum)
    : FStructure(Structure),
      FPagesDict(Pages),
      FCatalogNum(CatalogNum),
      FPainter(std::make_unique<TPDFPainter>(this)) {
  FPainter->PDFPrecNum = FStructure.PDFPrecNum;
  // Every painter edit is written back into the selected layer through PainterChange.
  FPainter->OnChange = [this](TPDFPainter&) { PainterChange(); };
  // Annotations resolve their page references with this tree's FindPage.
  FAnnots.OnFindPage = [this](TPDFIndRef* Ref) { return FindPage(Ref); };
  // Reindex must come first: SetPage checks the page number against the slots it builds.
  Reindex();
  SetPage(1);
}

TPDFPageTree::~TPDFPageTree() = default;

// Asks the structure to give Obj an object number. Returns null when FireNewIndObj refuses.
TPDFIndRef* TPDFPageTree::Register(TPDFObject* Obj) {
  int32_t number = 0;
  int32_t generation = 0;
  if (!FStructure.FireNewIndObj(this, Obj, number, generation)) return nullptr;
  return FStructure.NewIndirectRef(number, generation);
}

// Rebuilds the index and deselects: FPage becomes 0, and nothing can be drawn until SetPage.
void TPDFPageTree::ForgetPages() {
  Reindex();
  FPage = 0;
  FPageDict = nullptr;
  FPageContent.clear();
  FLayer = 0;
  FCanDraw = false;
  FGotPageSize = false;
  FAnnots.Clear();
}

void TPDFPageTree::Reindex() {
  FSlots.clear();
  FNodes.clear();
  FPageOfObject.clear();
  // Resetting the mendings keeps old ones from outliving the pages they described when there is no
  // Pages dictionary.
  FMendings = TPageTreeMendings();
  if (FPagesDict == nullptr) return;
  TPageTreeShape shape = WalkBelow(*FPagesDict, FCatalogNum);
  TPageTreeMender mender;
  mender.OwnObject = [this](TPDFDictionary& Dict) { return Register(&Dict); };
  // Mending may give new objects numbers through Register before the slots are read.
  MendPageTree(shape, FStructure, mender);
  FMendings = shape.Mendings;
  FSlots.reserve(shape.Slots.size());
  for (const TPageTreeShape::TSlot& slot : shape.Slots) {
    // A blank or direct page that could not be made an object of its own is not shown.
    if (slot.Kid == nullptr || slot.Page == nullptr) continue;
    const TPageTreeShape::TNode& node = shape.Nodes[static_cast<size_t>(slot.Node)];
    // Each shown slot keeps its page, the reference that lists it, its node's Kids, and the node's
    // dictionary and index.
    FSlots.push_back({slot.Page, slot.Kid, node.Kids, node.Dict, slot.Node});
  }
  FNodes = std::move(shape.Nodes);
  // From the last page back: each object's entry holds the listing after the one at hand, and in
  // the end its first.
  FPageOfObject.reserve(FSlots.size());
  // Example: one object listed at pages 2 and 5. At i=4 it gets NextListing 0 and the entry
  // becomes 5; at i=1 it gets NextListing 5 and the entry becomes 2. The chain is 2, then 5, then
  // 0, which ends it.
  for (size_t i = FSlots.size(); i-- > 0;) {
    int& listing = FPageOfObject[FSlots[i].Kid->ObjNum];
    FSlots[i].NextListing = listing;
    listing = static_cast<int>(i) + 1;
  }
}

// Reads the tree with references resolved. The root's own number is passed only when it is a
// numbered object, else 0.
TPageTreeShape TPDFPageTree::WalkBelow(TPDFDictionary& Pages, int32_t CatalogNum) {
  TPageTreeSource source;
  source.Resolve = [](TPDFObject* Value) -> TPDFObject* {
    auto* ref = PDFCast<TPDFIndRef>(Value);
    return ref != nullptr ? ref->Obj() : Value;
  };
  source.FetchKid = [](TPDFIndRef& Kid) { return Kid.Obj(); };
  const bool numbered = Pages.IsIndirect();
  return ReadPageTree(Pages, numbered ? Pages.IndObjNum() : 0, numbered ? Pages.IndGenNum() : 0, CatalogNum,
                      source);
}

// True only when walking Pages lists the same page dictionaries in the same order as the current
// index.
bool TPDFPageTree::ShownBelow(TPDFDictionary& Pages, int32_t CatalogNum) const {
  const TPageTreeShape shape = WalkBelow(Pages, CatalogNum);
  if (shape.Slots.size() != FSlots.size()) return false;
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (shape.Slots[i].Page != FSlots[i].Page) return false;
  return true;
}

TPDFDictionary* TPDFPageTree::GetPage(int PageNum) const {
  const TPageSlot* slot = Slot(PageNum);
  return slot != nullptr ? slot->Page : nullptr;
}

// Page numbers are 1-based; anything outside 1..PageCount gives null.
const TPDFPageTree::TPageSlot* TPDFPageTree::Slot(int PageNum) const {
  return PageNum >= 1 && PageNum <= PageCount() ? &FSlots[static_cast<size_t>(PageNum) - 1] : nullptr;
}

TPDFIndRef* TPDFPageTree::GetPageRef(int PageNum) const {
  const TPageSlot* slot = Slot(PageNum);
  return slot != nullptr ? slot->Kid : nullptr;
}

// The map gives the object's first listing, which counts only if the generation matches too.
// Otherwise OnFindPage decides, or the result is 0.
int TPDFPageTree::FindPage(const TPDFIndRef* PageRef) const {
  if (PageRef != nullptr) {
    const auto it = FPageOfObject.find(PageRef->ObjNum);
    if (it != FPageOfObject.end() &&
        FSlots[static_cast<size_t>(it->second) - 1].Kid->GenNum == PageRef->GenNum)
      return it->second;
  }
  return OnFindPage ? OnFindPage(const_cast<TPDFIndRef*>(PageRef)) : 0;
}

int TPDFPageTree::FirstListing(int PageNum) const {
  const TPageSlot* slot = Slot(PageNum);
  if (slot == nullptr) return 0;
  const auto it = FPageOfObject.find(slot->Kid->ObjNum);
  // An object missing from the map falls back to the page number itself.
  return it != FPageOfObject.end() ? it->second : PageNum;
}

TPDFArray* TPDFPageTree::KidsArray() const {
  return FPagesDict != nullptr ? PDFCast<TPDFArray>(FPagesDict->FindValueByKeyName("Kids", true)) : nullptr;
}

TInheritedValue TPDFPageTree::Inherited(int PageNum, std::string_view Key) const {
  const TPageSlot* slot = Slot(PageNum);
  if (slot == nullptr) return {};
  // The search covers the page and the nodes from the root down to the page's node.
  return FindInherited(*slot->Page, NodesDownTo(FNodes, slot->Node), Key,
                       [](TPDFObject* Value) { return PDFCast<TPDFIndRef>(Value)->Obj(); });
}

TPDFObject* TPDFPageTree::InheritedValue(int PageNum, std::string_view Key) const {
  TPDFObject* value = Inherited(PageNum, Key).Value;
  if (auto* ref = PDFCast<TPDFIndRef>(value)) value = ref->Obj();
  return value != nullptr && value->SpyType() == '0' ? nullptr : value;
}

// False when the page or the inherited box is missing. Each of the four numbers goes through
// NumberAt.
bool TPDFPageTree::PageBox(int PageNum, std::string_view Key, double Box[4]) const {
  TPDFDictionary* page = GetPage(PageNum);
  auto* box = page != nullptr ? PDFCast<TPDFArray>(InheritedValue(PageNum, Key)) : nullptr;
  if (box == nullptr) return false;
  for (int i = 0; i < 4; ++i) Box[i] = NumberAt(*box, i);
  return true;
}

int TPDFPageTree::PageRotation(int PageNum) const {
  TPDFDictionary* page = GetPage(PageNum);
  const auto* rotate = page != nullptr ? PDFCast<TPDFNumeric>(InheritedValue(PageNum, "Rotate")) : nullptr;
  // A missing or non-numeric Rotate gives 0.
  return rotate != nullptr ? rotate->AsInteger() : 0;
}

// ---- Selection ---------------------------------------------------------------------------------

void TPDFPageTree::SetPage(int Value) {
  FGotPageSize = false;
  // An out-of-range number keeps the current page: with 3 pages, SetPage(7) reselects FPage. If
  // FPage is 0, the result is no page.
  if (Value < 1 || Value > PageCount()) Value = FPage;
  FCanDraw = false;
  TPDFDictionary* page = GetPage(Value);
  // Combined layers count only for the page they were combined on.
  if (page != FPageDict) FLayersCombined = false;
  FPageDict = page;
  FPageContent.clear();
  FLayer = 0;
  FLayersPending = false;
  FAnnots.Clear();
  if (page == nullptr) {
    FPage = 0;
    if (OnPageAccess) OnPageAccess(nullptr);
    return;
  }
  FPage = Value;
  if (auto* annots = PDFCast<TPDFArray>(page->FindValueByKeyName("Annots", true))) FAnnots.Attach(annots);
  // The page stays as it is until something is drawn: a selected page that gets nothing keeps
  // its content streams, and a file saved after only looking at it keeps its objects.
  const TPDFObject* contents = page->FindValueByKeyName("Contents", false);
  // Drawing is allowed only when Contents is missing, an array or a reference. Layer setup waits
  // for PrepareLayers; any other direct value leaves FCanDraw false.
  if (contents == nullptr || PDFCast<TPDFArray>(contents) != nullptr ||
      PDFCast<TPDFIndRef>(contents) != nullptr) {
    FLayersPending = true;
    FCanDraw = true;
    // The painter starts empty for the new page.
    LoadPainter(std::string());
  }
  if (OnPageAccess) OnPageAccess(page);
}

void TPDFPageTree::PrepareLayers() {
  // Runs once per selection, on the first call that needs layers.
  if (!FLayersPending) return;
  FLayersPending = false;
  FCanDraw = false;
  TPDFArray* contents = ContentsArray();
  if (contents == nullptr) return;
  const int count = contents->Count();
  auto* lastRef = PDFCast<TPDFIndRef>(contents->GetItem(count - 1));
  auto* last = lastRef != nullptr ? PDFCast<TPDFStream>(lastRef->Obj()) : nullptr;
  // An engine layer carries the LC name that NewEngineLayer writes.
  const bool engineLayer = last != nullptr && last->Dictionary() != nullptr &&
                           last->Dictionary()->StringValue("LC") == "aLVM" &&
                           PDFCast<TPDFName>(last->Dictionary()->FindValueByKeyName("LC", true)) != nullptr;
  // A new layer is added when the last item is not a stream, when it is not an engine layer and
  // UseUnsafeLayers is off, or when it is over kMaxLayerBytes and layers have not been combined.
  const bool needLayer = last == nullptr || (!UseUnsafeLayers && !engineLayer) ||
                         (last->Stream().size() > kMaxLayerBytes && !FLayersCombined);
  if (needLayer) {
    // An empty array gets one plain engine layer. Existing content is wrapped instead.
    if (count == 0)
      contents->Add(NewEngineLayer(std::string()));
    else
      AppendIsolatedLayer(*contents);
  }
  LoadLayers(*contents);
  if (FPageContent.empty()) return;
  // The last layer is the one the painter writes to.
  FLayer = LayerCount();
  // What was drawn since the selection goes after the layer's own content.
  FPainter->PrependSource(FPageContent.back()->GetDecodedStream());
  FCanDraw = true;
}

int TPDFPageTree::LayerCount() {
  PrepareLayers();
  return static_cast<int>(FPageContent.size());
}

int TPDFPageTree::Layer() {
  PrepareLayers();
  return FLayer;
}

// Gives the selected page a direct Contents array of its own. A missing entry becomes a new empty
// array, a direct array is used as is, a referenced array is copied, and a referenced stream is
// wrapped. Any other direct value gives null.
TPDFArray* TPDFPageTree::ContentsArray() {
  if (FPageDict == nullptr) return nullptr;
  TPDFObject* value = FPageDict->FindValueByKeyName("Contents", false);
  if (value == nullptr) {
    TPDFArray* contents = FStructure.NewArray();
    FPageDict->Add("Contents", contents);
    return contents;
  }
  if (auto* contents = PDFCast<TPDFArray>(value)) return contents;
  auto* ref = PDFCast<TPDFIndRef>(value);
  if (ref == nullptr) return nullptr;
  TPDFArray* contents = FStructure.NewArray();
  if (auto* shared = PDFCast<TPDFArray>(ref->Obj())) {
    // Pages may share an array held by reference: this page gets its own copy.
    for (TPDFObject* item : shared->Items())
      if (auto* itemRef = PDFCast<TPDFIndRef>(item))
        contents->Add(FStructure.NewIndirectRef(itemRef->ObjNum, itemRef->GenNum));
  } else {
    // A single referenced stream becomes the array's one item.
    contents->Add(FStructure.NewIndirectRef(ref->ObjNum, ref->GenNum));
  }
  FPageDict->Add("Contents", contents);
  return contents;
}

TPDFIndRef* TPDFPageTree::NewEngineLayer(std::string Text, TPDFStream** Stream) {
  TPDFStream* layer = FStructure.NewStream(std::move(Text), false);
  layer->Dictionary()->Add("LC", FStructure.NewName("aLVM"));
  if (Stream != nullptr) *Stream = layer;
  return Register(layer);
}

// Example: open starts at 1 for the "q" to be inserted. If the existing streams leave one more
// level unclosed, open ends at 2, and the closing layer holds "Q\nQ\n".
void TPDFPageTree::AppendIsolatedLayer(TPDFArray& Contents) {
  // The levels open after a leading "q" and the content there is so far.
  int open = 1;
  for (TPDFObject* item : Contents.Items()) {
    auto* ref = PDFCast<TPDFIndRef>(item);
    if (const auto* stream = ref != nullptr ? PDFCast<TPDFStream>(ref->Obj()) : nullptr)
      open = OpenLevelsAfter(*stream, open);
  }
  TPDFIndRef* save = Register(FStructure.NewStream("q\n", false));
  if (save == nullptr) return;
  std::string restore;
  for (int i = 0; i < open; ++i) restore += "Q\n";
  TPDFIndRef* layer = NewEngineLayer(std::move(restore));
  if (layer == nullptr) return;
  // The array changes only after both streams were registered.
  Contents.Insert(0, save);
  Contents.Add(layer);
}

// Items that are not referenced streams are replaced by new empty streams. If registering one
// fails, that item is skipped.
void TPDFPageTree::LoadLayers(TPDFArray& Contents) {
  FPageContent.clear();
  for (int i = 0; i < Contents.Count(); ++i) {
    auto* ref = PDFCast<TPDFIndRef>(Contents.GetItem(i));
    auto* stream = ref != nullptr ? PDFCast<TPDFStream>(ref->Obj()) : nullptr;
    if (stream == nullptr) {
      TPDFStream* empty = FStructure.NewStream(std::string(), false);
      TPDFIndRef* emptyRef = Register(empty);
      if (emptyRef == nullptr) continue;
      Contents.Replace(i, emptyRef);
      stream = empty;
    }
    FPageContent.push_back(stream);
  }
}

void TPDFPageTree::LoadPainter(const std::string& Data) {
  FPainter->PDFPrecNum = FStructure.PDFPrecNum;
  // OnChange is detached while clearing, so Clear does not write empty content into the current
  // layer through PainterChange.
  auto onChange = std::move(FPainter->OnChange);
  FPainter->OnChange = nullptr;
  FPainter->Clear();
  FPainter->OnChange = std::move(onChange);
  FPainter->SetSource(Data);
}

void TPDFPageTree::PainterChange() {
  // Runs any pending layer setup first, so the first drawing after a selection creates the engine
  // layer.
  PrepareLayers();
  if (FLayer >= 1 && FLayer <= LayerCount())
    FPageContent[static_cast<size_t>(FLayer) - 1]->SetTo(FPainter->GetSource(), false);
}

// ---- Page size ---------------------------------------------------------------------------------

TPDFArray* TPDFPageTree::NewBox(double Width, double Height) {
  return FStructure.NewDoubleArray({0, 0, Width, Height});
}

void TPDFPageTree::ReadPageSize() {
  if (FGotPageSize || FPageDict == nullptr) return;
  if (const auto* box = PDFCast<TPDFArray>(InheritedValue(FPage, "MediaBox"))) {
    // The size is the absolute difference of the corners, e.g. [0 0 612 792] gives 612 by 792, and
    // [10 20 -90 120] gives 100 by 100.
    FPageWidth = std::fabs(NumberAt(*box, 2) - NumberAt(*box, 0));
    FPageHeight = std::fabs(NumberAt(*box, 3) - NumberAt(*box, 1));
  } else {
    // Nothing on the way from the root holds a box (the root's own included).
    FPageWidth = kDefaultWidth;
    FPageHeight = kDefaultHeight;
    // The default box goes on the page itself, so later reads find it.
    FPageDict->Add("MediaBox", NewBox(FPageWidth, FPageHeight));
  }
  FGotPageSize = true;
}

double TPDFPageTree::PageWidth() {
  ReadPageSize();
  // With no page selected, the size is 0.
  return FPageDict != nullptr ? FPageWidth : 0;
}

double TPDFPageTree::PageHeight() {
  ReadPageSize();
  return FPageDict != nullptr ? FPageHeight : 0;
}

// Both MediaBox and CropBox become [0 0 Width Height] on the page itself, which overrides any
// inherited boxes.
void TPDFPageTree::SetPageSize(double Width, double Height) {
  if (FPageDict == nullptr) return;
  FPageWidth = Width;
  FPageHeight = Height;
  FGotPageSize = true;
  FPageDict->DeleteEntryByKeyName("MediaBox");
  FPageDict->DeleteEntryByKeyName("CropBox");
  FPageDict->Add("MediaBox", NewBox(Width, Height));
  FPageDict->Add("CropBox", NewBox(Width, Height));
}

// The other dimension is read from the page's box if it has not been read yet.
void TPDFPageTree::SetPageWidth(double Value) { SetPageSize(Value, PageHeight()); }
void TPDFPageTree::SetPageHeight(double Value) { SetPageSize(PageWidth(), Value); }

// ---- Resources ---------------------------------------------------------------------------------

TPDFDictionary* TPDFPageTree::GetResources() {
  if (FPageDict == nullptr) return nullptr;
  const TInheritedValue resources = Inherited(FPage, "Resources");
  TPDFObject* value = resources.Value;
  if (auto* ref = PDFCast<TPDFIndRef>(value)) value = ref->Obj();
  if (auto* dict = PDFCast<TPDFDictionary>(value)) {
    // A value of the page's own that names nothing (null, a missing object) is no value: it
    // goes, so that every reader takes the inherited dictionary that names are added to.
    if (resources.Holder != FPageDict) FPageDict->DeleteEntryByKeyName("Resources");
    return dict;
  }
  // When no dictionary resolves, the page gets a fresh direct one.
  TPDFDictionary* fresh = FStructure.NewDictionary();
  FPageDict->Add("Resources", fresh);
  return fresh;
}

void TPDFPageTree::UseResource(std::string_view Category, const std::string& Name, const TPDFIndRef* Ref,
                               TPDFDictionary* Resources) {
  // A null reference or an empty name adds nothing.
  if (Ref == nullptr || Name.empty()) return;
  // An explicit Resources dictionary takes the name, and no other dictionary does.
  if (Resources != nullptr) {
    AddResourceName(*Resources, Category, Name, *Ref);
    return;
  }
  TPDFDictionary* selected = GetResources();
  if (selected == nullptr) return;
  AddResourceName(*selected, Category, Name, *Ref);
  // The page object shows its content wherever the tree lists it, each time with the resources
  // it inherits there.
  for (int page = FirstListing(FPage); page > 0; page = FSlots[static_cast<size_t>(page) - 1].NextListing) {
    // Example: the page object is listed at pages 2 and 5 under nodes with different resources.
    // Selecting 2 adds the name to both dictionaries.
    auto* inherited = page != FPage ? PDFCast<TPDFDictionary>(InheritedValue(page, "Resources")) : nullptr;
    if (inherited != nullptr && inherited != selected) AddResourceName(*inherited, Category, Name, *Ref);
  }
}

void TPDFPageTree::AddResourceName(TPDFDictionary& Resources, std::string_view Category,
                                   const std::string& Name, const TPDFIndRef& Ref) {
  auto* names = PDFCast<TPDFDictionary>(Resources.FindValueByKeyName(Category, true));
  if (names == nullptr) {
    names = FStructure.NewDictionary();
    Resources.Add(Category, names);
  }
  TPDFObject* present = names->FindValueByKeyName(Name, false);
  auto* presentRef = PDFCast<TPDFIndRef>(present);
  // The name is added when it is absent or refers to another object. A direct value already under
  // the name is kept.
  if (present == nullptr ||
      (presentRef != nullptr && (presentRef->ObjNum != Ref.ObjNum || presentRef->GenNum != Ref.GenNum)))
    names->Add(Name, FStructure.NewIndirectRef(Ref.ObjNum, Ref.GenNum));
}

void TPDFPageTree::UseFont(const TPDFFont& Font) { UseResource("Font", Font.FName, Font.IndRef()); }

void TPDFPageTree::UseImage(const TPDFImage& Image) { UseResource("XObject", Image.FName, Image.FIndRef); }

void TPDFPageTree::UseGS(const std::string& GSName, const TPDFIndRef* GS, TPDFDictionary* Resources) {
  UseResource("ExtGState", GSName, GS, Resources);
}

void TPDFPageTree::UsePattern(const std::string& CSName, const TPDFIndRef* CS) {
  UseResource("Pattern", CSName, CS);
}

}  // namespace zenta
