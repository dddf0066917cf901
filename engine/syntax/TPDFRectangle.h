#pragma once
// A view of a four-number box array ([llx lly urx ury]); the numbers stay in their arena, the
// setters change them there.
#include "engine/syntax/TPDFArray.h"
#include "engine/syntax/TPDFNumeric.h"

namespace zenta {

enum class TPDFDimension { pdLeft, pdTop, pdWidth, pdHeight, pdRight, pdBottom };

class TPDFRectangle {
 public:
  // A rectangle only when AArray holds exactly four numbers; the corners are taken so that
  // Right >= Left and Top >= Bottom (the array keeps its order).
  explicit TPDFRectangle(TPDFArray* AArray);

  bool IsRectangle() const { return FArray != nullptr; }
  TPDFArray* Array() const { return FArray; }

  // Valid only while IsRectangle.
  double Left() const { return FLLX->AsDouble(); }
  double Bottom() const { return FLLY->AsDouble(); }
  double Right() const { return FURX->AsDouble(); }
  double Top() const { return FURY->AsDouble(); }
  double Width() const { return Right() - Left(); }
  double Height() const { return Top() - Bottom(); }
  void SetLeft(double Value) { FLLX->SetTo(Value); }
  void SetBottom(double Value) { FLLY->SetTo(Value); }
  void SetRight(double Value) { FURX->SetTo(Value); }
  void SetTop(double Value) { FURY->SetTo(Value); }
  double GetDimension(TPDFDimension Dimension) const;

 private:
  TPDFArray* FArray = nullptr;
  TPDFNumeric* FLLX = nullptr;
  TPDFNumeric* FLLY = nullptr;
  TPDFNumeric* FURX = nullptr;
  TPDFNumeric* FURY = nullptr;
};

}  // namespace zenta
