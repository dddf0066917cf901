// The merging operations of the direct-access view: they hang a second file's page tree, form
// fields and outline under a first file's. References that a merge writes into one file and that
// point into the other are stored already moved by the offset that the second file's numbers get
// when written (raised in the first file, lowered in the second), and recorded as links of the
// file they are written into: written out, a link is moved like the file's own references, where
// a stray reference of the file that happens to carry the same number becomes null.
#include <algorithm>
#include <unordered_set>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/interactive/TPDFForm.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {
namespace {

// A new reference to Ref's object raised by Offset, recorded as a link of View.
TPDFIndRef* LinkTo(TDizazPDFDocument& View, const TPDFIndRef& Ref, int64_t Offset) {
  TPDFIndRef* link =
      View.ReaderStructure().NewIndirectRef(static_cast<int32_t>(Ref.ObjNum + Offset), Ref.GenNum);
  View.MarkLink(link);
  return link;
}

// A new reference to ObjNum GenNum, recorded as a link of View.
TPDFIndRef* LinkTo(TDizazPDFDocument& View, int32_t ObjNum, int32_t GenNum) {
  TPDFIndRef* link = View.ReaderStructure().NewIndirectRef(ObjNum, GenNum);
  View.MarkLink(link);
  return link;
}

}  // namespace

void TDizazPDFDocument::AddAcroForm() {
  if (FAcroFormDict != nullptr || FRootDict == nullptr) return;
  TPDFStructure& arena = ReaderStructure();
  TPDFDictionary* form = arena.NewDictionary();
  form->Add("Fields", arena.NewArray());
  form->Add("CO", arena.NewArray());
  form->Add("NeedAppearances", arena.NewBoolean(false));
  FAcroFormRef = AddLocalObject(form);
  FAcroFormDict = form;
  FRootDict->Add("AcroForm", arena.NewIndirectRef(FAcroFormRef->ObjNum, FAcroFormRef->GenNum));
  MarkChanged(FRootDict);
}

// Pins what every page inherits along the path the walk took (what a viewer walking the tree
// shows), since the root will hang under another file's root and pass on that root's values.
bool TDizazPDFDocument::FixPages() {
  TPDFStructure& arena = ReaderStructure();
  TPDFArray* defaultBox = nullptr;
  const auto resolve = [this](TPDFObject* Value) { return Resolve(Value); };
  // A value to write into a page: a reference is written as a new reference to the same object.
  auto asPageValue = [&arena](TPDFObject* Value) -> TPDFObject* {
    if (auto* reference = PDFCast<TPDFIndRef>(Value))
      return arena.NewIndirectRef(reference->ObjNum, reference->GenNum);
    return Value;
  };
  auto pin = [&](TPDFDictionary& Page, const std::vector<TPDFDictionary*>& Ancestors) {
    bool changed = false;
    // What the page shows of Key where it stands now.
    const auto shown = [&](std::string_view Key) { return FindInherited(Page, Ancestors, Key, resolve); };
    const TInheritedValue media = shown("MediaBox");
    TPDFObject* box = nullptr;  // the page's box as written in the page
    if (PDFCast<TPDFArray>(Resolve(media.Value)) != nullptr) {
      box = media.Holder == &Page ? media.Value : asPageValue(media.Value);
    } else {
      if (defaultBox == nullptr) defaultBox = PDFCast<TPDFArray>(arena.Decode("[ 0 0 612 792 ]"));
      box = defaultBox;
    }
    // A box of its own that is no array stays: the default stands in for it below.
    if (media.Holder != &Page) {
      Page.Add("MediaBox", box);
      changed = true;
    }
    if (const TInheritedValue crop = shown("CropBox"); crop.Holder != &Page) {
      Page.Add("CropBox", PDFCast<TPDFArray>(Resolve(crop.Value)) != nullptr ? asPageValue(crop.Value)
                          : PDFCast<TPDFIndRef>(box) != nullptr              ? asPageValue(box)
                                                                             : box);
      changed = true;
    }
    if (const TInheritedValue rotate = shown("Rotate"); rotate.Holder != &Page) {
      const auto* number = PDFCast<TPDFNumeric>(Resolve(rotate.Value));
      Page.Add("Rotate", arena.NewNumeric(number == nullptr ? 0.0 : number->AsDouble()));
      changed = true;
    }
    if (changed) MarkChanged(&Page);
  };
  int32_t pages = 0;
  return WalkPageTree(pin, pages);
}

void TDizazPDFDocument::SetPagesParent(int32_t ObjNum, int32_t GenNum) {
  if (FPagesDict == nullptr) return;
  FPagesDict->Add("Parent", LinkTo(*this, ObjNum, GenNum));
  if (FPagesDict->DictType() != "Pages") FPagesDict->Add("Type", ReaderStructure().NewName("Pages"));
  MarkChanged(FPagesDict);
}

bool TDizazPDFDocument::AddPages(int32_t ObjNum, int32_t GenNum, int32_t Count) {
  TPDFArray* kids = PageKids();
  if (kids == nullptr) return false;
  kids->Add(LinkTo(*this, ObjNum, GenNum));
  // The root's /Count as the walk mended it: the new kid names another file's object, which no
  // walk of this view can count.
  auto* stated = PDFCast<TPDFNumeric>(Resolve(FPagesDict->FindValueByKeyName("Count", false)));
  const double total = std::max(0.0, stated == nullptr ? 0.0 : stated->AsDouble()) + Count;
  FPagesDict->Add("Count", ReaderStructure().NewNumeric(total));
  MarkChanged(FPagesDict);
  TreeChanged();
  return true;
}

// ---- Form fields ----

namespace {

// The form's array under Key, made empty in the form when missing; nil when not an array.
TPDFArray* FormArray(TDizazPDFDocument& View, TPDFDictionary* Form, std::string_view Key) {
  if (Form == nullptr) return nullptr;
  if (Form->FindIndexByKeyName(Key) < 0) Form->Add(Key, View.ReaderStructure().NewArray());
  return PDFCast<TPDFArray>(View.Resolve(Form->FindValueByKeyName(Key, false)));
}

}  // namespace

TPDFArray* TDizazPDFDocument::FieldsArray() { return FormArray(*this, FAcroFormDict, "Fields"); }

TPDFArray* TDizazPDFDocument::COArray() { return FormArray(*this, FAcroFormDict, "CO"); }

bool TDizazPDFDocument::FormNeedAppearances() {
  if (FAcroFormDict == nullptr) return false;
  auto* flag = PDFCast<TPDFBoolean>(Resolve(FAcroFormDict->FindValueByKeyName("NeedAppearances", false)));
  return flag != nullptr && flag->AsBoolean();
}

void TDizazPDFDocument::AddFields(TPDFArray* SourceFields, TPDFArray* SourceCO, int32_t Offset,
                                  int32_t SourceObjectCount, bool NeedAppearances) {
  TPDFArray* target = FieldsArray();
  if (target == nullptr || SourceFields == nullptr) return;
  auto appendLinks = [&](TPDFArray& Target, const TPDFArray& Source) {
    for (TPDFObject* item : Source.Items())
      if (auto* reference = PDFCast<TPDFIndRef>(item);
          reference != nullptr && reference->ObjNum >= 1 && reference->ObjNum <= SourceObjectCount)
        Target.Add(LinkTo(*this, *reference, Offset));
  };
  appendLinks(*target, *SourceFields);
  TPDFArray* order = COArray();
  if (order != nullptr && SourceCO != nullptr) appendLinks(*order, *SourceCO);
  if (NeedAppearances) FAcroFormDict->Add("NeedAppearances", ReaderStructure().NewBoolean(true));
  MarkChanged(FAcroFormDict);
  // An array held in an object of its own is that object, changed.
  if (PDFCast<TPDFIndRef>(FAcroFormDict->FindValueByKeyName("Fields", false)) != nullptr) MarkChanged(target);
  if (order != nullptr && PDFCast<TPDFIndRef>(FAcroFormDict->FindValueByKeyName("CO", false)) != nullptr)
    MarkChanged(order);
}

// ---- Outlines ----

TPDFIndRef* TDizazPDFDocument::GetOutlineRef() {
  return FRootDict == nullptr ? nullptr
                              : PDFCast<TPDFIndRef>(FRootDict->FindValueByKeyName("Outlines", false));
}

TPDFDictionary* TDizazPDFDocument::GetOutlineDict() {
  return PDFCast<TPDFDictionary>(FindObject(GetOutlineRef()));
}

bool TDizazPDFDocument::HasOutline() { return GetNamedOutlineDict("First") != nullptr; }

TPDFIndRef* TDizazPDFDocument::GetNamedOutlineRef(std::string_view Key) {
  TPDFDictionary* root = GetOutlineDict();
  return root == nullptr ? nullptr : PDFCast<TPDFIndRef>(root->FindValueByKeyName(Key, false));
}

TPDFDictionary* TDizazPDFDocument::GetNamedOutlineDict(std::string_view Key) {
  return PDFCast<TPDFDictionary>(FindObject(GetNamedOutlineRef(Key)));
}

void TDizazPDFDocument::GetTopLevelOutlines(std::vector<TPDFIndRef*>& List) {
  std::unordered_set<int32_t> visited;
  TPDFIndRef* item = GetNamedOutlineRef("First");
  while (item != nullptr && visited.insert(item->ObjNum).second) {
    auto* dict = PDFCast<TPDFDictionary>(FindObject(item));
    if (dict == nullptr) break;
    List.push_back(item);
    item = PDFCast<TPDFIndRef>(dict->FindValueByKeyName("Next", false));
  }
}

const TPDFIndRef* TDizazPDFDocument::LastOutlineItem(const std::vector<TPDFIndRef*>& Items) {
  if (TPDFIndRef* last = GetNamedOutlineRef("Last"); last != nullptr && OwnsNumber(*last)) return last;
  return Items.empty() ? nullptr : Items.back();
}

void TDizazPDFDocument::SetOutlineParent(const std::vector<TPDFIndRef*>& List, int32_t NewParentObjNum,
                                         int32_t NewParentGenNum) {
  for (TPDFIndRef* item : List) {
    auto* dict = PDFCast<TPDFDictionary>(FindObject(item));
    auto* parent = dict == nullptr ? nullptr : PDFCast<TPDFIndRef>(dict->FindValueByKeyName("Parent", false));
    if (parent == nullptr) continue;
    parent->ObjNum = NewParentObjNum;
    parent->GenNum = NewParentGenNum;
    MarkLink(parent);
    MarkChanged(dict);
  }
}

void TDizazPDFDocument::SetOutline(TPDFIndRef* OutlineRef, int32_t Offset) {
  if (FRootDict == nullptr || OutlineRef == nullptr) return;
  FRootDict->Add("Outlines", LinkTo(*this, *OutlineRef, Offset));
  MarkChanged(FRootDict);
}

void TDizazPDFDocument::AppendOutline(TDizazPDFDocument& Source, int32_t Offset) {
  TPDFIndRef* rootRef = GetOutlineRef();
  TPDFDictionary* root = GetOutlineDict();
  if (rootRef == nullptr || root == nullptr) return;
  TPDFStructure& arena = ReaderStructure();

  std::vector<TPDFIndRef*> sourceItems;
  Source.GetTopLevelOutlines(sourceItems);
  Source.SetOutlineParent(sourceItems, rootRef->ObjNum - Offset, rootRef->GenNum);

  std::vector<TPDFIndRef*> items;
  GetTopLevelOutlines(items);
  if (!items.empty() && !sourceItems.empty()) {
    const TPDFIndRef& last = *items.back();
    const TPDFIndRef& sourceFirst = *sourceItems.front();
    if (auto* first = PDFCast<TPDFDictionary>(Source.FindObject(sourceItems.front()))) {
      first->Add("Prev", LinkTo(Source, last.ObjNum - Offset, last.GenNum));
      Source.MarkChanged(first);
    }
    if (auto* lastDict = PDFCast<TPDFDictionary>(FindObject(items.back()))) {
      lastDict->Add("Next", LinkTo(*this, sourceFirst, Offset));
      MarkChanged(lastDict);
    }
  }

  TPDFDictionary* sourceRoot = Source.GetOutlineDict();
  auto* sourceCount =
      sourceRoot == nullptr ? nullptr : PDFCast<TPDFNumeric>(sourceRoot->FindValueByKeyName("Count", false));
  const double added = sourceCount == nullptr ? 0.0 : sourceCount->AsDouble();
  if (auto* count = PDFCast<TPDFNumeric>(root->FindValueByKeyName("Count", false)))
    count->SetTo(count->AsDouble() + added);
  else
    root->Add("Count", arena.NewNumeric(added));
  const TPDFIndRef* sourceLast = Source.LastOutlineItem(sourceItems);
  if (auto* last = PDFCast<TPDFIndRef>(root->FindValueByKeyName("Last", false));
      last != nullptr && sourceLast != nullptr) {
    last->ObjNum = sourceLast->ObjNum + Offset;
    last->GenNum = sourceLast->GenNum;
    MarkLink(last);
  }
  MarkChanged(root);
}

}  // namespace zenta
