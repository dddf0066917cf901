/*
 * Renumbers the references inside one object by an offset, and turns into null each reference that
 * names no object of its file. It also pairs the references of an object with those of a copy of
 * it. Both rely on PDFReferenceWalk: ForEachContainer visits every dictionary and array so their
 * references can be changed, and CollectReferences lists references in text order.
 */
#include "engine/syntax/PDFReferenceMove.h"

#include <algorithm>
#include <vector>

#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/PDFReferenceWalk.h"

namespace zenta {

TPDFObject* MoveReferences(TPDFObject* Object, int32_t Offset, int64_t Largest, const TReferenceSet* Links,
                           const std::vector<int32_t>* Present) {
  TPDFStructure& arena = *Object->Owner();
  // With Offset 100 and Largest 50, "7 0 R" becomes "107 0 R", while "60 0 R" is kept only when it
  // is one of Links. Present must be sorted ascending for binary_search.
  auto moved = [&](TPDFIndRef& Ref) {
    const bool names =
        Ref.ObjNum >= 1 && Ref.ObjNum <= Largest &&
        (Present == nullptr || std::binary_search(Present->begin(), Present->end(), Ref.ObjNum));
    if (!names && (Links == nullptr || !Links->contains(&Ref))) return false;
    Ref.ObjNum += Offset;
    return true;
  };
  if (auto* reference = PDFCast<TPDFIndRef>(Object)) return moved(*reference) ? Object : arena.NewNull();
  ForEachContainer(Object, [&](TPDFObject& Container) {
    if (auto* dict = PDFCast<TPDFDictionary>(&Container)) {
      // The loop walks a copy of the entries, because AddEntry changes the dictionary while it is
      // being looped over.
      for (const TPDFEntry& entry : std::vector<TPDFEntry>(dict->Entries()))
        if (auto* reference = PDFCast<TPDFIndRef>(entry.Value); reference != nullptr && !moved(*reference))
          dict->AddEntry({entry.Key, arena.NewNull()});
    } else if (auto* array = PDFCast<TPDFArray>(&Container)) {
      for (int i = 0; i < array->Count(); ++i)
        if (auto* reference = PDFCast<TPDFIndRef>(array->GetItem(i));
            reference != nullptr && !moved(*reference))
          array->ReplaceNoKill(i, arena.NewNull());
    }
  });
  return Object;
}

TReferenceSet MatchingReferences(TPDFObject& Original, TPDFObject& Copy, const TReferenceSet& Links) {
  TReferenceSet matching;
  if (Links.empty()) return matching;
  std::vector<TPDFIndRef*> original;
  std::vector<TPDFIndRef*> copy;
  CollectReferences(&Original, original);
  CollectReferences(&Copy, copy);
  // Pairing is by position only, so a copy whose references differ in count, number or generation
  // gives an empty set and not a partial match.
  if (original.size() != copy.size()) return matching;
  for (size_t i = 0; i < original.size(); ++i)
    if (original[i]->ObjNum != copy[i]->ObjNum || original[i]->GenNum != copy[i]->GenNum) return {};
  for (size_t i = 0; i < original.size(); ++i)
    if (Links.contains(original[i])) matching.insert(copy[i]);
  return matching;
}

}  // namespace zenta
