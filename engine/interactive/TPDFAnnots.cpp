/*
 * Attaches a page's /Annots array without owning it. Attach first clears the property caches, and
 * Count answers 0 while nothing is attached.
 */
#include "engine/interactive/TPDFAnnots.h"

#include "engine/syntax/TPDFArray.h"

namespace zenta {

void TPDFAnnots::Attach(TPDFArray* AAnnots) {
  Clear();
  FAnnots = AAnnots;
}

void TPDFAnnots::Clear() {
  FAnnots = nullptr;
  FLastAnalysis = -1;
  FIntegerProps.clear();
  FDoubleProps.clear();
  FStringProps.clear();
}

int TPDFAnnots::Count() const { return FAnnots == nullptr ? 0 : FAnnots->Count(); }

}  // namespace zenta
