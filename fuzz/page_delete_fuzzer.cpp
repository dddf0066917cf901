// Loads arbitrary bytes as a document, selects every page and draws into it, deletes a middle
// range and saves to memory: nothing may crash, hang or overrun; the tree must hold the pages it
// had less those deleted, the catalog must still reach them, and the saved file must pass the
// saved-file check.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/document/TPDFDocument.h"
#include "engine/document/TPDFPageTree.h"
#include "engine/filters/DecodeLimits.h"
#include "fuzz/SavedFileCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zenta::SetMaxDecodedSize(std::size_t{1} << 20);
  zenta::TPDFDocument doc;
  if (doc.LoadFromString(std::string(reinterpret_cast<const char*>(data), size), u"") !=
      zenta::TVRXLoadResult::lrOkay)
    return 0;
  zenta::TPDFPageTree& tree = doc.PageTree();
  const int pages = tree.PageCount();
  for (int p = 1; p <= pages; ++p) {
    tree.SetPage(p);
    if (tree.CanDraw()) tree.Painter().Rectangle(0, 10, 10, 10, true, false);
    tree.PageWidth();
  }
  const int first = pages / 3 + 1;
  const int count = pages / 3;
  const int deleted = doc.DeletePages(first, count);
  if (deleted != count || tree.PageCount() != pages - count || !doc.CatalogReachesPages()) std::abort();
  const zenta::fuzzcheck::TSavedFacts facts = zenta::fuzzcheck::FactsOf(doc);
  const std::string saved = doc.SaveToString();
  if (saved.empty()) std::abort();
  zenta::fuzzcheck::CheckSavedFile(saved, facts);
  return 0;
}
