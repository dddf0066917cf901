/*
 * Walks a PDF object's dictionaries, arrays and stream dictionaries depth first, using an explicit
 * stack instead of recursion. Walk calls Enter on each container when it is first reached and
 * OnReference on each reference. The public functions are Walk with one of the two callbacks set
 * to do nothing. Parts are read by index from the live container on each step, so changes Enter
 * makes are seen.
 */
#include "engine/syntax/PDFReferenceWalk.h"

#include <utility>

#include "engine/syntax/PDFObjects.h"

namespace zenta {
namespace {

// The parts of a container in text order; nil for anything else.
TPDFObject* PartAt(const TPDFObject* Container, size_t Index) {
  if (const auto* dict = PDFCast<TPDFDictionary>(Container))
    return Index < dict->Entries().size() ? dict->Entries()[Index].Value : nullptr;
  if (const auto* array = PDFCast<TPDFArray>(Container))
    return Index < array->Items().size() ? array->Items()[Index] : nullptr;
  if (const auto* stream = PDFCast<TPDFStream>(Container)) return Index == 0 ? stream->Dictionary() : nullptr;
  return nullptr;
}

size_t PartCount(const TPDFObject* Container) {
  if (const auto* dict = PDFCast<TPDFDictionary>(Container)) return dict->Entries().size();
  if (const auto* array = PDFCast<TPDFArray>(Container)) return array->Items().size();
  if (PDFCast<TPDFStream>(Container) != nullptr) return 1;
  return 0;
}

bool IsContainer(const TPDFObject* Object) {
  return PDFCast<TPDFDictionary>(Object) != nullptr || PDFCast<TPDFArray>(Object) != nullptr ||
         PDFCast<TPDFStream>(Object) != nullptr;
}

// Depth-first walk with an explicit stack; Enter is called for each container when it is first
// reached, OnReference for each reference in order. Nesting beyond PDFMaxNesting is not entered.
template <typename TEnter, typename TReference>
void Walk(TPDFObject* Root, TEnter&& Enter, TReference&& OnReference) {
  if (Root == nullptr) return;
  if (auto* reference = PDFCast<TPDFIndRef>(Root)) {
    OnReference(*reference);
    return;
  }
  if (!IsContainer(Root)) return;
  Enter(*Root);
  // Each entry holds a container and the index of its next part. For [1 0 R << /A 2 0 R >> 3 0 R],
  // the dictionary is pushed between 1 and 3, giving 1, 2, 3.
  std::vector<std::pair<TPDFObject*, size_t>> stack{{Root, 0}};
  while (!stack.empty()) {
    // These names refer into the stack, so next is read and advanced before emplace_back, which
    // may reallocate.
    auto& [container, next] = stack.back();
    if (next >= PartCount(container)) {
      stack.pop_back();
      continue;
    }
    TPDFObject* part = PartAt(container, next++);
    if (part == nullptr) continue;
    if (auto* reference = PDFCast<TPDFIndRef>(part)) {
      OnReference(*reference);
    } else if (IsContainer(part) && stack.size() < static_cast<size_t>(PDFMaxNesting)) {
      Enter(*part);
      stack.emplace_back(part, 0);
    }
  }
}

}  // namespace

void CollectReferenceNumbers(const TPDFObject* Object, std::vector<int32_t>& Numbers) {
  Walk(
      const_cast<TPDFObject*>(Object), [](TPDFObject&) {},
      [&Numbers](TPDFIndRef& Ref) { Numbers.push_back(Ref.ObjNum); });
}

void CollectReferences(TPDFObject* Object, std::vector<TPDFIndRef*>& References) {
  Walk(
      Object, [](TPDFObject&) {}, [&References](TPDFIndRef& Ref) { References.push_back(&Ref); });
}

void ForEachContainer(TPDFObject* Object, const std::function<void(TPDFObject& Container)>& Visit) {
  Walk(Object, Visit, [](TPDFIndRef&) {});
}

}  // namespace zenta
