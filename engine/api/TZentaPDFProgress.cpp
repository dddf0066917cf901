/*
 * Turns a step within the current piece of a job into a whole-job percentage for FOnProgress,
 * skipping repeated values.
 */
#include <algorithm>
#include <limits>

#include "engine/api/TZentaPDF.h"
#include "engine/base/NumberRounding.h"

namespace zenta {

void TZentaPDF::ReportProgress(int32_t Step) {
  if (!FOnProgress) return;
  const int64_t scaled = RoundHalfEven(Step * FSubProgressScale + FSubProgressOffset);
  // For piece 2 of 4 with scale 0.25 and offset 75, step 40 rounds to 85; 85/4 = 21, plus 25 for
  // the one finished piece, gives 46.
  const int64_t value =
      scaled / FSubProgressCount + (int64_t{FSubProgressPiece} - 1) * 100 / FSubProgressCount;
  const auto percent = static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  if (percent == FLastProgress) return;
  FOnProgress(percent);
  FLastProgress = percent;
}

void TZentaPDF::ReportProgressDone() {
  if (FOnProgress) FOnProgress(100);
}

void TZentaPDF::SetSubProgress(double Scale, int32_t Offset) {
  FSubProgressScale = Scale;
  FSubProgressOffset = Offset;
}

void TZentaPDF::SetProgressPiece(int32_t Piece, int32_t Count) {
  FSubProgressPiece = Piece;
  // At least 1, so the divisions in ReportProgress never divide by zero.
  FSubProgressCount = std::max(Count, 1);
}

void TZentaPDF::ResetProgress() {
  SetProgressPiece(1, 1);
  SetSubProgress(1.0, 0);
}

}  // namespace zenta
