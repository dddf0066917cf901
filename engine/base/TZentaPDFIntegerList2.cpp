/*
 * Appends non-negative values to the vector and marks each one in the flag set, keeping the two in
 * step.
 */
#include "engine/base/TZentaPDFIntegerList2.h"

namespace zenta {

void TZentaPDFIntegerList2::Add(int32_t Value) {
  if (Value < 0) return;
  FValues.push_back(Value);
  FContains.Insert(Value);
}

int32_t TZentaPDFIntegerList2::GetValue(int Index) const {
  if (Index < 0 || Index >= Count()) return 0;
  return FValues[static_cast<size_t>(Index)];
}

}  // namespace zenta
