// Text state, measuring and single lines of text, straight or rotated.
#include <cmath>
#include <stdexcept>

#include "engine/base/IntegerText.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/painter/PainterMath.h"
#include "engine/content/painter/TPDFPainter.h"

namespace zenta {

using painter::AllFinite;
using painter::ClampUnit;

namespace {

// Holds the painter's text state as ready-made content-stream operator lines. The state covers
// font and size, colours, spacing, scaling, rise, render mode, underline and highlight. Each line
// has a changed flag, so drawing writes only what changed since the last write. Measuring turns
// text into 16-bit units and sums per-unit advances that include character spacing, word spacing
// on the one-byte space, horizontal scaling and kerning. Drawing a line writes highlight boxes,
// the render mode and stroke state, the font lines, then a text object with a Tm matrix and the
// codes, then underlines, and records the end point for AppendText. Rotated drawing puts any
// drawing between a cm rotation and its exact inverse, at raised number precision that is restored
// on exceptions.
constexpr char16_t kSpace = 0x0020;
constexpr char16_t kNoBreakSpace = 0x00A0;

// CJK fonts have no-break spaces turned into plain spaces when codes are made; see CodesOf.
bool IsCJK(const TPDFFont& Font) { return Font.FFontType == TPDFFontType::ftCJK; }

}  // namespace

// ---- Text state ----------------------------------------------------------------------------------

void TPDFPainter::SelectFont(TPDFFont* Font, double Size) {
  // A zero, negative, NaN or infinite size falls back to 1. A null font returns before anything is
  // stored, so the previous font and size stay.
  if (!(Size > 0) || !std::isfinite(Size)) Size = 1;
  if (Font == nullptr) return;
  FSelFont = Font;
  FTextSize = Size;
  // The underline width is 6.25% of the size, so size 12 gives 0.75.
  FUnderlineWidth = Size * 6.25 / 100;
  FUnderlineDistance = 0;
  FontLine = "/" + Font->FName + " " + NumberToText(Size) + "Tf";
  // The fill flag is set as well because text colour and fills share the non-stroking colour slot.
  FontChanged = FontColorChanged = FillColorChanged = true;
}

void TPDFPainter::SetTextColor(double Red, double Green, double Blue) {
  // Components are clamped to [0,1] before both the hex form and the operator form are built from
  // them.
  Red = ClampUnit(Red);
  Green = ClampUnit(Green);
  Blue = ClampUnit(Blue);
  // The hex form is "#" plus two hex digits per component; for example 1, 0.5, 0 round to 255, 128
  // and 0.
  HexColorLine = "#";
  for (double Component : {Red, Green, Blue}) {
    HexColorLine += IntToHexA(static_cast<int64_t>(std::nearbyint(Component * 255)), 2);
  }
  const std::string Numbers = NumberToText(Red) + NumberToText(Green) + NumberToText(Blue);
  // The same operands go to rg for the text and RG for underlines, so setting the text colour also
  // replaces any underline colour set before.
  FontColorLine = Numbers + "rg";
  UnderlineColorLine = Numbers + "RG";
  FontColorChanged = FillColorChanged = true;
}

void TPDFPainter::SetTextColor(double C, double M, double Y, double K) {
  const std::string Numbers = ColorOperands({C, M, Y, K});
  FontColorLine = Numbers + "k";
  UnderlineColorLine = Numbers + "K";
  FontColorChanged = FillColorChanged = true;
}

void TPDFPainter::SetTextColor(std::string_view FontColor) {
  // The given operator text is stored unchanged for both the text colour and the underline colour.
  FontColorLine = FontColor;
  UnderlineColorLine = FontColor;
  FontColorChanged = FillColorChanged = true;
}

void TPDFPainter::SetTextColor(std::string_view CS, double Tint) {
  // Colour space with a tint: cs/scn fills the text, CS/SCN strokes the underlines.
  FontColorLine = "/" + std::string(CS) + " cs " + NumberToText(Tint) + "scn";
  UnderlineColorLine = "/" + std::string(CS) + " CS " + NumberToText(Tint) + "SCN";
  FontColorChanged = FillColorChanged = true;
}

void TPDFPainter::SetTextShader(std::string_view CS) {
  // The text is filled with the named pattern, and underlines are stroked with it.
  FontColorLine = "/Pattern cs /" + std::string(CS) + " scn";
  UnderlineColorLine = "/Pattern CS /" + std::string(CS) + " SCN";
  FontColorChanged = FillColorChanged = true;
}

void TPDFPainter::SetHighlightColor(double Red, double Green, double Blue) {
  // No changed flag is set, because DrawHighlightBoxes swaps this line into the fill colour
  // itself.
  HighlightColorLine = ColorOperands({Red, Green, Blue}) + "rg";
}

void TPDFPainter::SetHighlightColor(double C, double M, double Y, double K) {
  HighlightColorLine = ColorOperands({C, M, Y, K}) + "k";
}

void TPDFPainter::SetHighlightColor(std::string_view Color) { HighlightColorLine = Color; }

void TPDFPainter::SetHighlightColor(std::string_view CS, double Tint) {
  HighlightColorLine = "/" + std::string(CS) + " cs " + NumberToText(Tint) + "scn";
}

void TPDFPainter::SetUnderlineColor(double Red, double Green, double Blue) {
  // Overrides the stroke colour taken from the last SetTextColor; a later SetTextColor replaces it
  // again.
  UnderlineColorLine = ColorOperands({Red, Green, Blue}) + "RG";
}

void TPDFPainter::SetUnderlineColor(double C, double M, double Y, double K) {
  UnderlineColorLine = ColorOperands({C, M, Y, K}) + "K";
}

void TPDFPainter::SetUnderlineColor(std::string_view Color) { UnderlineColorLine = Color; }

void TPDFPainter::SetUnderlineColor(std::string_view CS, double Tint) {
  UnderlineColorLine = "/" + std::string(CS) + " CS " + NumberToText(Tint) + "SCN";
}

void TPDFPainter::SetUnderlineDash(double DashOn, double DashOff) {
  // On and off lengths are multiples of a unit that DrawUnderlines supplies, the line width by
  // default. A custom dash set before is cleared.
  UnderlineDashOn = DashOn;
  UnderlineDashOff = DashOff;
  UnderlineCustomDash.clear();
}

void TPDFPainter::SetUnderlineCustomDash(std::string_view DashPattern, double DashPhase) {
  UnderlineDashOn = UnderlineDashOff = 1.0;
  // The pattern and phase are wrapped into one PDF d operator line.
  UnderlineCustomDash = "[ " + std::string(DashPattern) + " ] " + NumberToText(DashPhase) + "d";
}

void TPDFPainter::SetUnderlineCustomDashFull(std::string_view DashPattern) {
  UnderlineDashOn = UnderlineDashOff = 1.0;
  // The caller supplies the whole dash operator line, which is stored as given.
  UnderlineCustomDash = DashPattern;
}

void TPDFPainter::SetTextMode(int Mode) {
  // Render modes 0 to 7 are the PDF Tr range; any other value falls back to 0.
  TextMode = Mode >= 0 && Mode <= 7 ? Mode : 0;
  TextModeChanged = true;
}

void TPDFPainter::SetTextCharSpacing(double CharSpacing) {
  FTextCharSpacing = std::isfinite(CharSpacing) ? CharSpacing : 0;
  // Tc and Tw share one line, so changing either one rewrites both.
  FontSpacingLine = NumberToText(FTextCharSpacing) + "Tc " + NumberToText(FTextWordSpacing) + "Tw";
  FontSpacingChanged = true;
}

void TPDFPainter::SetTextWordSpacing(double WordSpacing) {
  FTextWordSpacing = std::isfinite(WordSpacing) ? WordSpacing : 0;
  // Rebuilds the shared Tc/Tw line with the current character spacing and the new word spacing.
  SetTextCharSpacing(FTextCharSpacing);
}

void TPDFPainter::SetTextScaling(double Scaling) {
  // Horizontal scaling is in percent; a non-finite value falls back to 100, which means unscaled.
  FTextScaling = std::isfinite(Scaling) ? Scaling : 100;
  FontScalingLine = NumberToText(FTextScaling) + "Tz";
  FontScalingChanged = true;
}

void TPDFPainter::SetTextRise(double Rise) {
  // The rise lifts the baseline; DrawHighlightBoxes adds it so boxes follow the raised text.
  FTextRise = std::isfinite(Rise) ? Rise : 0;
  FontRiseLine = NumberToText(FTextRise) + "Ts";
  FontRiseChanged = true;
}

void TPDFPainter::ClearTextFormatting() {
  // Resets every text setting and flags each line, so the next drawing writes them again; the
  // selected font and size are kept.
  FontColorLine = "0 0 0 rg";
  FontColorChanged = true;
  FTextScaling = 100;
  FontScalingLine = "100 Tz";
  FontScalingChanged = true;
  FTextCharSpacing = FTextWordSpacing = 0;
  FontSpacingLine = "0 Tc 0 Tw";
  FontSpacingChanged = true;
  FTextRise = 0;
  FontRiseLine = "0 Ts";
  FontRiseChanged = true;
  TextMode = 0;
  TextModeChanged = true;
  // Zero on and off lengths make DrawUnderlines draw a solid line.
  UnderlineDashOn = UnderlineDashOff = 0;
  HighlightColorLine = "0.5 0.5 0.5 rg";
  UnderlineColorLine = "0 0 0 RG";
  UnderlineCustomDash.clear();
  TextAlign = TPDFAlignment::paLeft;
  FTextSpacing = 0;
  TextUnderline = TPDFUnderlineStyle::usNone;
  TextHighlight = TPDFHighlightStyle::hsNone;
}

// ---- Codes and widths ------------------------------------------------------------------------------

std::u16string TPDFPainter::UnitsOfCodes(std::string_view Text) const {
  std::u16string Units;
  // With two-byte codes, each byte pair forms one big-endian unit and an odd last byte is dropped;
  // bytes 01 02 03 give the single unit 0x0102.
  if (FSelFont != nullptr && FSelFont->WritesTwoByteCodes()) {
    for (size_t i = 0; i + 1 < Text.size(); i += 2) {
      Units += static_cast<char16_t>(static_cast<uint8_t>(Text[i]) * 256 + static_cast<uint8_t>(Text[i + 1]));
    }
  } else {
    // Otherwise each byte becomes one unit in the range 0 to 255.
    for (char Byte : Text) Units += static_cast<char16_t>(static_cast<uint8_t>(Byte));
  }
  return Units;
}

std::string TPDFPainter::CodesOf(std::u16string_view Units, TTextForm Form) const {
  if (FSelFont == nullptr) return {};
  const bool Cjk = IsCJK(*FSelFont);
  // The wide form lets the font map characters to codes. The code form already holds codes and
  // only splits them back into bytes.
  if (Form == TTextForm::tfWide) {
    if (!Cjk) return FSelFont->GetCharacterCodes(Units);
    // CJK fonts get no-break spaces replaced by plain spaces before mapping.
    std::u16string Plain(Units);
    for (char16_t& Unit : Plain) {
      if (Unit == kNoBreakSpace) Unit = kSpace;
    }
    return FSelFont->GetCharacterCodes(Plain);
  }
  std::string Codes;
  const bool TwoBytes = FSelFont->WritesTwoByteCodes();
  for (char16_t Unit : Units) {
    if (TwoBytes) {
      if (Cjk && Unit == kNoBreakSpace) Unit = kSpace;
      // The high byte goes first, matching the pairing in UnitsOfCodes.
      Codes += static_cast<char>(Unit >> 8);
    }
    Codes += static_cast<char>(Unit & 0xFF);
  }
  return Codes;
}

// What each unit adds to the width of the run: its glyph width, the character spacing when it is
// written as a code, the word spacing when its code is the one-byte space (the only code PDF
// applies word spacing to), less the kerning with the code before it when kerning is written.
std::vector<double> TPDFPainter::Advances(std::u16string_view Units, TTextForm Form,
                                          std::vector<double>* Kerns) const {
  std::vector<double> Result(Units.size(), 0.0);
  if (Kerns != nullptr) Kerns->assign(Units.size(), 0.0);
  if (FSelFont == nullptr) return Result;
  const TPDFFont& Font = *FSelFont;
  const bool TwoBytes = Font.WritesTwoByteCodes();
  // Kerning applies only to one-byte codes, matching ShowCodes, which writes a TJ array only in
  // that case.
  const bool Kerning = UseKerning && !TwoBytes;
  const double Scale = FTextScaling / 100;
  int PreviousCode = -1;
  for (size_t i = 0; i < Units.size(); ++i) {
    // Code is the byte the unit is written as: the unit itself in code form, or the first byte the
    // font maps it to in wide one-byte form, or -1 if it maps to nothing.
    int Code = Units[i];
    if (Form == TTextForm::tfWide && !TwoBytes) {
      const std::string Bytes = Font.GetCharacterCodes(Units.substr(i, 1));
      Code = Bytes.empty() ? -1 : static_cast<uint8_t>(Bytes[0]);
    }
    // Glyph widths are in thousandths of the size, so width 500 at size 12 advances 6.
    double Advance = Font.CharWidth(Units[i]) * FTextSize / 1000;
    if (TwoBytes && i + 1 < Units.size() && Units[i] >= 0xD800 && Units[i] <= 0xDBFF &&
        Units[i + 1] >= 0xDC00 && Units[i + 1] <= 0xDFFF &&
        Font.GetCharacterCodes(Units.substr(i, 2)).size() == 2) {
      // A surrogate pair written as one code: its width and its character spacing fall on the
      // high unit; the low unit adds nothing.
      const int Character = 0x10000 + ((Units[i] - 0xD800) << 10) + (Units[i + 1] - 0xDC00);
      Advance = Font.CharWidth(Character) * FTextSize / 1000 + FTextCharSpacing;
      Result[i] = Advance * Scale;
      ++i;
      continue;
    }
    // A unit without a code adds only its glyph width, with no spacing and no kerning.
    if (Code >= 0) Advance += FTextCharSpacing;
    if (!TwoBytes && Code == 0x20) Advance += FTextWordSpacing;
    double Kern = 0;
    // The kern is taken against the last unit that had a code. Example: width 500, size 10, Tc 1,
    // kern 20 and 100% scaling give 5 + 1 - 0.2 = 5.8.
    if (Kerning && Code >= 0 && PreviousCode >= 0) {
      Kern = Font.GetKernAmount(static_cast<char16_t>(PreviousCode), static_cast<char16_t>(Code)) *
             FTextSize / 1000;
    }
    if (Code >= 0) PreviousCode = Code;
    Result[i] = (Advance - Kern) * Scale;
    // The scaled kern is kept so TRangeWidths can give it back when a range starts at this unit.
    if (Kerns != nullptr) (*Kerns)[i] = Kern * Scale;
  }
  return Result;
}

double TPDFPainter::RunWidth(std::u16string_view Units, TTextForm Form) const {
  double Width = 0;
  // The sum still includes the character spacing after the last unit.
  for (double Advance : Advances(Units, Form)) Width += Advance;
  return Width;
}

// The width without the character spacing after the last character.
double TPDFPainter::TrimmedWidth(std::u16string_view Units, TTextForm Form) const {
  // Example: Tc 2 at 50% scaling takes 1 off the run width.
  return RunWidth(Units, Form) - FTextScaling / 100 * FTextCharSpacing;
}

int TPDFPainter::SpaceCodeCount(std::u16string_view Units, TTextForm Form) const {
  // Two-byte fonts get no word spacing, so they report no space codes and justification falls back
  // to character spacing.
  if (FSelFont == nullptr || FSelFont->WritesTwoByteCodes()) return 0;
  const std::string Codes = CodesOf(Units, Form);
  int Count = 0;
  for (char Byte : Codes) Count += Byte == ' ' ? 1 : 0;
  return Count;
}

int TPDFPainter::CodeCount(std::u16string_view Units, TTextForm Form) const {
  if (FSelFont == nullptr) return 0;
  const size_t Bytes = CodesOf(Units, Form).size();
  // Two-byte codes are counted in pairs, one code per two bytes.
  return static_cast<int>(FSelFont->WritesTwoByteCodes() ? Bytes / 2 : Bytes);
}

double TPDFPainter::WideTextWidth(std::u16string_view Text) const {
  return RunWidth(Text, TTextForm::tfWide);
}

double TPDFPainter::TextWidth(std::string_view Text) const {
  return RunWidth(UnitsOfCodes(Text), TTextForm::tfCodes);
}

double TPDFPainter::TextAscent() const {
  // FAscent is in thousandths of the size, like glyph widths.
  return FSelFont == nullptr ? 0 : FSelFont->FAscent * FTextSize / 1000;
}

double TPDFPainter::TextDescent() const {
  return FSelFont == nullptr ? 0 : FSelFont->FDescent * FTextSize / 1000;
}

double TPDFPainter::TextHeight() const {
  // The height of the font bounding box at the current size; it serves as line height and
  // highlight box height.
  return FSelFont == nullptr ? 0 : (FSelFont->FBound.Top - FSelFont->FBound.Bottom) * FTextSize / 1000;
}

double TPDFPainter::TextBound(int Edge) const {
  if (FSelFont == nullptr) return 0;
  const TPDFFontBox& Box = FSelFont->FBound;
  // Edges 1 to 4 are left, top, right and bottom of the font box; any other value gives 0.
  switch (Edge) {
    case 1:
      return FTextSize * Box.Left / 1000;
    case 2:
      return FTextSize * Box.Top / 1000;
    case 3:
      return FTextSize * Box.Right / 1000;
    case 4:
      return FTextSize * Box.Bottom / 1000;
    default:
      return 0;
  }
}

// ---- Drawing one line --------------------------------------------------------------------------------

// The boxes under lines of text, filled with the highlight colour; the fill colour comes back after.
void TPDFPainter::DrawHighlightBoxes(const std::vector<THighlightBox>& Boxes) {
  // The fill colour is saved as its operator line and put back after the boxes.
  const std::string KeptFill = FillColorLine;
  FillColorLine = HighlightColorLine;
  FillColorChanged = true;
  for (const THighlightBox& Box : Boxes) {
    // The box's top edge is the baseline raised by the font box top and the text rise.
    const double Top = Box.BaselineY + TextBound(2) + FTextRise;
    if (TextHighlight == TPDFHighlightStyle::hsRounded) {
      // Each box is widened by 0.5 on both sides; rounded boxes use a corner radius of a quarter
      // of the height.
      RoundedRectangle(Box.X - 0.5, Top, Box.Width + 1, TextHeight(), TextHeight() / 4, true, false);
    } else {
      Rectangle(Box.X - 0.5, Top, Box.Width + 1, TextHeight(), true, false);
    }
  }
  FillColorLine = KeptFill;
  // Filling the boxes replaced the non-stroking colour, so the text colour must be written again
  // before the text.
  FillColorChanged = FontColorChanged = true;
}

void TPDFPainter::WriteTextModeAndStroke() {
  if (TextModeChanged) WriteLine(IntToStrA(TextMode) + " Tr", '\n');
  // Modes 1, 2, 5 and 6 stroke the glyphs, so pending stroke colour, width and dash are written
  // first; other modes leave them pending.
  if (TextMode == 1 || TextMode == 2 || TextMode == 5 || TextMode == 6) {
    if (LineColorChanged) WriteLine(LineColorLine, '\n');
    if (LineWidthChanged) WriteLine(LineWidthLine, '\n');
    if (LineDashChanged) WriteLine(LineDashLine, '\n');
    LineColorChanged = LineWidthChanged = LineDashChanged = false;
  }
  TextModeChanged = false;
}

// The flag only swaps the order of the spacing and rise lines. The flags are not cleared here;
// callers clear them after the text object ends.
void TPDFPainter::WriteFontLines(bool SpacingBeforeRise) {
  if (FontChanged) WriteLine(FontLine, '\n');
  if (FontColorChanged) {
    WriteLine(FontColorLine, '\n');
    // The text colour now holds the non-stroking colour slot that fills use as well.
    FillColorChanged = true;
  }
  if (FontScalingChanged) WriteLine(FontScalingLine, '\n');
  if (SpacingBeforeRise) {
    if (FontSpacingChanged) WriteLine(FontSpacingLine, '\n');
    if (FontRiseChanged) WriteLine(FontRiseLine, '\n');
  } else {
    if (FontRiseChanged) WriteLine(FontRiseLine, '\n');
    if (FontSpacingChanged) WriteLine(FontSpacingLine, '\n');
  }
}

void TPDFPainter::MarkFontLinesWritten() {
  FontChanged = FontColorChanged = FontScalingChanged = FontRiseChanged = FontSpacingChanged = false;
}

void TPDFPainter::ShowCodes(std::u16string_view Units, TTextForm Form, std::string_view Operator) {
  const std::string Codes = CodesOf(Units, Form);
  // Callers have already checked that FSelFont is set. A plain string is written unless kerning is
  // on with one-byte codes and non-empty text.
  if (!UseKerning || FSelFont->WritesTwoByteCodes() || Units.empty() || Codes.empty()) {
    WriteLiteralString(Codes, Operator);
    return;
  }
  WriteLine("[", '\n');
  // Codes run together into one string piece until a pair has a nonzero kern, which ends the piece
  // and is written as a number. "AVA" with 80 on both pairs gives [(A) 80 (V) 80 (A)] TJ.
  std::string Piece(1, Codes[0]);
  for (size_t i = 1; i < Codes.size(); ++i) {
    const int Kern = FSelFont->GetKernAmount(static_cast<char16_t>(static_cast<uint8_t>(Codes[i - 1])),
                                             static_cast<char16_t>(static_cast<uint8_t>(Codes[i])));
    if (Kern != 0) {
      WriteLiteralString(Piece, "");
      WriteNumber(Kern);
      Piece.assign(1, Codes[i]);
    } else {
      Piece += Codes[i];
    }
  }
  WriteLiteralString(Piece, "] TJ");
}

void TPDFPainter::DrawUnderlines(double X, double BaselineY, double Width, double UnderlineLineWidth,
                                 double DashUnit) {
  // The stroke colour, dash and width are saved and restored, so underlines leave the stroke state
  // as it was for later drawing.
  const std::string KeptColor = LineColorLine;
  const std::string KeptDash = LineDashLine;
  const double KeptWidth = LineWidth;
  LineColorLine = UnderlineColorLine;
  SetLineWidth(UnderlineLineWidth);
  LineColorChanged = true;
  // A negative DashUnit measures the dash in underline widths; a 3/2 dash at width 0.75 gives 2.25
  // on and 1.5 off.
  const double Unit = DashUnit < 0 ? LineWidth : DashUnit;
  if (UnderlineDashOn != 0 && UnderlineDashOff != 0) {
    SetLineDash(UnderlineDashOn * Unit, UnderlineDashOff * Unit);
  } else {
    // An empty dash array draws a solid line.
    LineDashLine = "[] 0 d";
  }
  LineDashChanged = true;
  const double Size = FTextSize;
  const double Distance = FUnderlineDistance;
  switch (TextUnderline) {
    case TPDFUnderlineStyle::usSingle:
      // A single underline sits 12.5% of the size below the baseline, lowered by the distance;
      // size 12 puts it 1.5 below.
      DrawLine(X, BaselineY - Size * 12.5 / 100 - Distance, X + Width,
               BaselineY - Size * 12.5 / 100 - Distance);
      break;
    case TPDFUnderlineStyle::usDouble:
      DrawLine(X, BaselineY - Size * 12.5 / 100 - Distance, X + Width,
               BaselineY - Size * 12.5 / 100 - Distance);
      // The second line of a double underline sits at 25% of the size, with the distance doubled.
      DrawLine(X, BaselineY - Size * 25 / 100 - 2 * Distance, X + Width,
               BaselineY - Size * 25 / 100 - 2 * Distance);
      break;
    case TPDFUnderlineStyle::usStrikeout:
      // A strikeout sits 30% of the size above the baseline.
      DrawLine(X, BaselineY + 0.3 * Size + Distance, X + Width, BaselineY + 0.3 * Size + Distance);
      break;
    case TPDFUnderlineStyle::usOver: {
      // An overline sits 12.5% of the size above the ascent.
      const double Y = BaselineY + TextAscent() + Size * 12.5 / 100 + Distance;
      DrawLine(X, Y, X + Width, Y);
      break;
    }
    case TPDFUnderlineStyle::usNone:
      break;
  }
  SetLineWidth(KeptWidth);
  LineDashLine = KeptDash;
  LineDashChanged = true;
  LineColorLine = KeptColor;
  LineColorChanged = true;
}

void TPDFPainter::DrawUnits(double XPos, double YPos, std::u16string_view Units, TTextForm Form) {
  if (FSelFont == nullptr || !AllFinite({XPos, YPos})) return;
  const bool NeedsWidth = TextHighlight != TPDFHighlightStyle::hsNone ||
                          TextUnderline != TPDFUnderlineStyle::usNone ||
                          TextAlign == TPDFAlignment::paCenter || TextAlign == TPDFAlignment::paRight;
  // The width is measured only when alignment or decorations need it, and it is trimmed so they
  // ignore the trailing character spacing.
  const double Width = NeedsWidth ? TrimmedWidth(Units, Form) : 0;
  double X = XPos;
  // Example: width 100 at XPos 200 starts at 150 when centred, and at 100 when right-aligned.
  if (TextAlign == TPDFAlignment::paCenter) X = XPos - Width / 2;
  if (TextAlign == TPDFAlignment::paRight) X = XPos - Width;
  if (TextHighlight != TPDFHighlightStyle::hsNone) DrawHighlightBoxes({{X, YPos, Width}});
  WriteTextModeAndStroke();
  WriteFontLines(false);
  BeginText();
  // The text matrix places the line absolutely, so earlier text objects do not affect where it
  // starts.
  WriteLine("1 0 0 1 " + NumberToText(X) + NumberToText(YPos) + "Tm", '\n');
  ShowCodes(Units, Form, "Tj");
  EndText();
  // The untrimmed width is used, so appended text continues after the trailing character spacing.
  FLastX = X + RunWidth(Units, Form);
  FLastY = YPos;
  // The font lines are marked as written only now that the text object containing them is closed.
  MarkFontLinesWritten();
  // Underlines are drawn after the text, with the trimmed width.
  if (TextUnderline != TPDFUnderlineStyle::usNone) DrawUnderlines(X, YPos, Width, FUnderlineWidth, -1);
  DoChange();
}

void TPDFPainter::DrawWideText(double XPos, double YPos, std::u16string_view Text) {
  DrawUnits(XPos, YPos, Text, TTextForm::tfWide);
}

void TPDFPainter::DrawText(double XPos, double YPos, std::string_view Text) {
  DrawUnits(XPos, YPos, UnitsOfCodes(Text), TTextForm::tfCodes);
}

// ---- Rotated text ----------------------------------------------------------------------------------

void TPDFPainter::WriteRotationLine(double Angle, double XPos, double YPos) {
  // The matrix rotates by Angle degrees and then moves the origin to XPos, YPos; 90 degrees gives
  // 0 1 -1 0.
  const double A = Angle * painter::kDegreesToRadians;
  const double C = std::cos(A);
  const double S = std::sin(A);
  WriteLine(NumberToText(C) + NumberToText(S) + NumberToText(-S) + NumberToText(C) + " " +
                NumberToText(XPos) + NumberToText(YPos) + "cm",
            '\n');
}

// The exact inverse of WriteRotationLine: the rotation back, then the translation back. A text
// object left open by a failed drawing is closed first, so that no "cm" lands inside it.
void TPDFPainter::WriteInverseRotation(double Angle, double XPos, double YPos) {
  if (FInTextObject) EndText();
  WriteRotationLine(-Angle, 0, 0);
  WriteLine("1 0 0 1 " + NumberToText(-XPos) + NumberToText(-YPos) + "cm", '\n');
}

void TPDFPainter::Turned(double Angle, double XPos, double YPos, const std::function<void()>& Drawing) {
  // Eight digits keep the sine and cosine precise, so the inverse rotation cancels the forward one
  // closely.
  const int KeptPrecision = PDFPrecNum;
  PDFPrecNum = 8;
  // The outer handler restores the precision on any exception. The inner one still writes the
  // inverse, so the coordinate system stays balanced.
  try {
    WriteRotationLine(Angle, XPos, YPos);
    try {
      Drawing();
    } catch (...) {
      WriteInverseRotation(Angle, XPos, YPos);
      throw;
    }
    WriteInverseRotation(Angle, XPos, YPos);
  } catch (...) {
    PDFPrecNum = KeptPrecision;
    throw;
  }
  PDFPrecNum = KeptPrecision;
  DoChange();
}

void TPDFPainter::DrawRotatedUnits(double XPos, double YPos, double Angle, std::u16string_view Units,
                                   TTextForm Form) {
  if (FSelFont == nullptr || !AllFinite({XPos, YPos, Angle})) return;
  // The line is drawn at the rotated origin, so alignment works around the rotated point.
  Turned(Angle, XPos, YPos, [&] { DrawUnits(0, 0, Units, Form); });
}

void TPDFPainter::DrawRotatedWideText(double XPos, double YPos, double Angle, std::u16string_view Text) {
  DrawRotatedUnits(XPos, YPos, Angle, Text, TTextForm::tfWide);
}

void TPDFPainter::DrawRotatedText(double XPos, double YPos, double Angle, std::string_view Text) {
  DrawRotatedUnits(XPos, YPos, Angle, UnitsOfCodes(Text), TTextForm::tfCodes);
}

void TPDFPainter::AppendText(std::u16string_view Text) {
  // Alignment is forced left so appended text starts exactly at the last end point. It is restored
  // even when drawing throws.
  const TPDFAlignment KeptAlign = TextAlign;
  TextAlign = TPDFAlignment::paLeft;
  try {
    DrawWideText(FLastX, FLastY, Text);
  } catch (...) {
    TextAlign = KeptAlign;
    throw;
  }
  TextAlign = KeptAlign;
}

// Writes the gs operator for the named graphics state at once, without any changed flag.
void TPDFPainter::SetGS(std::string_view GSName) { WriteLine("/" + std::string(GSName) + " gs", '\n'); }

}  // namespace zenta
