/*
 * Converts watermark offsets between inches and centimetres or millimetres, using the header's
 * millimetres per inch.
 */
#include "app/core/OffsetUnits.h"

#include "app/core/SettingsValues.h"

namespace folivane {

double OffsetToInches(double Value, int Unit) {
  switch (Unit) {
    case kUnitCentimeters:
      // Centimetres go through millimetres: 2.539 cm is 25.39 mm, which is one inch.
      return Value * 10 / kMillimetersPerInch;
    case kUnitMillimeters:
      return Value / kMillimetersPerInch;
    default:
      return Value;
  }
}

double OffsetFromInches(double Inches, int Unit) {
  switch (Unit) {
    case kUnitCentimeters:
      return Inches * kMillimetersPerInch / 10;
    case kUnitMillimeters:
      return Inches * kMillimetersPerInch;
    default:
      return Inches;
  }
}

// The maximum is the side length itself, converted to Unit.
double OffsetMaximum(double SideInches, int Unit) { return OffsetFromInches(SideInches, Unit); }

}  // namespace folivane
