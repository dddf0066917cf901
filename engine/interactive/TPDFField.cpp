/*
 * Loads one form field node from its dictionary. Load resets the tree links and caches, computes
 * the type, and then reads the box and the partial name. The type comes from /FT and /Ff, found by
 * walking /Parent links through FindObject, which uses OnFindObject when it is set. FieldType
 * caches its answer. HasKids, set here for radio groups or later by the form, makes an untyped
 * node report ftParent.
 */
#include "engine/interactive/TPDFField.h"

#include <algorithm>
#include <unordered_set>

#include "engine/io/TZentaPDFStringList.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

constexpr int32_t kPushButtonFlag = 65536;
constexpr int32_t kRadioFlag = 32768;

// A missing or non-numeric entry counts as 0, so a short /Rect still gives a box.
double NumberOrZero(const TPDFArray& Array, int Index) {
  const auto* number = PDFCast<TPDFNumeric>(Array.GetItem(Index));
  return number == nullptr ? 0.0 : number->AsDouble();
}

}  // namespace

TPDFField::TPDFField()
    : FSubNames(std::make_unique<TZentaPDFStringList>()),
      FDisplayNames(std::make_unique<TZentaPDFStringList>()) {}

TPDFField::~TPDFField() = default;

void TPDFField::Load(TPDFDictionary* Source) {
  // Load may run again on a used field, so every link and cache is reset first; HasKids must start
  // false because FieldType may set it.
  Parent = nullptr;
  HasKids = false;
  FPage = -1;
  FSourceDict = Source;
  FStructure = Source == nullptr ? nullptr : Source->Owner();
  FGotSubNames = false;
  FGotDisplayNames = false;
  FFieldType = TPDFFieldType::ftUnknown;
  FTitle.clear();
  FLeft = FTop = FWidth = FHeight = 0;
  FSubNames = std::make_unique<TZentaPDFStringList>();
  FDisplayNames = std::make_unique<TZentaPDFStringList>();
  if (Source == nullptr) return;
  // Called for its effects: it fills the type cache and may set HasKids.
  FieldType();
  if (auto* rect = PDFCast<TPDFArray>(Source->FindValueByKeyName("Rect", false))) {
    const double x1 = NumberOrZero(*rect, 0);
    const double y1 = NumberOrZero(*rect, 1);
    const double x2 = NumberOrZero(*rect, 2);
    const double y2 = NumberOrZero(*rect, 3);
    // The corners may come in any order: for /Rect [100 200 50 20], Left is 50, Width 50, Top 200
    // and Height 180.
    FLeft = std::min(x1, x2);
    FWidth = std::max(x1, x2) - FLeft;
    FTop = std::max(y1, y2);
    FHeight = FTop - std::min(y1, y2);
  }
  if (auto* title = PDFCast<TPDFString>(Source->FindValueByKeyName("T", false)))
    FTitle = title->AsTextString();
}

TPDFObject* TPDFField::FindObject(TPDFIndRef* Ref) {
  if (Ref == nullptr) return nullptr;
  return OnFindObject ? OnFindObject(*Ref) : Ref->Obj();
}

TPDFObject* TPDFField::GetInheritableValue(TPDFDictionary* Dict, std::string_view Name) {
  // Ancestors are told apart by object number: one a reader's cache let go comes back as a new
  // object.
  std::unordered_set<int32_t> visited;
  // The starting dictionary counts as visited, so a /Parent that points back to it ends the walk.
  if (Dict != nullptr && Dict->IsIndirect()) visited.insert(Dict->IndObjNum());
  while (Dict != nullptr) {
    if (Dict->FindIndexByKeyName(Name) >= 0) return Dict->FindValueByKeyName(Name, false);
    auto* parent = PDFCast<TPDFIndRef>(Dict->FindValueByKeyName("Parent", false));
    // The walk ends at a missing /Parent, and also at an object number already met, which breaks
    // /Parent cycles.
    if (parent == nullptr || !visited.insert(parent->ObjNum).second) return nullptr;
    Dict = PDFCast<TPDFDictionary>(FindObject(parent));
  }
  return nullptr;
}

TPDFFieldType TPDFField::FieldType() {
  if (FFieldType == TPDFFieldType::ftUnknown && FSourceDict != nullptr) {
    auto* type = PDFCast<TPDFName>(GetInheritableValue(FSourceDict, "FT"));
    const std::string name = type == nullptr ? std::string() : type->Name();
    if (name == "Tx") {
      FFieldType = TPDFFieldType::ftText;
    } else if (name == "Ch") {
      FFieldType = TPDFFieldType::ftChoice;
    } else if (name == "Sig") {
      FFieldType = TPDFFieldType::ftSignature;
    } else if (name == "Btn") {
      auto* flags = PDFCast<TPDFNumeric>(GetInheritableValue(FSourceDict, "Ff"));
      const int32_t ff = flags == nullptr ? 0 : flags->AsInteger();
      const bool kids = FSourceDict->FindIndexByKeyName("Kids") >= 0;
      if ((ff & kPushButtonFlag) != 0) {
        FFieldType = TPDFFieldType::ftPushButton;
      } else if ((ff & kRadioFlag) != 0) {
        FFieldType = TPDFFieldType::ftRadioButton;
        HasKids = kids;
      } else if (kids) {
        FFieldType = TPDFFieldType::ftRadioButton;
        HasKids = true;
      } else {
        FFieldType = TPDFFieldType::ftCheckbox;
      }
    }
  }
  // ftParent is returned but not stored, so each call still tries the /FT lookup first.
  if (FFieldType == TPDFFieldType::ftUnknown && HasKids) return TPDFFieldType::ftParent;
  return FFieldType;
}

}  // namespace zenta
