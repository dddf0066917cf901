// Pictures and forms of a shared resource dictionary that no extracted page paints stay out of
// the extract. Pages keep what they paint; a dictionary shared with other objects (forms,
// annotations) is never changed: the kept pages get a copy of their own.
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/direct/TDizazPDFDocument.h"
#include "engine/direct/TDizazPDFReader.h"
#include "engine/syntax/ContentPaintedNames.h"
#include "engine/syntax/PDFObjects.h"
#include "engine/syntax/TPDFScratchArena.h"
#include "engine/xref/PageTreeWalk.h"

namespace zenta {

void TDizazPDFDocument::LeaveOutUnpaintedPictures(const std::vector<int32_t>& KeptPages) {
  // A copy of a dictionary read without decryption would carry strings encrypted for another number.
  if (!FReader.ReadsPlain() || FPagesDict == nullptr) return;
  constexpr int32_t kRoot = 0;  // the group of pages that take /Resources from the root
  std::map<int32_t, std::vector<TPDFDictionary*>> groups;
  // The tree is flat by now: the root is the one node above every kept page.
  TPDFDictionary* const nodes[] = {FPagesDict};
  const auto resolve = [this](TPDFObject* Value) { return Resolve(Value); };
  for (int32_t number : KeptPages) {
    auto* page = PDFCast<TPDFDictionary>(GetObject(number, nullptr));
    if (page == nullptr) continue;
    const TInheritedValue resources = FindInherited(*page, nodes, "Resources", resolve);
    if (resources.Holder == FPagesDict)
      groups[kRoot].push_back(page);
    else if (const int32_t shared = ReferenceNumber(resources.Value); shared > 0)
      groups[shared].push_back(page);
  }
  TPDFStructure& arena = ReaderStructure();
  TPDFScratchArena scratch;
  for (auto& [key, pages] : groups) {
    TPDFObject* value = key == kRoot ? FPagesDict->FindValueByKeyName("Resources", false)
                                     : pages.front()->FindValueByKeyName("Resources", false);
    const int32_t resourcesNumber = ReferenceNumber(value);
    auto* resources = PDFCast<TPDFDictionary>(Resolve(value));
    if (resources == nullptr ||
        FontsMayPaintWith(*resources, [this](TPDFObject* Value) { return Resolve(Value); }))
      continue;
    TPDFObject* xobjectValue = resources->FindValueByKeyName("XObject", false);
    const int32_t xobjectNumber = ReferenceNumber(xobjectValue);
    auto* xobjects = PDFCast<TPDFDictionary>(Resolve(xobjectValue));
    if (xobjects == nullptr || xobjects->Count() == 0) continue;

    // What the pages paint, and what forms painted with these same resources paint in turn.
    std::vector<int32_t> contents;
    for (const TPDFDictionary* page : pages)
      AddContentNumbers(page->FindValueByKeyName("Contents", false), contents);
    const auto painted =
        PaintedXObjects(std::move(contents), *xobjects, resourcesNumber, xobjectNumber,
                        [&](int32_t Number, bool Data) -> const TPDFStream* {
                          if (Number < 1 || Number > ObjectCount()) return nullptr;
                          if (Data) return PDFCast<TPDFStream>(GetObject(Number, &scratch.Next()));
                          std::optional<TPDFStoredRange> range;
                          return PDFCast<TPDFStream>(FReader.GetObjectHead(Number, scratch.Next(), range));
                        });
    if (!painted) continue;

    TPDFDictionary* copy = ResourcesKeepingPainted(*resources, *xobjects, *painted, arena);
    if (copy == nullptr) continue;
    TPDFIndRef* ref = AddLocalObject(copy);
    if (key == kRoot) {
      FPagesDict->Add("Resources", ref);
      MarkChanged(FPagesDict);
      continue;
    }
    for (TPDFDictionary* page : pages) {
      page->Add("Resources", arena.NewIndirectRef(ref->ObjNum, ref->GenNum));
      MarkChanged(page);
    }
  }
}

}  // namespace zenta
