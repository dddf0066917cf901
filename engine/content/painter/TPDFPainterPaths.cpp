// Fill and line colours, line style, paths, shapes and transformations.
#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "engine/base/IntegerText.h"
#include "engine/content/painter/PainterMath.h"
#include "engine/content/painter/TPDFPainter.h"

namespace zenta {

using painter::AllFinite;
using painter::kBezierCircle;
using painter::kDegreesToRadians;

namespace {

// Returns "B" to fill and stroke, "f" to fill, "S" to stroke, and "n" to end the path unpainted
// when neither flag is set. EvenOdd selects the starred fill rule, which "S" does not have.
std::string_view PaintOperator(bool Fill, bool Outline, bool EvenOdd) {
  if (Fill && Outline) return EvenOdd ? "B*" : "B";
  if (Fill) return EvenOdd ? "f*" : "f";
  if (Outline) return "S";
  return "n";
}

// Sweeps beyond two turns draw the same figure as their remainder plus one turn: that bound keeps
// the number of curve segments small whatever the angle.
double BoundedSweep(double Sweep) {
  // For example, 1000 becomes 360 + fmod(1000, 360) = 640, and -1000 becomes -640. No arc
  // therefore exceeds 720 degrees, which is eight segments of 90.
  if (std::fabs(Sweep) <= 720) return Sweep;
  return std::copysign(360 + std::fmod(std::fabs(Sweep), 360), Sweep);
}

}  // namespace

// ---- Colours -------------------------------------------------------------------------------------

void TPDFPainter::SetFillColor(double Red, double Green, double Blue) {
  // Fill operators are the lowercase "rg" and "k"; the line setters below use the uppercase "RG"
  // and "K".
  SetFillColor(ColorOperands({Red, Green, Blue}) + "rg");
}

void TPDFPainter::SetFillColor(double C, double M, double Y, double K) {
  SetFillColor(ColorOperands({C, M, Y, K}) + "k");
}

void TPDFPainter::SetFillColor(std::string_view FillColor) {
  // Every fill setter except SetFillPattern goes through here and so also raises FontColorChanged.
  FillColorLine = FillColor;
  FillColorChanged = FontColorChanged = true;
}

void TPDFPainter::SetFillColor(std::string_view CS, double Tint) {
  SetFillColor("/" + std::string(CS) + " cs " + NumberToText(Tint) + "scn");
}

void TPDFPainter::SetFillShader(std::string_view CS) {
  SetFillColor("/Pattern cs /" + std::string(CS) + " scn");
}

void TPDFPainter::SetFillPattern(std::string_view CS) {
  // Unlike SetFillColor, this leaves FontColorChanged as it was.
  FillColorLine = "/Pattern cs /" + std::string(CS) + " scn";
  FillColorChanged = true;
}

void TPDFPainter::SetLineColor(double Red, double Green, double Blue) {
  SetLineColor(ColorOperands({Red, Green, Blue}) + "RG");
}

void TPDFPainter::SetLineColor(double C, double M, double Y, double K) {
  SetLineColor(ColorOperands({C, M, Y, K}) + "K");
}

void TPDFPainter::SetLineColor(std::string_view Color) {
  LineColorLine = Color;
  LineColorChanged = true;
}

void TPDFPainter::SetLineColor(std::string_view CS, double Tint) {
  SetLineColor("/" + std::string(CS) + " CS " + NumberToText(Tint) + "SCN");
}

void TPDFPainter::SetLineShader(std::string_view CS) {
  SetLineColor("/Pattern CS /" + std::string(CS) + " SCN");
}

// ---- Line style ----------------------------------------------------------------------------------

void TPDFPainter::RebuildLineWidthLine() {
  // One line holds the miter limit, width, cap and join. Any change to one of them rewrites all
  // four and marks the line pending.
  LineWidthLine = NumberToText(MiterLimit) + "M " + NumberToText(LineWidth) + "w " + IntToStrA(LineCap) +
                  " J " + IntToStrA(LineJoin) + " j";
  LineWidthChanged = true;
}

void TPDFPainter::SetLineWidth(double Width) {
  // A non-finite width keeps the old value but still re-flags the line. A negative width is taken
  // as positive, so -2 becomes 2.
  if (std::isfinite(Width)) LineWidth = std::fabs(Width);
  RebuildLineWidthLine();
}

void TPDFPainter::SetMiterLimit(double NewMiterLimit) {
  // Unlike the width, the miter limit is stored with its sign.
  if (std::isfinite(NewMiterLimit)) MiterLimit = NewMiterLimit;
  RebuildLineWidthLine();
}

// PDF knows the cap and join styles 0, 1 and 2 only.
void TPDFPainter::SetLineCap(int ALineCap) {
  // For example, 5 becomes 2 and -1 becomes 0.
  LineCap = std::clamp(ALineCap, 0, 2);
  RebuildLineWidthLine();
}

void TPDFPainter::SetLineJoin(int ALineJoin) {
  LineJoin = std::clamp(ALineJoin, 0, 2);
  RebuildLineWidthLine();
}

int TPDFPainter::LineWidthThou() const {
  // The line width is given in thousandths, rounded, so 0.5 gives 500. Values at or above INT_MAX
  // saturate instead of overflowing the cast.
  const double Thou = std::nearbyint(LineWidth * 1000);
  return Thou >= INT_MAX ? INT_MAX : static_cast<int>(Thou);
}

void TPDFPainter::SetLineDash(double DashOn, double DashOff) {
  // The negated comparisons also catch NaN. Any length below 0.1 gives a solid line, so (3, 0.05)
  // yields "[] 0 d".
  if (!(DashOn >= 0.1) || !(DashOff >= 0.1) || !AllFinite({DashOn, DashOff})) {
    LineDashLine = "[] 0 d";
  } else {
    LineDashLine = "[ " + NumberToText(DashOn) + NumberToText(DashOff) + "] 0 d";
  }
  // A non-empty UnderlineCustomDash replaces whatever was just computed.
  if (!UnderlineCustomDash.empty()) LineDashLine = UnderlineCustomDash;
  LineDashChanged = true;
}

void TPDFPainter::SetLineDash(std::string_view LineDash) {
  // The string is stored as given, without any check.
  LineDashLine = LineDash;
  LineDashChanged = true;
}

// Accepted: numbers in plain PDF syntax (an optional sign, digits with at most one point)
// separated by spaces, none negative and not all zero, as PDF requires of a dash array.
bool TPDFPainter::SetLineDashEx(std::string_view DashValues) {
  // An empty string is accepted and means a solid line.
  if (DashValues.empty()) {
    LineDashLine = "[] 0 d";
    LineDashChanged = true;
    return true;
  }
  std::string Values;
  bool AnyLength = false;
  size_t Pos = 0;
  while (Pos < DashValues.size()) {
    // Only the space character separates values, and runs of spaces are skipped.
    if (DashValues[Pos] == ' ') {
      ++Pos;
      continue;
    }
    // find returns npos when no space follows, and min clamps that to the end of the string.
    const size_t End = std::min(DashValues.find(' ', Pos), DashValues.size());
    std::string_view Token = DashValues.substr(Pos, End - Pos);
    Pos = End;
    std::string_view Digits = Token;
    // Token is never empty here, because Pos stands on a non-space character.
    if (Digits.front() == '+' || Digits.front() == '-') Digits.remove_prefix(1);
    // This rejects a lone sign, a lone point and values with two points, such as "1.2.3".
    if (Digits.empty() || Digits == "." || std::count(Digits.begin(), Digits.end(), '.') > 1) return false;
    if (!std::all_of(Digits.begin(), Digits.end(),
                     [](char C) { return (C >= '0' && C <= '9') || C == '.'; })) {
      return false;
    }
    // A value counts as zero when it has only zeros and a point, so "-0.0" is zero and is
    // accepted.
    const bool Zero = std::all_of(Digits.begin(), Digits.end(), [](char C) { return C == '0' || C == '.'; });
    if (Token.front() == '-' && !Zero) return false;
    AnyLength = AnyLength || !Zero;
    // Each token is copied as written, sign included, so "3 +2" becomes "[ 3 +2] 0 d".
    Values += Token;
    Values += ' ';
  }
  // Input that is all zeros, such as "0 0", returns false. Like every false return, it leaves
  // LineDashLine unchanged.
  if (!AnyLength) return false;
  // Removes the trailing space. At least one token exists whenever AnyLength is true.
  Values.pop_back();
  LineDashLine = "[ " + Values + "] 0 d";
  LineDashChanged = true;
  return true;
}

void TPDFPainter::SetCustomLineDash(std::string_view DashArray) {
  // Only " d" is appended, so the caller supplies the array and the phase, as in "[2 1] 0".
  LineDashLine = std::string(DashArray) + " d";
  LineDashChanged = true;
}

void TPDFPainter::HideLineProperties() {
  // The pending lines are dropped without being written, so the next shape keeps whatever the
  // content stream already had. FontColorChanged is left alone.
  FillColorChanged = LineColorChanged = LineWidthChanged = LineDashChanged = false;
}

// ---- Path building -------------------------------------------------------------------------------

std::string TPDFPainter::PointText(double X, double Y) const { return NumberToText(X) + NumberToText(Y); }

// Path lines are buffered until PaintPendingPath or a clipping call writes or discards them.
void TPDFPainter::AddPathLine(std::string Line) { Path.push_back(std::move(Line)); }

void TPDFPainter::StartPath(double StartX, double StartY) {
  // RipePath marks a pending path and PathBroken is cleared. A non-finite start point breaks the
  // new path straight away.
  Path.clear();
  RipePath = true;
  PathBroken = false;
  MovePath(StartX, StartY);
}

void TPDFPainter::MovePath(double StartX, double StartY) {
  if (!AllFinite({StartX, StartY})) {
    // A broken path stays buffered but is discarded when painted or clipped. LastX and LastY keep
    // the last good point.
    PathBroken = true;
    return;
  }
  LastX = StartX;
  LastY = StartY;
  AddPathLine(PointText(StartX, StartY) + "m");
}

void TPDFPainter::AddLineToPath(double EndX, double EndY) {
  if (!AllFinite({EndX, EndY})) {
    PathBroken = true;
    return;
  }
  AddPathLine(PointText(EndX, EndY) + "l");
  // LastX and LastY track the current point, which AddArcToPath uses as the arc's start.
  LastX = EndX;
  LastY = EndY;
}

void TPDFPainter::AddCurveToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX,
                                 double EndY) {
  if (!AllFinite({CtAX, CtAY, CtBX, CtBY, EndX, EndY})) {
    PathBroken = true;
    return;
  }
  AddPathLine(PointText(CtAX, CtAY) + PointText(CtBX, CtBY) + PointText(EndX, EndY) + "c");
  LastX = EndX;
  LastY = EndY;
}

// One cubic curve for the arc from angle A1 to A2 (degrees clockwise from the top) on the circle of
// radius R about (X, Y), its y offsets scaled by YScale.
void TPDFPainter::AddArcSegment(double X, double Y, double R, double YScale, double A1, double A2) {
  // Converts the clockwise-from-top angle to the usual counterclockwise-from-right angle: A = 0
  // gives 90, the top, and A = 90 gives 0, the right.
  const double T1 = (90 - A1) * kDegreesToRadians;
  const double T2 = (90 - A2) * kDegreesToRadians;
  const double Ax = R * std::cos(T1), Ay = R * std::sin(T1);
  const double Bx = R * std::cos(T2), By = R * std::sin(T2);
  const double Q1 = Ax * Ax + Ay * Ay;
  const double Q2 = Q1 + Ax * Bx + Ay * By;
  // This is the control-point factor for a cubic arc. From A1 = 0 to A2 = 90 on radius R, Q1 = Q2
  // = R² and the cross product is -R², so K2 ≈ -0.5523. The first control point is then (X +
  // 0.5523R, Y + R).
  double K2 = 4.0 / 3.0 * (std::sqrt(2 * Q1 * Q2) - Q2) / (Ax * By - Ay * Bx);
  // A zero-length segment makes the cross product zero. K2 = 0 then puts both control points on
  // the endpoints.
  if (!std::isfinite(K2)) K2 = 0;
  // YScale stretches only the y offsets, which turns the circle into an ellipse with y radius
  // YScale * R.
  AddCurveToPath(X + Ax - K2 * Ay, Y + YScale * (Ay + K2 * Ax), X + Bx + K2 * By, Y + YScale * (By - K2 * Bx),
                 X + Bx, Y + YScale * By);
}

// Segments of at most 90 degrees either way until the whole sweep is drawn.
void TPDFPainter::AddArcSweep(double X, double Y, double R, double YScale, double Start, double Sweep) {
  double Remaining = BoundedSweep(Sweep);
  double A = Start;
  // When |Remaining| is 90 or less the step equals it, so Remaining reaches exactly 0. For
  // example, 200 is drawn as 90, 90 and 20.
  while (Remaining != 0) {
    const double Step = std::clamp(Remaining, -90.0, 90.0);
    AddArcSegment(X, Y, R, YScale, A, A + Step);
    A += Step;
    Remaining -= Step;
  }
}

void TPDFPainter::AddArcToPath(double CenterX, double CenterY, double TotalAngle) {
  const double Dx = LastX - CenterX;
  const double Dy = LastY - CenterY;
  // The radius is the distance from the centre to the current point.
  const double R = std::hypot(Dx, Dy);
  // A zero radius or angle adds nothing and does not break the path.
  if (!AllFinite({CenterX, CenterY, TotalAngle, R}) || R == 0 || TotalAngle == 0) return;
  // atan2(Dx, Dy), with its arguments in this order, gives the angle clockwise from the top. A
  // point directly right of the centre gives 90.
  AddArcSweep(CenterX, CenterY, R, 1, std::atan2(Dx, Dy) / kDegreesToRadians, TotalAngle);
}

void TPDFPainter::ClosePath() {
  // Closing does nothing unless a path is pending.
  if (RipePath) AddPathLine("h");
}

void TPDFPainter::AbortPath() {
  if (RipePath) AddPathLine("n");
}

// ---- Painting ------------------------------------------------------------------------------------

void TPDFPainter::WriteFlaggedLines(bool LineColor, bool FillColor, bool LineStyle, bool Dash) {
  // Each line is written only when requested and pending. The flags are not cleared here; each
  // caller clears those it consumed.
  if (LineColor && LineColorChanged) WriteLine(LineColorLine, '\n');
  if (FillColor && FillColorChanged) WriteLine(FillColorLine, '\n');
  if (LineStyle && LineWidthChanged) WriteLine(LineWidthLine, '\n');
  if (Dash && LineDashChanged) WriteLine(LineDashLine, '\n');
}

// With no pending path nothing is written and the flags stay, so a colour set before still
// reaches the next path that is painted.
void TPDFPainter::PaintPendingPath(std::string_view Operator) {
  if (!RipePath) return;
  // A broken path is dropped without writing anything. The colour and style flags stay pending.
  if (PathBroken) {
    Path.clear();
    RipePath = PathBroken = false;
    return;
  }
  WriteFlaggedLines(true, true, true, true);
  for (const std::string& Line : Path) WriteLine(Line, '\n');
  WriteLine(Operator, '\n');
  Path.clear();
  RipePath = false;
  // All four lines were just written, so all four flags are cleared, and FontColorChanged is
  // raised.
  FillColorChanged = LineColorChanged = LineDashChanged = LineWidthChanged = false;
  FontColorChanged = true;
  DoChange();
}

void TPDFPainter::DrawPath(bool Fill, bool Outline) { PaintPendingPath(PaintOperator(Fill, Outline, false)); }

void TPDFPainter::DrawPathEvenOdd(bool Fill, bool Outline) {
  PaintPendingPath(PaintOperator(Fill, Outline, true));
}

void TPDFPainter::SetClippingPath() {
  // Clipping writes no colour or style lines and keeps their flags. "W n" sets the clip without
  // painting.
  if (!RipePath) return;
  if (!PathBroken) {
    for (const std::string& Line : Path) WriteLine(Line, '\n');
    WriteLine("W n", '\n');
  }
  Path.clear();
  RipePath = PathBroken = false;
  DoChange();
}

void TPDFPainter::SetClippingPathEvenOdd() {
  if (!RipePath) return;
  if (!PathBroken) {
    for (const std::string& Line : Path) WriteLine(Line, '\n');
    WriteLine("W* n", '\n');
  }
  Path.clear();
  RipePath = PathBroken = false;
  DoChange();
}

// ---- Shapes --------------------------------------------------------------------------------------

void TPDFPainter::WriteShape(const std::vector<std::string>& PathLines, std::string_view Operator) {
  for (const std::string& Line : PathLines) WriteLine(Line, '\n');
  WriteLine(Operator, '\n');
}

void TPDFPainter::DrawLine(double StartX, double StartY, double EndX, double EndY) {
  if (!AllFinite({StartX, StartY, EndX, EndY})) return;
  // A line has no fill, so a pending fill colour stays flagged for the next shape.
  WriteFlaggedLines(true, false, true, true);
  WriteLine(PointText(StartX, StartY) + "m " + PointText(EndX, EndY) + "l S", '\n');
  LineColorChanged = LineWidthChanged = LineDashChanged = false;
  DoChange();
}

void TPDFPainter::Rectangle(double Left, double Top, double Width, double Height, bool Fill, bool Outline) {
  if (!AllFinite({Left, Top, Width, Height})) return;
  WriteFlaggedLines(true, true, true, true);
  // The "re" operator takes the bottom-left corner and the size, so y is Top - Height.
  WriteShape({PointText(Left, Top - Height) + PointText(Width, Height) + "re"},
             PaintOperator(Fill, Outline, false));
  FillColorChanged = LineColorChanged = LineDashChanged = LineWidthChanged = false;
  FontColorChanged = true;
  DoChange();
}

void TPDFPainter::RotatedRectangle(double Left, double Bottom, double Width, double Height, double Angle,
                                   bool Fill, bool Outline) {
  if (!AllFinite({Left, Bottom, Width, Height, Angle})) return;
  const double C = std::cos(Angle * kDegreesToRadians);
  const double S = std::sin(Angle * kDegreesToRadians);
  // The up side is the height along (-sin, cos) and the width runs along (cos, sin). At Angle 0
  // this gives UpX = Left and UpY = Bottom + Height.
  const double UpX = Left - S * Height, UpY = Bottom + C * Height;
  WriteFlaggedLines(true, true, true, true);
  WriteShape({PointText(Left, Bottom) + "m", PointText(UpX, UpY) + "l",
              PointText(UpX + C * Width, UpY + S * Width) + "l",
              PointText(Left + C * Width, Bottom + S * Width) + "l", "h"},
             PaintOperator(Fill, Outline, false));
  FillColorChanged = LineColorChanged = LineDashChanged = LineWidthChanged = false;
  FontColorChanged = true;
  DoChange();
}

void TPDFPainter::RoundedCorners(double Left, double Top, double Width, double Height, double Rx, double Ry,
                                 bool Fill, bool Outline) {
  if (!AllFinite({Left, Top, Width, Height, Rx, Ry})) return;
  // kBezierCircle times each radius gives the control offset for a quarter ellipse.
  const double Kx = Rx * kBezierCircle, Ky = Ry * kBezierCircle;
  const double B = Top - Height, Rt = Left + Width;
  // Colour and width lines are written even when not flagged. Only the dash uses its flag, and
  // only LineDashChanged is cleared afterwards.
  WriteLine(LineColorLine, '\n');
  WriteLine(FillColorLine, '\n');
  WriteLine(LineWidthLine, '\n');
  WriteFlaggedLines(false, false, false, true);
  WriteShape(
      {PointText(Left, B + Ry) + "m",
       PointText(Left, B + Ry - Ky) + PointText(Left + Rx - Kx, B) + PointText(Left + Rx, B) + "c",
       PointText(Rt - Rx, B) + "l",
       PointText(Rt - Rx + Kx, B) + PointText(Rt, B + Ry - Ky) + PointText(Rt, B + Ry) + "c",
       PointText(Rt, Top - Ry) + "l",
       PointText(Rt, Top - Ry + Ky) + PointText(Rt - Rx + Kx, Top) + PointText(Rt - Rx, Top) + "c",
       PointText(Left + Rx, Top) + "l",
       PointText(Left + Rx - Kx, Top) + PointText(Left, Top - Ry + Ky) + PointText(Left, Top - Ry) + "c",
       PointText(Left, B + Ry) + "l"},
      PaintOperator(Fill, Outline, false));
  LineDashChanged = false;
  FontColorChanged = true;
  DoChange();
}

void TPDFPainter::RoundedRectangle(double Left, double Top, double Width, double Height, double Radius,
                                   bool Fill, bool Outline) {
  // The radius is used uncapped, unlike in RoundedRect.
  RoundedCorners(Left, Top, Width, Height, Radius, Radius, Fill, Outline);
}

void TPDFPainter::RoundedRect(double Left, double Top, double Width, double Height, double Radius1,
                              double Radius2, bool Fill, bool Outline) {
  // Each radius is capped at half its side, so a radius of 80 on a 100-wide box becomes 50.
  RoundedCorners(Left, Top, Width, Height, std::min(Radius1, Width / 2), std::min(Radius2, Height / 2), Fill,
                 Outline);
}

void TPDFPainter::Ellipse(double XPos, double YPos, double Width, double Height, bool Fill, bool Outline) {
  if (!AllFinite({XPos, YPos, Width, Height})) return;
  // XPos and YPos are the centre. The four quarters run from the leftmost point through the
  // bottom, right and top points.
  const double Rx = Width / 2, Ry = Height / 2;
  const double Ax = Rx * kBezierCircle, Ay = Ry * kBezierCircle;
  const double X = XPos, Y = YPos;
  WriteFlaggedLines(true, true, true, true);
  WriteShape({PointText(X - Rx, Y) + "m",
              PointText(X - Rx, Y - Ay) + PointText(X - Ax, Y - Ry) + PointText(X, Y - Ry) + "c",
              PointText(X + Ax, Y - Ry) + PointText(X + Rx, Y - Ay) + PointText(X + Rx, Y) + "c",
              PointText(X + Rx, Y + Ay) + PointText(X + Ax, Y + Ry) + PointText(X, Y + Ry) + "c",
              PointText(X - Ax, Y + Ry) + PointText(X - Rx, Y + Ay) + PointText(X - Rx, Y) + "c"},
             PaintOperator(Fill, Outline, false));
  FillColorChanged = LineColorChanged = LineDashChanged = LineWidthChanged = false;
  FontColorChanged = true;
  DoChange();
}

void TPDFPainter::Circle(double XPos, double YPos, double Radius, bool Fill, bool Outline) {
  if (!AllFinite({XPos, YPos, Radius})) return;
  const double X = XPos, Y = YPos, R = Radius, A = Radius * kBezierCircle;
  // Only the lines that match the painting are written, so a fill-only circle leaves the line
  // flags pending. Only the flags written are cleared.
  WriteFlaggedLines(Outline, Fill, Outline, Outline);
  WriteShape({PointText(X - R, Y) + "m",
              PointText(X - R, Y - A) + PointText(X - A, Y - R) + PointText(X, Y - R) + "c",
              PointText(X + A, Y - R) + PointText(X + R, Y - A) + PointText(X + R, Y) + "c",
              PointText(X + R, Y + A) + PointText(X + A, Y + R) + PointText(X, Y + R) + "c",
              PointText(X - A, Y + R) + PointText(X - R, Y + A) + PointText(X - R, Y) + "c"},
             PaintOperator(Fill, Outline, false));
  if (Outline) LineColorChanged = LineWidthChanged = LineDashChanged = false;
  if (Fill) {
    FillColorChanged = false;
    FontColorChanged = true;
  }
  DoChange();
}

void TPDFPainter::DrawArcPath(double X, double Y, double R, double YScale, double Start, double End, bool Pie,
                              bool Fill, bool Outline, bool Close) {
  const double Sweep = End - Start;
  // Sweep is included in the check because End - Start can overflow to infinity.
  if (!AllFinite({X, Y, R, YScale, Start, End, Sweep}) || Sweep == 0) return;
  const double T = (90 - Start) * kDegreesToRadians;
  // The arc's start point uses the same clockwise-from-top angle and y scale as the segments.
  const double Px = X + R * std::cos(T), Py = Y + YScale * R * std::sin(T);
  if (Pie) {
    // A pie starts at the centre with a line to the arc start and is always closed, so the wedge
    // returns to the centre.
    StartPath(X, Y);
    AddLineToPath(Px, Py);
  } else {
    StartPath(Px, Py);
  }
  AddArcSweep(X, Y, R, YScale, Start, Sweep);
  if (Pie || Close) ClosePath();
  DrawPath(Fill, Outline);
  // This is raised even when DrawPath discarded a broken path.
  FontColorChanged = true;
}

void TPDFPainter::Arc(double XPos, double YPos, double Radius, double StartAngle, double EndAngle, bool Pie,
                      bool Fill, bool Outline, bool Close) {
  DrawArcPath(XPos, YPos, Radius, 1, StartAngle, EndAngle, Pie, Fill, Outline, Close);
}

void TPDFPainter::EllipticArc(double XPos, double YPos, double Width, double Height, double StartAngle,
                              double EndAngle, bool Pie, bool Fill, bool Outline, bool Close) {
  // A zero width is excluded because Height / Width is used below. The centre is checked in
  // DrawArcPath.
  if (!AllFinite({Width, Height, StartAngle, EndAngle}) || Width == 0) return;
  // The angle on the circle whose squashed image is the ellipse point at the given angle.
  auto CircleAngle = [Width, Height](double Angle, double LastQuarterEnd) {
    // tan(t) = tan(a) * H / W maps the ellipse angle to the circle angle. With W 200 and H 100, 45
    // gives 26.57 and 135 gives -26.57 + 180 = 153.43. atan only covers -90 to 90, so quadrants
    // are restored by adding 180 or 360.
    double Result = std::atan(std::tan(Angle * kDegreesToRadians) * Height / Width) / kDegreesToRadians;
    if (Angle > 90 && Angle <= 270) Result += 180;
    // Starts add 360 only up to 360, and ends up to 460. An end of 405 gives 386.57, so it still
    // lies after its start.
    if (Angle > 270 && Angle <= LastQuarterEnd) Result += 360;
    return Result;
  };
  // Radius Width / 2 with a y scale of Height / Width gives the y radius Height / 2.
  DrawArcPath(XPos, YPos, Width / 2, Height / Width, CircleAngle(StartAngle, 360), CircleAngle(EndAngle, 460),
              Pie, Fill, Outline, Close);
}

// ---- Transformations -----------------------------------------------------------------------------

void TPDFPainter::Scale(double Factor) {
  if (!std::isfinite(Factor)) return;
  // No "q" is written, so the scale stays in force until the caller restores the state.
  WriteLine(NumberToText(Factor) + "0 0 " + NumberToText(Factor) + "0 0 cm", '\n');
  DoChange();
}

void TPDFPainter::Rotate(double XOffset, double YOffset, double Angle) {
  if (!AllFinite({XOffset, YOffset, Angle})) return;
  const double A = Angle * kDegreesToRadians;
  const double C = std::cos(A), S = std::sin(A);
  // Writes the rotation matrix about the origin, translated by the offsets. The "cm" operator
  // follows on a separate line.
  WriteLine(NumberToText(C) + NumberToText(S) + NumberToText(-S) + NumberToText(C) + " " +
                NumberToText(XOffset) + NumberToText(YOffset),
            '\n');
  WriteLine("cm", '\n');
}

}  // namespace zenta
