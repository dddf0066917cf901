/*
 * Converts watermark offsets into pixels on the page sketch by going through inches and the page's
 * size in inches.
 */
#include "app/core/PreviewGeometry.h"

#include "app/core/OffsetUnits.h"
#include "app/core/SettingsValues.h"
#include "engine/base/NumberRounding.h"

namespace folivane {

PreviewPoint OffsetToPreviewPixels(int Unit, double Left, double Top, int DefaultY) {
  PreviewPoint point;
  point.x =
      static_cast<int>(zenta::RoundHalfEven(OffsetToInches(Left, Unit) / kPageWidthInches * kSketchWidth));
  point.y =
      static_cast<int>(zenta::RoundHalfEven(OffsetToInches(Top, Unit) / kPageHeightInches * kSketchHeight));
  // The check is made after rounding, so any offset that rounds to 0 pixels also takes DefaultY.
  if (point.y == 0) point.y = DefaultY;
  return point;
}

double PreviewScale() {
  // The ratio follows the sketch's longer side; with 268 above 199, the height branch is the one
  // taken.
  if (kSketchHeight < kSketchWidth) return kSketchWidth / (kPageWidthInches * 96);
  return kSketchHeight / (kPageHeightInches * 96);
}

}  // namespace folivane
