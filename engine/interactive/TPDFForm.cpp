/*
 * Loads a document's interactive form into a flat list of TPDFField nodes and keeps its /Fields,
 * /CO and /DR entries. Load resets everything, then walks each root reference of /Fields with
 * LoadFieldTree, sharing one set of seen object numbers. DeleteField uses each field's IndRef and
 * Parent links to remove it from the arrays and the list. AddFont and NeedAppearances edit the
 * form dictionary through the same FStructure arena. LoadXFA builds a TPDFXFA that resolves
 * references through this form's FindObject.
 */
#include "engine/interactive/TPDFForm.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// Deletes the items that are the reference ObjNum GenNum R.
void DeleteReferences(TPDFArray* Array, int32_t ObjNum, int32_t GenNum) {
  // The loop runs backwards so that Delete does not shift entries still to be checked, and every
  // duplicate that matches is removed.
  if (Array == nullptr) return;
  for (int i = Array->Count() - 1; i >= 0; --i) {
    const auto* reference = PDFCast<TPDFIndRef>(Array->GetItem(i));
    if (reference != nullptr && reference->ObjNum == ObjNum && reference->GenNum == GenNum) Array->Delete(i);
  }
}

}  // namespace

TPDFForm::~TPDFForm() = default;

TPDFObject* TPDFForm::FindObject(TPDFIndRef* Ref) {
  if (Ref == nullptr) return nullptr;
  return OnFindObject ? OnFindObject(*Ref) : Ref->Obj();
}

TPDFObject* TPDFForm::Resolve(TPDFObject* Value) {
  auto* reference = PDFCast<TPDFIndRef>(Value);
  return reference != nullptr ? FindObject(reference) : Value;
}

TPDFField* TPDFForm::Field(int Index) const {
  return Index >= 0 && Index < FieldCount() ? FPDFFields[static_cast<size_t>(Index)].get() : nullptr;
}

void TPDFForm::Load(TPDFDictionary* AFormDict) {
  // Each cached pointer and the field list are reset first, so a reload or a null dictionary
  // leaves no stale fields.
  FFormDict = AFormDict;
  FStructure = AFormDict == nullptr ? nullptr : AFormDict->Owner();
  FFieldsArray = nullptr;
  FCOArray = nullptr;
  FDRDict = nullptr;
  FPDFFields.clear();
  if (AFormDict == nullptr) return;

  auto resolve = [this](TPDFObject* Value) {
    auto* reference = PDFCast<TPDFIndRef>(Value);
    return reference != nullptr ? FindObject(reference) : Value;
  };
  // A missing /Fields is added as an empty array, so FieldsArray is set for later edits even in a
  // form with no fields.
  if (AFormDict->FindIndexByKeyName("Fields") < 0) AFormDict->Add("Fields", FStructure->NewArray());
  if (auto* fields = PDFCast<TPDFArray>(resolve(AFormDict->FindValueByKeyName("Fields", false)))) {
    FFieldsArray = fields;
    // Resolving fields may drop the array from a reader's cache (never free it); the items are
    // taken first all the same.
    const std::vector<TPDFObject*> items = fields->Items();
    std::vector<TPDFIndRef*> roots;
    // Only indirect references become roots, since every loaded field needs an IndRef and an
    // object number for Seen.
    for (TPDFObject* item : items)
      if (auto* reference = PDFCast<TPDFIndRef>(item)) roots.push_back(reference);
    // One set is shared by all roots, so a field reached from two roots, or listed twice, is
    // loaded only once.
    std::unordered_set<int32_t> seen;
    for (TPDFIndRef* root : roots) LoadFieldTree(root, seen);
  }
  // /CO and /DR are handled like /Fields: added when missing, then resolved. Either stays null
  // when its value is of another type.
  if (AFormDict->FindIndexByKeyName("CO") < 0) AFormDict->Add("CO", FStructure->NewArray());
  FCOArray = PDFCast<TPDFArray>(resolve(AFormDict->FindValueByKeyName("CO", false)));
  if (AFormDict->FindIndexByKeyName("DR") < 0) AFormDict->Add("DR", FStructure->NewDictionary());
  FDRDict = PDFCast<TPDFDictionary>(resolve(AFormDict->FindValueByKeyName("DR", false)));
}

// Depth first, each field before its kids and the kids in order, without recursion; a field met
// again is not loaded twice.
void TPDFForm::LoadFieldTree(TPDFIndRef* Root, std::unordered_set<int32_t>& Seen) {
  // A stack of (parent field, reference) pairs, where the root has no parent.
  std::vector<std::pair<TPDFField*, TPDFIndRef*>> pending{{nullptr, Root}};
  while (!pending.empty()) {
    auto [parent, reference] = pending.back();
    pending.pop_back();
    // The number is checked before resolving, so a /Kids cycle or a shared kid is skipped without
    // a lookup.
    if (!Seen.insert(reference->ObjNum).second) continue;
    auto* dict = PDFCast<TPDFDictionary>(FindObject(reference));
    // A reference that resolves to something other than a dictionary is dropped along with
    // anything below it.
    if (dict == nullptr) continue;
    auto field = std::make_unique<TPDFField>();
    // The field shares the form's resolver, so its /Parent walk resolves references the same way.
    field->OnFindObject = OnFindObject;
    field->Load(dict);
    field->IndRef = reference;
    field->Form = this;
    field->Parent = parent;
    TPDFField* loaded = field.get();
    FPDFFields.push_back(std::move(field));
    const TPDFFieldType type = loaded->FieldType();
    // The kids of check boxes and radio groups are their widgets, not fields, so the descent stops
    // here.
    if (type == TPDFFieldType::ftCheckbox || type == TPDFFieldType::ftRadioButton) continue;
    auto* kids = PDFCast<TPDFArray>(dict->FindValueByKeyName("Kids", false));
    if (kids == nullptr) continue;
    // Set only when a /Kids array is actually descended into, which lets FieldType report ftParent
    // for an untyped node.
    loaded->HasKids = true;
    const std::vector<TPDFObject*> items = kids->Items();
    // Kids are pushed in reverse so that the first one is popped first: kids [A B C] load as A, B,
    // C, right after their parent.
    for (auto item = items.rbegin(); item != items.rend(); ++item)
      if (auto* kid = PDFCast<TPDFIndRef>(*item)) pending.emplace_back(loaded, kid);
  }
}

std::string TPDFForm::GetNeedAppearances() {
  // An absent key gives empty text, which differs from a present key that resolves to nothing;
  // that case gives "null".
  if (FFormDict == nullptr || FFormDict->FindIndexByKeyName("NeedAppearances") < 0) return {};
  TPDFObject* value = FFormDict->FindValueByKeyName("NeedAppearances", false);
  if (auto* reference = PDFCast<TPDFIndRef>(value)) value = FindObject(reference);
  if (value == nullptr) return "null";
  std::string text = value->Output();
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void TPDFForm::NeedAppearances(bool AddKey) {
  if (FFormDict == nullptr) return;
  // The old entry is deleted first so that the key ends up holding only the new boolean.
  FFormDict->DeleteEntryByKeyName("NeedAppearances");
  FFormDict->Add("NeedAppearances", FStructure->NewBoolean(AddKey));
}

void TPDFForm::DeleteField(int FieldIndex) {
  TPDFField* field = Field(FieldIndex);
  if (field == nullptr) return;
  // Number and generation are read before anything is removed, because the same pair is matched in
  // three arrays.
  const int32_t number = field->IndRef->ObjNum;
  const int32_t generation = field->IndRef->GenNum;
  if (field->Parent != nullptr && field->Parent->SourceDict() != nullptr) {
    TPDFObject* kids = field->Parent->SourceDict()->FindValueByKeyName("Kids", false);
    // The parent's /Kids may itself be stored as an indirect array.
    if (auto* kidsRef = PDFCast<TPDFIndRef>(kids)) kids = FindObject(kidsRef);
    DeleteReferences(PDFCast<TPDFArray>(kids), number, generation);
  }
  if (field->SourceDict() != nullptr) field->SourceDict()->RemoveKeys();
  DeleteReferences(FFieldsArray, number, generation);
  DeleteReferences(FCOArray, number, generation);

  // The field and every field below it leave the list: they are no longer in the tree, and no
  // field may keep a parent that is gone.
  std::unordered_set<const TPDFField*> removed{field};
  // Each candidate's whole Parent chain is walked, so descendants at any depth are found in one
  // pass, whatever their order in the list.
  for (const auto& candidate : FPDFFields) {
    for (const TPDFField* up = candidate->Parent; up != nullptr; up = up->Parent)
      if (removed.contains(up)) {
        removed.insert(candidate.get());
        break;
      }
  }
  // The removed fields are destroyed along with their unique_ptrs, and the indexes of later fields
  // shift down.
  std::erase_if(FPDFFields,
                [&removed](const std::unique_ptr<TPDFField>& item) { return removed.contains(item.get()); });
}

}  // namespace zenta

namespace zenta {

int TPDFForm::AddFont(std::string_view FontName, const TPDFIndRef* FontRef) {
  // A missing form, font reference or name changes nothing and returns 0.
  if (FFormDict == nullptr || FontRef == nullptr || FontName.empty()) return 0;
  // When /DR does not resolve to a dictionary, a new one is added and it becomes DRDict.
  auto* resources = PDFCast<TPDFDictionary>(Resolve(FFormDict->FindValueByKeyName("DR", false)));
  if (resources == nullptr) {
    resources = FStructure->NewDictionary();
    FFormDict->Add("DR", resources);
  }
  FDRDict = resources;
  auto* fonts = PDFCast<TPDFDictionary>(Resolve(resources->FindValueByKeyName("Font", false)));
  if (fonts == nullptr) {
    fonts = FStructure->NewDictionary();
    resources->Add("Font", fonts);
  }
  // A new reference object is built from FontRef's numbers, so the caller's reference object is
  // not stored.
  fonts->Add(FontName, FStructure->NewIndirectRef(FontRef->ObjNum, FontRef->GenNum));
  // An existing /DA is kept. For FontName "F1" the new one reads "/F1 0 Tf 0 0 0 rg".
  if (Resolve(FFormDict->FindValueByKeyName("DA", false)) == nullptr)
    FFormDict->Add("DA", FStructure->NewString("/" + std::string(FontName) + " 0 Tf 0 0 0 rg"));
  return fonts->Count();
}

bool TPDFForm::LoadXFA() {
  // Earlier XFA data is dropped first, so a false return always leaves XFA() null.
  FXFA.reset();
  if (FFormDict == nullptr || FFormDict->FindIndexByKeyName("XFA") < 0) return false;
  auto xfa = std::make_unique<TPDFXFA>();
  // The XFA reader resolves references through this form, and therefore through OnFindObject when
  // it is set.
  const TPDFFindObjectEvent find = [this](TPDFIndRef& Ref) { return FindObject(&Ref); };
  if (!xfa->Load(FFormDict->FindValueByKeyName("XFA", false), find)) return false;
  FXFA = std::move(xfa);
  return true;
}

void TPDFForm::UpdateXFA() {
  if (FXFA != nullptr) FXFA->Update();
}

}  // namespace zenta
