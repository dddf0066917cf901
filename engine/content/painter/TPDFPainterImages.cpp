// Placements of images and other XObjects, each but the PostScript one inside "q" and "Q".
#include <algorithm>
#include <cmath>

#include "engine/content/images/TPDFImage.h"
#include "engine/content/painter/PainterMath.h"
#include "engine/content/painter/TPDFPainter.h"

namespace zenta {

using painter::AllFinite;
using painter::kDegreesToRadians;

// A stencil mask paints with the fill colour, so a pending fill line goes inside the "q"; its flag
// stays set, since the colour ends with the "Q".
void TPDFPainter::DrawImageWith(const TPDFImage& Image, const std::vector<std::string>& MatrixLines,
                                bool StencilFill) {
  // The "q" saves the graphics state, so the matrices and any fill colour written below are undone
  // by the "Q" after the Do.
  WriteLine("q", '\n');
  // All three conditions must hold: the caller asked for it, a fill colour is pending, and the
  // image is a stencil mask.
  if (StencilFill && FillColorChanged && Image.GetMaskType() == TPDFMaskType::mtStencilMask) {
    WriteLine(FillColorLine, '\n');
  }
  for (const std::string& Line : MatrixLines) WriteLine(Line, '\n');
  // The XObject is painted by its resource name, FName, through the current matrix.
  WriteLine("/" + Image.FName + " Do", '\n');
  WriteLine("Q", '\n');
  DoChange();
}

void TPDFPainter::DrawImage(const TPDFImage& Image, double Left, double Top, double Width, double Height) {
  // A non-finite coordinate makes the call write nothing at all.
  if (!AllFinite({Left, Top, Width, Height})) return;
  double ScaleX = Width, ScaleY = Height;
  // EMF images get one uniform scale from the smaller side, so a 200 by 100 box scales both axes
  // by 100. The translation still uses Top - Height.
  if (Image.FImageType == TPDFImageType::itEMF) ScaleX = ScaleY = std::min(Width, Height);
  // This maps the image's unit square onto the box. Its bottom edge is Top - Height, so Top 700
  // with Height 100 places the image at y = 600.
  DrawImageWith(Image,
                {NumberToText(ScaleX) + "0 0 " + NumberToText(ScaleY) + NumberToText(Left) +
                 NumberToText(Top - Height) + "cm"},
                true);
}

void TPDFPainter::DrawImageMatrix(const TPDFImage& Image, double eM11, double eM12, double eM21, double eM22,
                                  double eDx, double eDy) {
  if (!AllFinite({eM11, eM12, eM21, eM22, eDx, eDy})) return;
  // The six values form the whole placement matrix. No box is implied, so the matrix alone must
  // carry the image's size.
  DrawImageWith(Image,
                {NumberToText(eM11) + NumberToText(eM12) + NumberToText(eM21) + NumberToText(eM22) +
                 NumberToText(eDx) + NumberToText(eDy) + "cm"},
                true);
}

namespace {

// Builds [cos sin -sin cos X Y], which rotates by Angle degrees and moves the origin to (X, Y).
// For example, Angle 90 gives approximately 0 1 -1 0.
std::string RotationAt(const TPDFPainter& Painter, double Angle, double X, double Y) {
  const double A = Angle * kDegreesToRadians;
  const double C = std::cos(A), S = std::sin(A);
  return Painter.NumberToText(C) + Painter.NumberToText(S) + Painter.NumberToText(-S) +
         Painter.NumberToText(C) + " " + Painter.NumberToText(X) + Painter.NumberToText(Y) + "cm";
}

}  // namespace

void TPDFPainter::DrawRotatedImage(const TPDFImage& Image, double Left, double Bottom, double Width,
                                   double Height, double Angle) {
  if (!AllFinite({Left, Bottom, Width, Height, Angle})) return;
  // The rotation line comes first and the scale line second, so the unit square is first scaled to
  // Width by Height and then rotated about its bottom-left corner at (Left, Bottom).
  DrawImageWith(Image,
                {RotationAt(*this, Angle, Left, Bottom),
                 NumberToText(Width) + "0 0 " + NumberToText(Height) + "0 0 cm"},
                true);
}

void TPDFPainter::DrawShearedImage(const TPDFImage& Image, double Left, double Top, double Width,
                                   double Height, double ShearX, double ShearY) {
  if (!AllFinite({Left, Top, Width, Height, ShearX, ShearY})) return;
  // The shear terms are negated, and the translation puts the box's bottom at Top - Height.
  // StencilFill is false here, so a stencil mask gets no pending fill colour written.
  DrawImageWith(Image,
                {"1 " + NumberToText(-ShearX) + NumberToText(-ShearY) + "1 " + NumberToText(Left) +
                     NumberToText(Top - Height) + "cm",
                 NumberToText(Width) + "0 0 " + NumberToText(Height) + "0 0 cm"},
                false);
}

// The scale is written ten times too large and taken back by a second matrix: one more
// significant digit of it at the same number of decimals.
void TPDFPainter::DrawXObject(const TPDFCapturedPage& CP, double Left, double Top, double Width,
                              double Height) {
  // A zero original width or height gives an infinite or NaN factor, which AllFinite below
  // rejects.
  const double Sx = Width / CP.OriginalWidth;
  const double Sy = Height / CP.OriginalHeight;
  // Subtracting the scaled offsets puts the captured page's offset origin at Left and at the box
  // bottom, Top - Height.
  const double Dx = Left - Sx * CP.XOffset;
  const double Dy = Top - Height - Sy * CP.YOffset;
  if (!AllFinite({Sx, Sy, Dx, Dy})) return;
  WriteLine("q", '\n');
  WriteLine(
      NumberToText(10 * Sx) + "0 0 " + NumberToText(10 * Sy) + NumberToText(Dx) + NumberToText(Dy) + "cm",
      '\n');
  // This multiplies the previous matrix by 0.1, so the net scale is Sx by Sy again.
  WriteLine("0.1 0 0 0.1 0 0 cm", '\n');
  WriteLine("/" + CP.XObjectName + " Do", '\n');
  WriteLine("Q", '\n');
  DoChange();
}

void TPDFPainter::DrawXObjectAngle(std::string_view XObjectRef, double Left, double Bottom, double Width,
                                   double Height, double OriginalWidth, double OriginalHeight, double Angle) {
  const double Sx = Width / OriginalWidth;
  const double Sy = Height / OriginalHeight;
  // Width and Height are checked only through Sx and Sy, which turn non-finite if either is.
  if (!AllFinite({Left, Bottom, Angle, Sx, Sy})) return;
  WriteLine("q", '\n');
  // The content is rotated about (Left, Bottom) first, then scaled with the same ten-times scheme
  // as DrawXObject.
  WriteLine(RotationAt(*this, Angle, Left, Bottom), '\n');
  WriteLine(NumberToText(10 * Sx) + "0 0 " + NumberToText(10 * Sy) + "0 0 cm", '\n');
  WriteLine("0.1 0 0 0.1 0 0 cm", '\n');
  WriteLine("/" + std::string(XObjectRef) + " Do", '\n');
  WriteLine("Q", '\n');
  DoChange();
}

void TPDFPainter::DrawPSXObject(std::string_view PSName) {
  // No "q", "Q" or matrix is written, so this draws in whatever graphics state is current.
  WriteLine("/" + std::string(PSName) + " Do", '\n');
  DoChange();
}

}  // namespace zenta
