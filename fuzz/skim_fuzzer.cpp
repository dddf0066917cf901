// Skims arbitrary bytes as an object's text and parses them: where the skim answers, its answer
// must be what the parser reads (the kind, and the /Type, /Kids and /D entries: kind, name,
// reference number, an array's first item). Nothing may crash, hang or overrun.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "engine/syntax/PDFIndirectObjectText.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFTextSkim.h"

namespace {

using TKind = zenta::TPDFSkimValue::TKind;

TKind KindOf(const zenta::TPDFObject* Value) {
  if (Value == nullptr) return TKind::kAbsent;
  if (zenta::PDFCast<zenta::TPDFName>(Value) != nullptr) return TKind::kName;
  if (zenta::PDFCast<zenta::TPDFIndRef>(Value) != nullptr) return TKind::kReference;
  if (zenta::PDFCast<zenta::TPDFArray>(Value) != nullptr) return TKind::kArray;
  if (zenta::PDFCast<zenta::TPDFDictionary>(Value) != nullptr) return TKind::kDictionary;
  return TKind::kOther;
}

void Agree(const zenta::TPDFSkimValue& Skimmed, const zenta::TPDFObject* Read) {
  if (Skimmed.Kind != KindOf(Read)) std::abort();
  if (const auto* name = zenta::PDFCast<zenta::TPDFName>(Read);
      name != nullptr && Skimmed.Name != name->Name())
    std::abort();
  if (const auto* ref = zenta::PDFCast<zenta::TPDFIndRef>(Read);
      ref != nullptr && Skimmed.ObjNum != ref->ObjNum)
    std::abort();
  if (const auto* array = zenta::PDFCast<zenta::TPDFArray>(Read)) {
    const zenta::TPDFObject* first = array->Count() > 0 ? array->GetItem(0) : nullptr;
    if (Skimmed.FirstKind != KindOf(first)) std::abort();
    if (const auto* ref = zenta::PDFCast<zenta::TPDFIndRef>(first);
        ref != nullptr && Skimmed.FirstObjNum != ref->ObjNum)
      std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  static constexpr std::string_view kKeys[] = {"Type", "Kids", "D"};
  const std::optional<zenta::TPDFSkim> skim = zenta::SkimObjectBody(body, kKeys);
  if (!skim) return 0;
  zenta::TPDFStructure arena;
  const zenta::TPDFObject* read = zenta::ParseIndirectObjectBody(body, arena);
  if (skim->Value.Kind != KindOf(read)) std::abort();
  const auto* dict = zenta::PDFCast<zenta::TPDFDictionary>(read);
  if (dict == nullptr) return 0;
  for (size_t i = 0; i < std::size(kKeys); ++i)
    Agree(skim->Entries[i], dict->FindValueByKeyName(kKeys[i], false));
  return 0;
}
