/*
 * Builds the rectangle view only when the array holds exactly four numbers, taking them as
 * corners, and maps a dimension selector onto the view's getters.
 */
#include "engine/syntax/TPDFRectangle.h"

#include <utility>

namespace zenta {

TPDFRectangle::TPDFRectangle(TPDFArray* AArray) {
  if (AArray == nullptr || AArray->Count() != 4 || !AArray->AllItemsNumeric()) return;
  FArray = AArray;
  FLLX = PDFCast<TPDFNumeric>(AArray->GetItem(0));
  FLLY = PDFCast<TPDFNumeric>(AArray->GetItem(1));
  FURX = PDFCast<TPDFNumeric>(AArray->GetItem(2));
  FURY = PDFCast<TPDFNumeric>(AArray->GetItem(3));
  // Only the corner pointers swap: for [10 0 2 5] Left reads 2 and Right 10 while the array keeps
  // its order; the negated test also swaps when the comparison is unordered.
  if (!(FURX->AsDouble() >= FLLX->AsDouble())) std::swap(FLLX, FURX);
  if (!(FURY->AsDouble() >= FLLY->AsDouble())) std::swap(FLLY, FURY);
}

double TPDFRectangle::GetDimension(TPDFDimension Dimension) const {
  switch (Dimension) {
    case TPDFDimension::pdLeft:
      return Left();
    case TPDFDimension::pdTop:
      return Top();
    case TPDFDimension::pdWidth:
      return Width();
    case TPDFDimension::pdHeight:
      return Height();
    case TPDFDimension::pdRight:
      return Right();
    case TPDFDimension::pdBottom:
      return Bottom();
  }
  // Reached only for a value outside the enumerators.
  return 0;
}

}  // namespace zenta
