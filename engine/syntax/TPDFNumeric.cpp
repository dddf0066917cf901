/*
 * Converts a number to a clamped integer and writes it, preferring the token it was read from.
 */
#include "engine/syntax/TPDFNumeric.h"

#include <cmath>
#include <limits>

#include "engine/syntax/PDFNumberText.h"
#include "engine/syntax/TPDFStructure.h"

namespace zenta {

int32_t TPDFNumeric::AsInteger() const {
  if (std::isnan(FValue)) return 0;
  // With the default rounding mode, halves go to even: 2.5 gives 2 and 3.5 gives 4.
  const double rounded = std::nearbyint(FValue);
  // Clamping before the cast keeps a value such as 1e10 from an out-of-range conversion.
  if (rounded <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (rounded >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(rounded);
}

void TPDFNumeric::WriteTo(std::string& Out, int Depth) const {
  if (!FSourceText.empty())
    Out += FSourceText;
  else
    AppendPDFNumber(Out, FValue, Owner()->PDFPrecNum);
}

}  // namespace zenta
