// Edits of the tree's shape (new, cloned and deleted pages), inherited attributes copied into a
// page, and link annotations.
#include <algorithm>
#include <unordered_set>

#include "engine/document/TPDFPageTree.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Boxes a copy of the inherited attributes gives a page too, when asked (no page inherits them).
constexpr std::string_view kBoxKeys[] = {"BleedBox", "TrimBox", "ArtBox"};

}  // namespace

// Pages go in before the page now at StartPos, in the /Kids array that lists it; with StartPos =
// PageCount+1 they go at the end of the root's /Kids, which is made when the root has none.
void TPDFPageTree::NewPages(int StartPos, int Count, double Width, double Height) {
  if (FPagesDict == nullptr || Count < 1) return;
  if (StartPos < 1) StartPos = 1;
  if (StartPos > PageCount() + 1) StartPos = PageCount() + 1;
  TPDFArray* kids = nullptr;
  TPDFDictionary* node = nullptr;
  int at = 0;
  // No slot is found for StartPos = PageCount+1, so the else branch appends to the root.
  if (const TPageSlot* before = Slot(StartPos)) {
    kids = before->Kids;
    node = before->Parent;
    at = -1;
    // Entries are matched by pointer, so the very entry the walk met is found even when the same
    // page object is listed twice in this array.
    for (int i = 0; i < kids->Count(); ++i)
      if (kids->GetItem(i) == before->Kid) at = i;
  } else {
    node = FPagesDict;
    kids = KidsArray();
    if (kids == nullptr) {
      kids = FStructure.NewArray();
      FPagesDict->Add("Kids", kids);
    }
    at = kids->Count();
  }
  // If that entry is no longer in the array, the new pages are appended to it.
  if (at < 0) at = kids->Count();
  for (int k = 0; k < Count; ++k) {
    TPDFDictionary* page = FStructure.NewDictionary();
    page->Add("Type", FStructure.NewName("Page"));
    // A direct node cannot be referenced, so the page gets no /Parent here; the walk in
    // ForgetPages makes every /Parent true.
    if (node->IsIndirect())
      page->Add("Parent", FStructure.NewIndirectRef(node->IndObjNum(), node->IndGenNum()));
    page->Add("MediaBox", NewBox(Width, Height));
    page->Add("CropBox", NewBox(Width, Height));
    page->Add("Rotate", FStructure.NewNumeric(0));
    TPDFDictionary* resources = FStructure.NewDictionary();
    resources->Add("ProcSet", FStructure.NewArray({FStructure.NewName("PDF"), FStructure.NewName("Text"),
                                                   FStructure.NewName("ImageB"), FStructure.NewName("ImageC"),
                                                   FStructure.NewName("ImageI")}));
    page->Add("Resources", resources);
    TPDFIndRef* layer = NewEngineLayer(std::string());
    // When a layer or the page cannot be registered, insertion stops; pages already inserted stay,
    // and the tree is still walked again below.
    if (layer == nullptr) break;
    page->Add("Contents", FStructure.NewArray({layer}));
    TPDFIndRef* ref = Register(page);
    if (ref == nullptr) break;
    // at++ keeps the new pages in order: three pages from index 2 land at 2, 3 and 4.
    kids->Insert(at++, ref);
  }
  // The new walk sets each /Count on the way, so StartPos now names the first new page.
  ForgetPages();
  SetPage(StartPos);
}

void TPDFPageTree::ClonePages(int StartPage, int EndPage, int RepeatCount) {
  TPDFArray* kids = KidsArray();
  // Copies are hung under the root by reference, so the root must be an indirect object.
  if (kids == nullptr || FPagesDict == nullptr || !FPagesDict->IsIndirect()) return;
  // The copies are only counted after ForgetPages; before is kept to find them then: 3 pages,
  // pages 2..3 cloned twice, gives copies 4..7, and page 4 is selected.
  const int before = PageCount();
  if (StartPage < 1) StartPage = 1;
  if (EndPage > before) EndPage = before;
  for (int round = 0; round < RepeatCount; ++round) {
    for (int p = StartPage; p <= EndPage; ++p) {
      TPDFDictionary* source = GetPage(p);
      if (source == nullptr) continue;
      // A copy whose references name the same objects: contents, resources and the rest shared.
      auto* copy = PDFCast<TPDFDictionary>(FStructure.Decode(source->Output()));
      if (copy == nullptr) continue;
      // What the page shows, its own or inherited (a null of its own counts as none).
      for (std::string_view key : kInheritedPageKeys) {
        if (Inherited(p, key).Holder == source) continue;
        // The copy sits directly under the root, so a value inherited from a lower node would be
        // lost; it is copied in instead.
        if (TPDFObject* value = InheritedValue(p, key)) copy->Add(key, FStructure.Decode(value->Output()));
      }
      copy->DeleteEntryByKeyName("Annots");
      // /StructParents is dropped so that the copy does not take the source's entry in the
      // structure parent tree.
      copy->DeleteEntryByKeyName("StructParents");
      copy->Add("Parent", FStructure.NewIndirectRef(FPagesDict->IndObjNum(), FPagesDict->IndGenNum()));
      if (TPDFIndRef* ref = Register(copy)) kids->Add(ref);
    }
  }
  ForgetPages();
  for (int p = before + 1; p <= PageCount(); ++p) {
    SetPage(p);
    // NewLayer gives each copy its own engine layer, so drawing on a copy does not go into streams
    // it shares with its source.
    NewLayer();
  }
  SetPage(before + 1);
}

std::vector<TPDFDictionary*> TPDFPageTree::DeletePages(int StartPage, int Count) {
  std::vector<TPDFDictionary*> removed;
  const int first = StartPage < 1 ? 1 : StartPage;
  // 64-bit sum so that StartPage+Count cannot overflow; 5 pages with StartPage 2 and Count 10 take
  // pages 2..5, and a Count below 1 takes none.
  const int64_t end = std::min<int64_t>(int64_t{StartPage} + Count, int64_t{PageCount()} + 1);
  std::unordered_set<const TPDFDictionary*> seen;
  for (int p = first; p < end; ++p) {
    // FSlots is rebuilt only by ForgetPages, so page numbers stay those of the walk before
    // deletion.
    const TPageSlot& slot = FSlots[static_cast<size_t>(p) - 1];
    // The very entry that names this page (a page listed twice has two).
    const auto& items = slot.Kids->Items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i] == slot.Kid) {
        slot.Kids->Delete(static_cast<int>(i));
        break;
      }
    }
    // A page object listed twice in the range is answered once.
    if (seen.insert(slot.Page).second) removed.push_back(slot.Page);
  }
  // The new walk gives every node on the way its new /Count.
  ForgetPages();
  // A page listed again among the kept ones is not gone.
  std::unordered_set<const TPDFDictionary*> kept;
  for (const TPageSlot& slot : FSlots) kept.insert(slot.Page);
  std::erase_if(removed, [&](const TPDFDictionary* Page) { return kept.contains(Page); });
  return removed;
}

void TPDFPageTree::SetPageCount(int NewPageCount) {
  if (FPagesDict == nullptr) return;
  // The second argument follows a reference; a /Count that is absent or not a number is left.
  if (auto* count = PDFCast<TPDFNumeric>(FPagesDict->FindValueByKeyName("Count", true)))
    count->SetTo(NewPageCount);
}

void TPDFPageTree::CloneResources(bool AllBoxes) {
  if (FPageDict == nullptr) return;
  // True when the page holds Key itself or a copy was added; false when nothing is inherited, and
  // the caller then writes a default.
  const auto copyInherited = [this](std::string_view Key) {
    // A null of the page's own, or a reference to nothing, counts as none.
    if (Inherited(FPage, Key).Holder == FPageDict) return true;
    TPDFObject* value = InheritedValue(FPage, Key);
    if (value == nullptr) return false;
    FPageDict->Add(Key, FStructure.Decode(value->Output()));
    return true;
  };
  copyInherited("Resources");
  if (!copyInherited("MediaBox")) FPageDict->Add("MediaBox", FStructure.NewIntArray({0, 0, 612, 792}));
  TPDFObject* mediaBox = FPageDict->FindValueByKeyName("MediaBox", false);
  // CropBox, and below the other boxes, get the page's media box object itself, so a missing box
  // matches the media box.
  if (!copyInherited("CropBox")) FPageDict->Add("CropBox", mediaBox);
  if (!copyInherited("Rotate")) FPageDict->Add("Rotate", FStructure.NewNumeric(0));
  if (!AllBoxes) return;
  for (std::string_view key : kBoxKeys)
    if (!copyInherited(key)) FPageDict->Add(key, mediaBox);
  // The page size is read again on its next use.
  FGotPageSize = false;
}

TPDFArray* TPDFPageTree::PageAnnotsArray() {
  // A /Annots held by reference is used as it is; any other non-array value is replaced by a new
  // direct array, which the annotations list is attached to.
  if (auto* annots = PDFCast<TPDFArray>(FPageDict->FindValueByKeyName("Annots", true))) return annots;
  FPageDict->DeleteEntryByKeyName("Annots");
  TPDFArray* annots = FStructure.NewArray();
  FPageDict->Add("Annots", annots);
  FAnnots.Attach(annots);
  return annots;
}

namespace {

TPDFDictionary* NewLink(TPDFStructure& S, double X, double Y, double W, double H, int Options) {
  TPDFDictionary* link = S.NewDictionary();
  link->Add("Type", S.NewName("Annot"));
  link->Add("Subtype", S.NewName("Link"));
  // Y is the top edge: X 10, Y 700, W 100, H 20 gives [10 700 110 680].
  link->Add("Rect", S.NewDoubleArray({X, Y, X + W, Y - H}));
  // Bit 0 of Options gives the border width: 1 draws a one-unit border, 0 none.
  link->Add("Border", S.NewIntArray({0, 0, Options & 1}));
  return link;
}

}  // namespace

void TPDFPageTree::AddLinkToWeb(double X, double Y, double W, double H, const std::string& Link,
                                int Options) {
  // The link must be registered as an object of its own to be listed in /Annots; the action stays
  // direct inside it.
  if (FPageDict == nullptr || !FStructure.OnNewIndObj) return;
  TPDFDictionary* link = NewLink(FStructure, X, Y, W, H, Options);
  TPDFDictionary* action = FStructure.NewDictionary();
  action->Add("Type", FStructure.NewName("Action"));
  action->Add("S", FStructure.NewName("URI"));
  action->Add("URI", FStructure.NewString(Link));
  link->Add("A", action);
  TPDFArray* annots = PageAnnotsArray();
  if (TPDFIndRef* ref = Register(link)) annots->Add(ref);
}

void TPDFPageTree::AddLinkToPage(double X, double Y, double W, double H, int TargetPage, double Position,
                                 int Options) {
  if (FPageDict == nullptr || !FStructure.OnNewIndObj) return;
  TPDFDictionary* target = GetPage(TargetPage);
  // The destination names the target page by reference, so that page must be an indirect object.
  if (target == nullptr || !target->IsIndirect()) return;
  TPDFDictionary* link = NewLink(FStructure, X, Y, W, H, Options);
  TPDFDictionary* action = FStructure.NewDictionary();
  action->Add("Type", FStructure.NewName("Action"));
  action->Add("S", FStructure.NewName("GoTo"));
  // An XYZ destination: left 0, top Position, and zoom 0, which keeps the viewer's zoom.
  action->Add("D", FStructure.NewArray({FStructure.NewIndirectRef(target->IndObjNum(), target->IndGenNum()),
                                        FStructure.NewName("XYZ"), FStructure.NewNumeric(0),
                                        FStructure.NewNumeric(Position), FStructure.NewNumeric(0)}));
  link->Add("A", action);
  TPDFArray* annots = PageAnnotsArray();
  if (TPDFIndRef* ref = Register(link)) annots->Add(ref);
}

}  // namespace zenta
