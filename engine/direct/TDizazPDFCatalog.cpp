/*
 * Fills the catalog from the reader's trailer lookups, then follows /Pages only when it is a
 * reference, fetching it through the caller's Resolve. A direct /Pages, or a target that is not a
 * dictionary, leaves PagesDict null.
 */
#include "engine/direct/TDizazPDFCatalog.h"

#include "engine/direct/TDizazPDFReader.h"
#include "engine/syntax/PDFObjects.h"

namespace zenta {

TDizazPDFCatalog ReadDizazPDFCatalog(TDizazPDFReader& Reader,
                                     const std::function<TPDFObject*(TPDFIndRef& Reference)>& Resolve) {
  TDizazPDFCatalog catalog;
  if (Reader.TrailerDict() == nullptr) return catalog;
  catalog.RootRef = Reader.FindDictRef("Root");
  catalog.RootDict = Reader.FindDict("Root");
  catalog.InfoRef = Reader.FindDictRef("Info");
  catalog.InfoDict = Reader.FindDict("Info");
  if (catalog.RootDict == nullptr) return catalog;
  catalog.PagesRef = PDFCast<TPDFIndRef>(catalog.RootDict->FindValueByKeyName("Pages", false));
  if (catalog.PagesRef != nullptr) catalog.PagesDict = PDFCast<TPDFDictionary>(Resolve(*catalog.PagesRef));
  return catalog;
}

}  // namespace zenta
