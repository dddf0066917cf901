#pragma once
// Watermark offsets in the three units of the offset pages. An inch is 25.39 millimetres here,
// as profiles written by earlier versions assume.
namespace folivane {

inline constexpr double kMillimetersPerInch = 25.39;

// Value in Unit as inches; Unit outside 0-2 gives Value unchanged.
double OffsetToInches(double Value, int Unit);
// Inches in Unit; Unit outside 0-2 gives Inches unchanged.
double OffsetFromInches(double Inches, int Unit);
// The largest offset along a page side of SideInches, in Unit (the side itself).
double OffsetMaximum(double SideInches, int Unit);

}  // namespace folivane
