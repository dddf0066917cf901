// Text in boxes: line limits and vertical placement, fit searches, turned boxes, comb cells, text
// along a circle and text with an advance per character.
#include <algorithm>
#include <cmath>

#include "engine/base/IntegerText.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/painter/PainterMath.h"
#include "engine/content/painter/TPDFPainter.h"

namespace zenta {

using painter::AllFinite;
using painter::kDegreesToRadians;

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";
constexpr int kFitPasses = 31;
// The fit searches stop once their step is below a hundredth of a point.
constexpr double kFitPrecision = 0.01;

// The lengths of the characters of Text: one unit each, two for a surrogate pair in UTF-16 text.
std::vector<std::u16string_view> Characters(std::u16string_view Text, bool Wide) {
  std::vector<std::u16string_view> Result;
  for (size_t i = 0; i < Text.size();) {
    const bool Pair = Wide && i + 1 < Text.size() && Text[i] >= 0xD800 && Text[i] <= 0xDBFF &&
                      Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF;
    const size_t Length = Pair ? 2 : 1;
    Result.push_back(Text.substr(i, Length));
    i += Length;
  }
  return Result;
}

}  // namespace

int TPDFPainter::DrawUnitsBox(double Left, double Top, double Width, double Height, std::u16string_view Text,
                              int Options, std::u16string_view BreakString, TTextForm Form) {
  if (FSelFont == nullptr || !AllFinite({Left, Top, Width, Height})) return 0;
  // An Options value of 3 or more asks for a single line, and subtracting 3 leaves the vertical
  // placement. 1 is top, 2 is bottom, and any other value centres the text, so 4 means a single
  // line at the top.
  const bool SingleLine = Options >= 3;
  if (SingleLine) Options -= 3;
  std::vector<std::u16string> Lines;
  TPDFTextBlockFlags Flags;
  WrapUnits(Text, Lines, Flags, BreakString, Width, Form);
  // Lines are trimmed only when a single line is asked for or the wrapped block is taller than
  // Height; otherwise every wrapped line is kept.
  if (SingleLine || BlockHeight(Lines.size()) > Height) {
    const double LineStep = TextHeight() + FTextSpacing;
    // The last line needs no spacing after it, hence the extra line added below. With TextHeight
    // 10, FTextSpacing 2 and Height 34: trunc(34/12) is 2, and 34 >= 10 + 2*12, so Fit becomes 3.
    // After that increment Fit can exceed Lines.size(), which only means nothing is dropped.
    double Fit = LineStep > 0 ? std::trunc(Height / LineStep) : 0;
    Fit = std::clamp(Fit, 0.0, static_cast<double>(Lines.size()));
    if (Height >= TextHeight() + Fit * LineStep) Fit += 1;
    size_t Keep = static_cast<size_t>(Fit);
    if (SingleLine) Keep = std::min<size_t>(Lines.size(), 1);
    // Lines are dropped only while more than fit are left.
    if (Lines.size() > Keep) {
      Lines.resize(Keep);
      Flags.resize(Keep);
    }
  }
  // Trailing empty lines are removed, but one line always stays, and Flags is popped alongside so
  // it stays parallel to Lines.
  while (Lines.size() > 1 && Lines.back().empty()) {
    Lines.pop_back();
    Flags.pop_back();
  }
  // Kept lines are joined with kLineBreak and then rewrapped with kLineBreak as the break string,
  // so each earlier break becomes a hard break. The rewrapped count only measures the block
  // height.
  std::u16string Joined;
  for (size_t i = 0; i < Lines.size(); ++i) Joined += (i == 0 ? u"" : std::u16string(kLineBreak)) + Lines[i];
  if (!Joined.empty()) {
    std::vector<std::u16string> Rewrapped;
    TPDFTextBlockFlags RewrappedFlags;
    WrapUnits(Joined, Rewrapped, RewrappedFlags, kLineBreak, Width, Form);
    const double JoinedHeight = BlockHeight(Rewrapped.size());
    const double Ascent = TextBound(2);
    // Y is the first baseline: the block's top edge minus the ascent from TextBound(2). With Top
    // 100, Height 40, JoinedHeight 20 and Ascent 8, centring gives 82, top placement 92 and bottom
    // placement 72.
    double Y = Top - (Height - JoinedHeight) / 2 - Ascent;
    if (Options == 1) Y = Top - Ascent;
    if (Options == 2) Y = Top - Height + JoinedHeight - Ascent;
    double X = Left;
    // X anchors at the box's left edge, middle or right edge, matching TextAlign. The Flags from
    // the first wrap, trimmed with Lines, go along with the joined text.
    if (TextAlign == TPDFAlignment::paCenter) X = Left + Width / 2;
    if (TextAlign == TPDFAlignment::paRight) X = Left + Width;
    DrawSplitBlock(X, Y, kLineBreak, Joined, Width, &Flags, Form);
  }
  // The result counts the lines left after the height limit and after trailing empty lines were
  // removed.
  return static_cast<int>(Lines.size());
}

int TPDFPainter::DrawTextBox(double Left, double Top, double Width, double Height, std::string_view Text,
                             int Options, std::string_view BreakString) {
  // Byte text becomes units through UnitsOfCodes and the break string through UnitsOfBytes, both
  // measured in code form.
  return DrawUnitsBox(Left, Top, Width, Height, UnitsOfCodes(Text), Options, UnitsOfBytes(BreakString),
                      TTextForm::tfCodes);
}

int TPDFPainter::DrawWideTextBox(double Left, double Top, double Width, double Height,
                                 std::u16string_view Text, int Options, std::u16string_view BreakString) {
  return DrawUnitsBox(Left, Top, Width, Height, Text, Options, BreakString, TTextForm::tfWide);
}

// The size at which a single line fits Width: down in steps until it fits, then back up by tenths
// of the step.
double TPDFPainter::FittingWidthSize(std::u16string_view Text, double Width, TTextForm Form) {
  // Each overflowing pass lowers Size by Step, and when that would reach zero Step first becomes a
  // quarter of Size. A fitting pass steps back up and divides Step by 10, ending once Step is
  // below 0.1, or after kFitPasses. Example: 12 overflows and drops to 2; 2 fits so Size returns
  // to 12 with Step 1. The font stays selected at the returned size.
  double Size = FTextSize, Step = 10;
  for (int Pass = 0; Pass < kFitPasses; ++Pass) {
    if (TrimmedWidth(Text, Form) > Width) {
      if (Size - Step <= 0) Step = Size / 4;
      Size -= Step;
    } else if (Step / 10 >= kFitPrecision) {
      Size += Step;
      Step /= 10;
    } else {
      break;
    }
    SelectFont(FSelFont, Size);
  }
  return Size;
}

// Options packs flags. 1000 and above lets the halving search grow past the current size, and only
// when EightBitSearch is false. 100 and above forbids broken words. A remainder above 2 means a
// single line, and what is left is the placement for DrawUnitsBox. Example: 1104 gives grow,
// unbroken, single line and top.
void TPDFPainter::FitUnitsBox(double Left, double Top, double Width, double Height, std::u16string_view Text,
                              int Options, std::u16string_view BreakString, TTextForm Form,
                              bool EightBitSearch) {
  if (FSelFont == nullptr || !AllFinite({Left, Top, Width, Height})) return;
  // The font and size on entry are kept so every pass reselects the same font, and the size is
  // restored after drawing.
  TPDFFont* const Font = FSelFont;
  const double Original = FTextSize;
  bool MayGrow = false;
  if (!EightBitSearch && Options >= 1000) {
    MayGrow = true;
    Options %= 1000;
  }
  const bool Unbroken = Options >= 100;
  if (Unbroken) Options %= 100;
  const bool SingleLine = Options > 2;
  if (SingleLine) Options -= 3;

  // A single line starts from the size that fits Width; wrapped text starts from the current size.
  double Size = SingleLine ? FittingWidthSize(Text, Width, Form) : Original;
  auto Measure = [&](bool& Broken) {
    if (SingleLine) {
      // The searches below size by height; a single line must keep fitting the width as well.
      Broken = TrimmedWidth(Text, Form) > Width;
      return TextHeight();
    }
    std::vector<std::u16string> Lines;
    TPDFTextBlockFlags Flags;
    WrapUnits(Text, Lines, Flags, BreakString, Width, Form);
    // Only in unbroken mode does a broken word count as failure, and the last wrapped line's
    // BrokenWord flag is not looked at.
    Broken = Unbroken && std::any_of(Flags.begin(), Flags.empty() ? Flags.begin() : Flags.end() - 1,
                                     [](const TPDFTextLineFlags& Line) { return Line.BrokenWord; });
    return BlockHeight(Lines.size());
  };
  double Step = 10;
  double Chosen = Size;
  if (EightBitSearch) {
    // Down in steps while it does not fit, back up by tenths of the step, never above the size given.
    for (int Pass = 0; Pass < kFitPasses; ++Pass) {
      bool Broken = false;
      if (Measure(Broken) > Height || Broken) {
        if (Size - Step <= 0) Step = Size / 4;
        Size -= Step;
      } else if (Step / 10 >= kFitPrecision) {
        // Going back up is capped at Original, so the eight-bit search only ever shrinks the text.
        Size = std::min(Size + Step, Original);
        Step /= 10;
      } else {
        break;
      }
      SelectFont(Font, Size);
    }
    Chosen = Size;
  } else {
    // Halving between the last size that fitted and the last that did not.
    double Good = 0.00001, Bad = 0;
    for (int Pass = 0; Pass < kFitPasses; ++Pass) {
      bool Broken = false;
      if (Measure(Broken) > Height || Broken) {
        Bad = Size;
        Step = std::fabs(Bad - Good) / 2;
        Size -= Step;
      } else {
        Good = Size;
        if (Bad != 0) Step = std::fabs(Bad - Size) / 2;
        Size += Step;
      }
      SelectFont(Font, Size);
      // The search stops only once the step is below kFitPrecision and the size just measured
      // fitted. Otherwise it stops after kFitPasses.
      if (Step < kFitPrecision && !Broken) break;
    }
    Chosen = MayGrow ? Good : std::min(Good, Original);
  }
  // The box is drawn at the chosen size with the flag digits already stripped from Options, then
  // the entry size is reselected.
  SelectFont(Font, Chosen);
  DrawUnitsBox(Left, Top, Width, Height, Text, Options, BreakString, Form);
  SelectFont(Font, Original);
}

void TPDFPainter::FitTextBox(double Left, double Top, double Width, double Height, std::string_view Text,
                             int Options, std::string_view BreakString) {
  FitUnitsBox(Left, Top, Width, Height, UnitsOfCodes(Text), Options, UnitsOfBytes(BreakString),
              TTextForm::tfCodes, true);
}

void TPDFPainter::FitWideTextBox(double Left, double Top, double Width, double Height,
                                 std::u16string_view Text, int Options, std::u16string_view BreakString) {
  FitUnitsBox(Left, Top, Width, Height, Text, Options, BreakString, TTextForm::tfWide, false);
}

// Drawing runs in a frame whose origin is moved to Left,Top and turned by Angle. Undo writes the
// inverse operators in reverse order, rotation by -Angle and then translation back, closing any
// open text object first. Matrix numbers are written with precision 8. The old precision is
// restored on both the normal and the exception path, and DoChange runs only on success.
void TPDFPainter::TurnedBox(double Left, double Top, double Angle, const std::function<void()>& Drawing) {
  if (!AllFinite({Left, Top, Angle})) return;
  const int KeptPrecision = PDFPrecNum;
  PDFPrecNum = 8;
  auto Undo = [&] {
    if (FInTextObject) EndText();
    WriteRotationLine(-Angle, 0, 0);
    WriteLine("1 0 0 1 " + NumberToText(-Left) + NumberToText(-Top) + "cm", '\n');
  };
  try {
    WriteLine("1 0 0 1 " + NumberToText(Left) + NumberToText(Top) + "cm", '\n');
    WriteRotationLine(Angle, 0, 0);
    try {
      Drawing();
    } catch (...) {
      Undo();
      throw;
    }
    Undo();
  } catch (...) {
    PDFPrecNum = KeptPrecision;
    throw;
  }
  PDFPrecNum = KeptPrecision;
  DoChange();
}

int TPDFPainter::DrawRotatedTextBox(double Left, double Top, double Width, double Height, double Angle,
                                    std::string_view Text, int Options, std::string_view BreakString) {
  int Lines = 0;
  // The box is drawn at 0,0 because TurnedBox has already moved the origin to Left,Top. Lines is
  // captured by reference to carry out the count.
  TurnedBox(Left, Top, Angle, [&] { Lines = DrawTextBox(0, 0, Width, Height, Text, Options, BreakString); });
  return Lines;
}

int TPDFPainter::DrawRotatedWideTextBox(double Left, double Top, double Width, double Height, double Angle,
                                        std::u16string_view Text, int Options,
                                        std::u16string_view BreakString) {
  int Lines = 0;
  TurnedBox(Left, Top, Angle,
            [&] { Lines = DrawWideTextBox(0, 0, Width, Height, Text, Options, BreakString); });
  return Lines;
}

void TPDFPainter::FitRotatedTextBox(double Left, double Top, double Width, double Height, double Angle,
                                    std::string_view Text, int Options, std::string_view BreakString) {
  TurnedBox(Left, Top, Angle, [&] { FitTextBox(0, 0, Width, Height, Text, Options, BreakString); });
}

void TPDFPainter::FitRotatedWideTextBox(double Left, double Top, double Width, double Height, double Angle,
                                        std::u16string_view Text, int Options,
                                        std::u16string_view BreakString) {
  TurnedBox(Left, Top, Angle, [&] { FitWideTextBox(0, 0, Width, Height, Text, Options, BreakString); });
}

void TPDFPainter::Comb(double Left, double Top, double Width, double Height, std::string_view Text,
                       int Blocks) {
  // Each code unit gets its own cell of width Width/Blocks. Units past Blocks are dropped, and
  // fewer units leave the trailing cells empty.
  if (Blocks <= 0) return;
  const std::u16string Units = UnitsOfCodes(Text);
  const size_t Count = std::min(Units.size(), static_cast<size_t>(Blocks));
  const double Cell = Width / Blocks;
  const TPDFAlignment Kept = TextAlign;
  TextAlign = TPDFAlignment::paCenter;
  try {
    for (size_t i = 0; i < Count; ++i) {
      // Every cell runs its own eight-bit fit, so neighbouring cells may end at different sizes.
      // TextAlign is centred for the cells and restored afterwards, even when an exception is
      // thrown.
      FitUnitsBox(Left + Cell * static_cast<double>(i), Top, Cell, Height,
                  std::u16string_view(Units).substr(i, 1), 0, kLineBreak, TTextForm::tfCodes, true);
    }
  } catch (...) {
    TextAlign = Kept;
    throw;
  }
  TextAlign = Kept;
}

void TPDFPainter::WideComb(double Left, double Top, double Width, double Height, std::u16string_view Text,
                           int Blocks) {
  if (Blocks <= 0) return;
  // Characters keep surrogate pairs together, so one cell holds a whole character.
  const auto Chars = Characters(Text, true);
  const size_t Count = std::min(Chars.size(), static_cast<size_t>(Blocks));
  const double Cell = Width / Blocks;
  const TPDFAlignment Kept = TextAlign;
  // Right alignment shifts the characters into the last cells. With 5 blocks and 3 characters,
  // FirstCell is 2 and cells 2 to 4 are filled.
  const size_t FirstCell = Kept == TPDFAlignment::paRight ? static_cast<size_t>(Blocks) - Count : 0;
  TextAlign = TPDFAlignment::paCenter;
  try {
    for (size_t i = 0; i < Count; ++i) {
      FitWideTextBox(Left + Cell * static_cast<double>(FirstCell + i), Top, Cell, Height, Chars[i], 0,
                     kLineBreak);
    }
  } catch (...) {
    TextAlign = Kept;
    throw;
  }
  TextAlign = Kept;
}

// Each character is turned to the tangent of the circle at its middle. The characters are drawn
// left-aligned: the alignment has already placed the whole text on the circle.
void TPDFPainter::DrawArcUnits(double XPos, double YPos, double Radius, double Angle,
                               std::u16string_view Units, int Options, TTextForm Form) {
  // Radius 0 is rejected because the circumference is a divisor. Options 1 reverses the direction
  // and turns each character by a further 180 degrees.
  if (FSelFont == nullptr || !AllFinite({XPos, YPos, Radius, Angle}) || Radius == 0) return;
  const double Circumference = 2 * M_PI * Radius;
  const double Direction = Options == 1 ? -1 : 1;
  // Total is the arc in degrees that the text's width covers. At radius 100 the circumference is
  // about 628.3, so a width of 62.83 covers 36 degrees, and centring starts at Angle - 18.
  const double Total = RunWidth(Units, Form) * 360 / Circumference * Direction;
  double A = Angle;
  if (TextAlign == TPDFAlignment::paRight) A = Angle - Total;
  if (TextAlign == TPDFAlignment::paCenter) A = Angle - Total / 2;
  const TPDFAlignment Kept = TextAlign;
  TextAlign = TPDFAlignment::paLeft;
  try {
    for (std::u16string_view Char : Characters(Units, Form == TTextForm::tfWide)) {
      const double W = RunWidth(Char, Form);
      const double E = W * 360 / Circumference * Direction;
      // F = 90 - A places angle 0 at the top, with A increasing clockwise. F is the polar angle of
      // the character's middle, and T points along the tangent against the reading direction. The
      // position therefore moves back half the character's width from the circle point to where
      // the character starts.
      const double F = 90 - A - E / 2;
      const double T = F + (Options == 1 ? 270 : 90);
      const double Fr = F * kDegreesToRadians, Tr = T * kDegreesToRadians;
      DrawRotatedUnits(XPos + Radius * std::cos(Fr) + W * std::cos(Tr) / 2,
                       YPos + Radius * std::sin(Fr) + W * std::sin(Tr) / 2,
                       -A - E / 2 + (Options == 1 ? 180 : 0), Char, Form);
      // A advances by this character's arc; in reverse mode E is negative, so A decreases.
      A += E;
    }
  } catch (...) {
    TextAlign = Kept;
    throw;
  }
  TextAlign = Kept;
}

void TPDFPainter::DrawTextArc(double XPos, double YPos, double Radius, double Angle, std::string_view Text,
                              int Options) {
  DrawArcUnits(XPos, YPos, Radius, Angle, UnitsOfCodes(Text), Options, TTextForm::tfCodes);
}

void TPDFPainter::DrawWideTextArc(double XPos, double YPos, double Radius, double Angle,
                                  std::u16string_view Text, int Options) {
  DrawArcUnits(XPos, YPos, Radius, Angle, Text, Options, TTextForm::tfWide);
}

// Advances[i] is the move after code i; codes past the end of Advances move by 0. Turned text
// draws its highlight and underline in the turned frame, with the text.
void TPDFPainter::DrawSpacedText(double XPos, double YPos, int AngleTenths, std::string_view Text,
                                 const std::vector<double>& Advances) {
  // The total run length sums the advances of every code, including the last. With no advances it
  // is the trimmed width instead. AngleTenths of 450 turns the text by 45 degrees.
  if (FSelFont == nullptr || !AllFinite({XPos, YPos})) return;
  const std::u16string Units = UnitsOfCodes(Text);
  auto AdvanceOf = [&Advances](size_t i) {
    return i < Advances.size() && std::isfinite(Advances[i]) ? Advances[i] : 0.0;
  };
  double Total = 0;
  if (Advances.empty()) {
    Total = TrimmedWidth(Units, TTextForm::tfCodes);
  } else {
    for (size_t i = 0; i < Units.size(); ++i) Total += AdvanceOf(i);
  }
  double X = XPos;
  if (TextAlign == TPDFAlignment::paCenter) X -= Total / 2;
  if (TextAlign == TPDFAlignment::paRight) X -= Total;
  const double Y = YPos;
  const double Turn = AngleTenths / 10.0;
  const bool Turned = AngleTenths != 0;
  const int KeptPrecision = PDFPrecNum;
  // Turned text moves the origin to X,Y and rotates, then draws at 0,0. Unturned text positions
  // itself with a Tm at X,Y instead.
  if (Turned) {
    PDFPrecNum = 8;
    WriteLine("1 0 0 1 " + NumberToText(X) + NumberToText(Y) + "cm", '\n');
    WriteRotationLine(Turn, 0, 0);
  }
  const double OriginX = Turned ? 0 : X, OriginY = Turned ? 0 : Y;
  try {
    // The highlight is painted before the text so the text lies over it.
    if (TextHighlight != TPDFHighlightStyle::hsNone) DrawHighlightBoxes({{OriginX, OriginY, Total}});
    WriteTextModeAndStroke();
    WriteFontLines(false);
    BeginText();
    if (!Turned) WriteLine("1 0 0 1 " + NumberToText(X) + NumberToText(Y) + "Tm", '\n');
    // Codes are drawn one by one only when there are at least two advances. Td offsets from the
    // start of the previous line rather than from the last glyph, so advances 5 and 7 place codes
    // at 0, 5 and 12.
    if (Advances.size() >= 2 && !Units.empty()) {
      for (size_t i = 0; i < Units.size(); ++i) {
        WriteLine(NumberToText(i == 0 ? 0 : AdvanceOf(i - 1)) + NumberToText(0) + "Td", '\n');
        ShowCodes(std::u16string_view(Units).substr(i, 1), TTextForm::tfCodes, "Tj");
      }
    } else {
      ShowCodes(Units, TTextForm::tfCodes, "Tj");
    }
    EndText();
    // The pen end is recorded in unturned page coordinates even when the text was turned.
    FLastX = X + Total;
    FLastY = Y;
    MarkFontLinesWritten();
    if (TextUnderline != TPDFUnderlineStyle::usNone) DrawUnderlines(OriginX, OriginY, Total, 1, 1);
  } catch (...) {
    if (Turned) {
      if (FInTextObject) EndText();
      WriteRotationLine(-Turn, 0, 0);
      WriteLine("1 0 0 1 " + NumberToText(-X) + NumberToText(-Y) + "cm", '\n');
    }
    PDFPrecNum = KeptPrecision;
    throw;
  }
  if (Turned) {
    WriteRotationLine(-Turn, 0, 0);
    WriteLine("1 0 0 1 " + NumberToText(-X) + NumberToText(-Y) + "cm", '\n');
  }
  PDFPrecNum = KeptPrecision;
  DoChange();
}

}  // namespace zenta
