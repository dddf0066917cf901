/*
 * Declares the painter and the small types its callers pass to it. TPDFCapturedPage feeds
 * DrawXObject, and TPDFTextLineFlags records one wrapped line, with TPDFTextBlockFlags holding one
 * entry per line. THTMLSettings and TStringPair are kept in FHTMLSettings, filled by the SetHTML
 * setters and read by THTMLRenderer. The public text calls come in UTF-16 and 8-bit pairs. The
 * private helpers take text as UTF-16 units plus a TTextForm naming the form it came from. Each
 * cached operator line below pairs with its changed flag.
 */
#pragma once
// Writes the content stream of one page: PDF operators as 8-bit text, one operator line after
// another, in user space (points, origin bottom-left). The graphics and text state is kept as
// cached operator lines with a changed flag each and written lazily, just before the first
// operation that needs it. The painter never parses what the stream already holds, except its last
// three bytes (the continuation of a text object).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/WideText.h"

namespace zenta {

// Only pointers and references to these appear here, so their definitions are not needed.
class TPDFFont;
class TPDFImage;
class TPDFObject;

// THTMLRenderer sets TextAlign to paLeft while drawing and puts the caller's value back
// afterwards.
enum class TPDFAlignment { paLeft, paCenter, paRight, paJustified, paForceJustified, paLastJustified };
enum class TPDFUnderlineStyle { usNone, usSingle, usDouble, usStrikeout, usOver };
enum class TPDFHighlightStyle { hsNone, hsSquare, hsRounded };

// A page captured as a form XObject.
struct TPDFCapturedPage {
  TPDFObject* XObject = nullptr;
  std::string XObjectName;
  double OriginalWidth = 0;
  double OriginalHeight = 0;
  double XOffset = 0;
  double YOffset = 0;
};

// One line of a text block.
struct TPDFTextLineFlags {
  int WordCount = 0;
  bool HardBreak = false;   // the line ends at a break marker
  bool BrokenWord = false;  // the line is the cut part of a word wider than the width
  // The defaulted comparison compares the word count and both flags.
  bool operator==(const TPDFTextLineFlags&) const = default;
};
using TPDFTextBlockFlags = std::vector<TPDFTextLineFlags>;

// THTMLRenderer matches S1 against a tag name without ASCII case and uses the first matching pair.
// The S2 it maps to is not mapped again.
struct TStringPair {
  std::string S1;  // a new tag name
  std::string S2;  // the existing tag it stands for
};

// THTMLRenderer takes Top as the top of the first line; each baseline sits lower by that line's
// ascent. Line spacing is added only between lines.
struct THTMLSettings {
  // When NormalFont is null, THTMLRenderer uses the painter's selected font; with neither, it lays
  // out nothing.
  TPDFFont* NormalFont = nullptr;
  // Bold italic text without a BoldItalicFont uses BoldFont when that is set, before ItalicFont is
  // tried.
  TPDFFont* BoldFont = nullptr;
  TPDFFont* ItalicFont = nullptr;
  TPDFFont* BoldItalicFont = nullptr;
  double Top = 0;
  double Left = 0;
  // A word always goes on an empty line, so with Width 0 each word gets a line of its own.
  double Width = 0;
  double TextSpacing = 0;
  std::vector<TStringPair> EquivalentTags;
};

class TPDFPainter {
 public:
  using TChangeEvent = std::function<void(TPDFPainter& Sender)>;

  explicit TPDFPainter(void* Parent = nullptr);
  TPDFPainter(const TPDFPainter&) = delete;
  TPDFPainter& operator=(const TPDFPainter&) = delete;

  // ---- Core and state --------------------------------------------------------------------------
  void WriteLine(std::string_view S, char Terminator);
  void WriteNumber(double Value);
  // THTMLRenderer joins three of these with "rg" to build a colour line for SetTextColor.
  std::string NumberToText(double Value) const;
  // Colour components, each clamped to 0..1, as operand text ("1 0.5 0 ").
  std::string ColorOperands(std::initializer_list<double> Components) const;
  void WriteLiteralString(std::string_view S, std::string_view Operator);

  void Clear();
  void Reset();
  void ChangeAll();
  void SetSource(std::string_view S);
  // Puts S before what the painter has written, as SetSource would have started it, keeping the
  // painter's state: a page's content that is only taken up once something is drawn.
  void PrependSource(std::string_view S);
  std::string GetSource();
  // This only raises FUpdating.
  void BeginUpdate() { FUpdating = true; }
  void EndUpdate();
  void DoChange();
  void SaveState();
  void LoadState();
  // The state text: 26 tab-ended fields. Numbers round-trip exactly; the font is named by its
  // identity and found again only while it lives.
  std::string GetState() const;
  void SetState(std::string_view NewState);

  TChangeEvent OnChange;
  int PDFPrecNum = 0;
  void* Parent() const { return FParent; }

  // ---- Text state --------------------------------------------------------------------------------
  void SelectFont(TPDFFont* Font, double Size);
  // THTMLRenderer saves these two before it runs and reselects them afterwards.
  TPDFFont* SelFont() const { return FSelFont; }
  double TextSize() const { return FTextSize; }
  void SetTextColor(double Red, double Green, double Blue);
  void SetTextColor(double C, double M, double Y, double K);
  // Takes a whole colour line, such as TextColor returns or THTMLRenderer builds ending in "rg";
  // THTMLRenderer passes its saved TextColor back through it.
  void SetTextColor(std::string_view FontColor);
  void SetTextColor(std::string_view CS, double Tint);
  void SetTextShader(std::string_view CS);
  void SetHighlightColor(double Red, double Green, double Blue);
  void SetHighlightColor(double C, double M, double Y, double K);
  void SetHighlightColor(std::string_view Color);
  void SetHighlightColor(std::string_view CS, double Tint);
  void SetUnderlineColor(double Red, double Green, double Blue);
  void SetUnderlineColor(double C, double M, double Y, double K);
  // THTMLRenderer restores a saved UnderlineColor through this overload.
  void SetUnderlineColor(std::string_view Color);
  void SetUnderlineColor(std::string_view CS, double Tint);
  void SetUnderlineDash(double DashOn, double DashOff);
  void SetUnderlineCustomDash(std::string_view DashPattern, double DashPhase);
  void SetUnderlineCustomDashFull(std::string_view DashPattern);
  // This setter and the next store the value directly; neither has a cached line or a changed
  // flag.
  void SetUnderlineWidth(double NewWidth) { FUnderlineWidth = NewWidth; }
  void SetUnderlineDistance(double NewDistance) { FUnderlineDistance = NewDistance; }
  double UnderlineWidth() const { return FUnderlineWidth; }
  double UnderlineDistance() const { return FUnderlineDistance; }
  void SetTextMode(int Mode);
  int GetTextMode() const { return TextMode; }
  void SetTextCharSpacing(double CharSpacing);
  void SetTextWordSpacing(double WordSpacing);
  void SetTextScaling(double Scaling);
  void SetTextRise(double Rise);
  // Stored directly, unlike character and word spacing, which have FontSpacingLine and
  // FontSpacingChanged.
  void SetTextSpacing(double Spacing) { FTextSpacing = Spacing; }
  void ClearTextFormatting();

  // These return the cached operator lines, not values parsed back from the stream.
  const std::string& TextColor() const { return FontColorLine; }
  const std::string& FillColor() const { return FillColorLine; }
  const std::string& LineColor() const { return LineColorLine; }
  const std::string& HighlightColor() const { return HighlightColorLine; }
  const std::string& UnderlineColor() const { return UnderlineColorLine; }
  const std::string& LineDash() const { return LineDashLine; }
  const std::string& HexColor() const { return HexColorLine; }
  double TextCharSpacing() const { return FTextCharSpacing; }
  double TextWordSpacing() const { return FTextWordSpacing; }
  double TextScaling() const { return FTextScaling; }
  double TextRise() const { return FTextRise; }
  double TextSpacing() const { return FTextSpacing; }
  double TextUnderlineDashOn() const { return UnderlineDashOn; }
  double TextUnderlineDashOff() const { return UnderlineDashOff; }
  const std::string& TextUnderlineCustomDash() const { return UnderlineCustomDash; }
  double LastTextX() const { return FLastX; }
  double LastTextY() const { return FLastY; }

  // This and the next three are public fields, set with no changed flag; THTMLRenderer writes
  // TextAlign and TextUnderline directly.
  TPDFAlignment TextAlign = TPDFAlignment::paLeft;
  int MetaTextAlign = 0;
  // THTMLRenderer sets this from each piece's style: usSingle when underlined, otherwise usNone.
  TPDFUnderlineStyle TextUnderline = TPDFUnderlineStyle::usNone;
  TPDFHighlightStyle TextHighlight = TPDFHighlightStyle::hsNone;
  bool UseKerning = false;

  // ---- Text: measuring and single lines ----------------------------------------------------------
  double WideTextWidth(std::u16string_view Text) const;
  double TextWidth(std::string_view Text) const;
  double TextAscent() const;
  // THTMLRenderer takes the negation of this value as a line's descent.
  double TextDescent() const;
  double TextHeight() const;
  double TextBound(int Edge) const;
  // THTMLRenderer passes the baseline as YPos, one piece at a time, with X advanced by each
  // piece's width.
  void DrawWideText(double XPos, double YPos, std::u16string_view Text);
  void DrawText(double XPos, double YPos, std::string_view Text);
  void DrawRotatedWideText(double XPos, double YPos, double Angle, std::u16string_view Text);
  void DrawRotatedText(double XPos, double YPos, double Angle, std::string_view Text);
  void AppendText(std::u16string_view Text);
  // Moves the last text position only; nothing is written to the stream.
  void AppendSpace(double Space) { FLastX += Space; }
  void SetGS(std::string_view GSName);

  // ---- Images and XObjects -----------------------------------------------------------------------
  void DrawImage(const TPDFImage& Image, double Left, double Top, double Width, double Height);
  void DrawImageMatrix(const TPDFImage& Image, double eM11, double eM12, double eM21, double eM22, double eDx,
                       double eDy);
  void DrawRotatedImage(const TPDFImage& Image, double Left, double Bottom, double Width, double Height,
                        double Angle);
  void DrawShearedImage(const TPDFImage& Image, double Left, double Top, double Width, double Height,
                        double ShearX, double ShearY);
  void DrawXObject(const TPDFCapturedPage& CP, double Left, double Top, double Width, double Height);
  void DrawXObjectAngle(std::string_view XObjectRef, double Left, double Bottom, double Width, double Height,
                        double OriginalWidth, double OriginalHeight, double Angle);
  void DrawPSXObject(std::string_view PSName);

  // ---- Colours, line style, paths, shapes, transformations ---------------------------------------
  void SetFillColor(double Red, double Green, double Blue);
  void SetFillColor(double C, double M, double Y, double K);
  void SetFillColor(std::string_view FillColor);
  void SetFillColor(std::string_view CS, double Tint);
  void SetFillShader(std::string_view CS);
  void SetFillPattern(std::string_view CS);
  void SetLineColor(double Red, double Green, double Blue);
  void SetLineColor(double C, double M, double Y, double K);
  void SetLineColor(std::string_view Color);
  void SetLineColor(std::string_view CS, double Tint);
  void SetLineShader(std::string_view CS);

  void SetLineWidth(double Width);
  void SetMiterLimit(double NewMiterLimit);
  void SetLineCap(int ALineCap);
  void SetLineJoin(int ALineJoin);
  double GetLineWidth() const { return LineWidth; }
  int LineWidthThou() const;
  void SetLineDash(double DashOn, double DashOff);
  void SetLineDash(std::string_view LineDash);
  // Text that is wholly a list of numbers: True and the dash line set; anything else: False.
  bool SetLineDashEx(std::string_view DashValues);
  void SetCustomLineDash(std::string_view DashArray);
  void HideLineProperties();

  void StartPath(double StartX, double StartY);
  void MovePath(double StartX, double StartY);
  void AddLineToPath(double EndX, double EndY);
  void AddCurveToPath(double CtAX, double CtAY, double CtBX, double CtBY, double EndX, double EndY);
  void AddArcToPath(double CenterX, double CenterY, double TotalAngle);
  void ClosePath();
  void AbortPath();
  // Reports RipePath.
  bool PathPending() const { return RipePath; }
  void DrawPath(bool Fill, bool Outline);
  void DrawPathEvenOdd(bool Fill, bool Outline);
  void SetClippingPath();
  void SetClippingPathEvenOdd();

  void DrawLine(double StartX, double StartY, double EndX, double EndY);
  void Rectangle(double Left, double Top, double Width, double Height, bool Fill, bool Outline);
  void RotatedRectangle(double Left, double Bottom, double Width, double Height, double Angle, bool Fill,
                        bool Outline);
  void RoundedRectangle(double Left, double Top, double Width, double Height, double Radius, bool Fill,
                        bool Outline);
  void RoundedRect(double Left, double Top, double Width, double Height, double Radius1, double Radius2,
                   bool Fill, bool Outline);
  void Circle(double XPos, double YPos, double Radius, bool Fill, bool Outline);
  void Ellipse(double XPos, double YPos, double Width, double Height, bool Fill, bool Outline);
  void Arc(double XPos, double YPos, double Radius, double StartAngle, double EndAngle, bool Pie, bool Fill,
           bool Outline, bool Close);
  void EllipticArc(double XPos, double YPos, double Width, double Height, double StartAngle, double EndAngle,
                   bool Pie, bool Fill, bool Outline, bool Close);
  void Scale(double Factor);
  void Rotate(double XOffset, double YOffset, double Angle);

  // ---- Wrapping and multi-line text --------------------------------------------------------------
  void WrapTextLines(std::string_view Text, std::vector<std::string>& Lines, TPDFTextBlockFlags& Flags,
                     std::string_view BreakString, double Width) const;
  void WrapWideTextLines(std::u16string_view Text, std::vector<WideString>& Lines, TPDFTextBlockFlags& Flags,
                         std::u16string_view BreakString, double Width) const;
  int GetWrappedTextLineCount(double Width, std::string_view Text, std::string_view BreakString) const;
  int GetWrappedWideTextLineCount(double Width, std::u16string_view Text,
                                  std::u16string_view BreakString) const;
  double GetWrappedTextHeight(double Width, std::string_view Text, std::string_view BreakString) const;
  double GetWrappedWideTextHeight(double Width, std::u16string_view Text, std::u16string_view BreakString,
                                  TPDFTextBlockFlags* Flags = nullptr) const;
  std::string GetWrappedText(double Width, std::string_view Text, std::string_view Delimiter,
                             std::string_view BreakString) const;
  WideString GetWrappedWideText(double Width, std::u16string_view Text, std::u16string_view Delimiter,
                                std::u16string_view BreakString, TPDFTextBlockFlags* Flags = nullptr) const;
  // Each line followed by Delimiter, with BreakString put back before the Delimiter of a line that
  // ended at a break marker. The 8-bit form writes both in the font's codes (two bytes each in a
  // font with two-byte codes).
  std::string GetWrappedTextBreakString(double Width, std::string_view Text, std::string_view Delimiter,
                                        std::string_view BreakString) const;
  WideString GetWrappedWideTextBreakString(double Width, std::u16string_view Text,
                                           std::u16string_view Delimiter,
                                           std::u16string_view BreakString) const;
  void DrawMultiLineText(double XPos, double YPos, std::string_view Delimiter, std::string_view Text,
                         double Width);
  void DrawMultiLineWideText(double XPos, double YPos, std::u16string_view Delimiter,
                             std::u16string_view Text, double Width, TPDFTextBlockFlags* Flags = nullptr);
  void DrawWrappedText(double XPos, double YPos, double Width, std::string_view Text,
                       std::string_view BreakString);
  void DrawWrappedWideText(double XPos, double YPos, double Width, std::u16string_view Text,
                           std::u16string_view BreakString);
  void DrawRotatedMultiLineWideText(double XPos, double YPos, double Angle, std::u16string_view Delimiter,
                                    std::u16string_view Text);

  // ---- HTML text ---------------------------------------------------------------------------------
  void SetHTMLNormalFont(TPDFFont* AFont) { FHTMLSettings.NormalFont = AFont; }
  void SetHTMLBoldFont(TPDFFont* AFont) { FHTMLSettings.BoldFont = AFont; }
  void SetHTMLItalicFont(TPDFFont* AFont) { FHTMLSettings.ItalicFont = AFont; }
  void SetHTMLBoldItalicFont(TPDFFont* AFont) { FHTMLSettings.BoldItalicFont = AFont; }
  void SetHTMLTagEquivalent(std::string_view NewTag, std::string_view ExistingTag);
  void DrawHTMLText(double Left, double Top, double Width, std::u16string_view HTMLText);
  WideString DrawHTMLTextBox(double Left, double Top, double Width, double Height,
                             std::u16string_view HTMLText);
  double GetHTMLTextHeight(double Width, std::u16string_view HTMLText);
  double GetHTMLTextHeightWithDescent(double Width, std::u16string_view HTMLText);
  double GetHTMLLimitedTextHeight(double Width, double Height, std::u16string_view HTMLText);
  double GetHTMLTextWidth(double MaxWidth, std::u16string_view HTMLText);
  int GetHTMLTextLineCount(double Width, std::u16string_view HTMLText);

  // ---- Text boxes and laid-out text --------------------------------------------------------------
  int DrawTextBox(double Left, double Top, double Width, double Height, std::string_view Text, int Options,
                  std::string_view BreakString);
  int DrawWideTextBox(double Left, double Top, double Width, double Height, std::u16string_view Text,
                      int Options, std::u16string_view BreakString);
  void FitTextBox(double Left, double Top, double Width, double Height, std::string_view Text, int Options,
                  std::string_view BreakString);
  void FitWideTextBox(double Left, double Top, double Width, double Height, std::u16string_view Text,
                      int Options, std::u16string_view BreakString);
  int DrawRotatedTextBox(double Left, double Top, double Width, double Height, double Angle,
                         std::string_view Text, int Options, std::string_view BreakString);
  int DrawRotatedWideTextBox(double Left, double Top, double Width, double Height, double Angle,
                             std::u16string_view Text, int Options, std::u16string_view BreakString);
  void FitRotatedTextBox(double Left, double Top, double Width, double Height, double Angle,
                         std::string_view Text, int Options, std::string_view BreakString);
  void FitRotatedWideTextBox(double Left, double Top, double Width, double Height, double Angle,
                             std::u16string_view Text, int Options, std::u16string_view BreakString);
  void Comb(double Left, double Top, double Width, double Height, std::string_view Text, int Blocks);
  void WideComb(double Left, double Top, double Width, double Height, std::u16string_view Text, int Blocks);
  void DrawTextArc(double XPos, double YPos, double Radius, double Angle, std::string_view Text, int Options);
  void DrawWideTextArc(double XPos, double YPos, double Radius, double Angle, std::u16string_view Text,
                       int Options);
  void DrawSpacedText(double XPos, double YPos, int AngleTenths, std::string_view Text,
                      const std::vector<double>& Advances);

 private:
  // A text as the painter lays it out: one unit per character code. The UTF-16 forms keep their
  // UTF-16 units; the 8-bit forms hold one unit per code (a byte, or a pair of bytes in a font with
  // two-byte codes).
  enum class TTextForm { tfWide, tfCodes };

  // Core
  std::string StateNumberText(double Value) const;
  // These two bracket a text object, tracked by FInTextObject.
  void BeginText();
  void EndText();

  // Text
  std::u16string UnitsOfCodes(std::string_view Text) const;
  std::string CodesOf(std::u16string_view Units, TTextForm Form) const;
  // Kerns, when given, receives what each unit's advance lost to the kerning with the unit before.
  std::vector<double> Advances(std::u16string_view Units, TTextForm Form,
                               std::vector<double>* Kerns = nullptr) const;
  double RunWidth(std::u16string_view Units, TTextForm Form) const;
  double TrimmedWidth(std::u16string_view Units, TTextForm Form) const;
  int SpaceCodeCount(std::u16string_view Units, TTextForm Form) const;
  int CodeCount(std::u16string_view Units, TTextForm Form) const;
  void DrawUnits(double XPos, double YPos, std::u16string_view Units, TTextForm Form);
  void DrawRotatedUnits(double XPos, double YPos, double Angle, std::u16string_view Units, TTextForm Form);
  // One box per run: its left edge, its baseline and its width.
  struct THighlightBox {
    double X;
    double BaselineY;
    double Width;
  };
  void DrawHighlightBoxes(const std::vector<THighlightBox>& Boxes);
  void WriteTextModeAndStroke();
  void WriteFontLines(bool SpacingBeforeRise);
  void ShowCodes(std::u16string_view Units, TTextForm Form, std::string_view Operator);
  void MarkFontLinesWritten();
  // DashUnit multiplies the underline dash lengths; below 0 the underline width does.
  void DrawUnderlines(double X, double BaselineY, double Width, double UnderlineLineWidth, double DashUnit);
  // Rotation about (XPos, YPos) around Drawing, at 8 decimals, undone by the inverse lines also
  // when Drawing raises.
  void Turned(double Angle, double XPos, double YPos, const std::function<void()>& Drawing);
  void WriteRotationLine(double Angle, double XPos, double YPos);
  void WriteInverseRotation(double Angle, double XPos, double YPos);

  // Paths
  std::string PointText(double X, double Y) const;
  void AddPathLine(std::string Line);
  void WriteFlaggedLines(bool LineColor, bool FillColor, bool LineStyle, bool Dash);
  void RebuildLineWidthLine();
  void AddArcSegment(double X, double Y, double R, double YScale, double A1, double A2);
  void AddArcSweep(double X, double Y, double R, double YScale, double Start, double Sweep);
  void PaintPendingPath(std::string_view Operator);
  void RoundedCorners(double Left, double Top, double Width, double Height, double Rx, double Ry, bool Fill,
                      bool Outline);
  void WriteShape(const std::vector<std::string>& PathLines, std::string_view Operator);
  void DrawArcPath(double X, double Y, double R, double YScale, double Start, double End, bool Pie, bool Fill,
                   bool Outline, bool Close);
  void DrawImageWith(const TPDFImage& Image, const std::vector<std::string>& MatrixLines, bool StencilFill);

  // Wrapping and blocks
  void WrapUnits(std::u16string_view Text, std::vector<std::u16string>& Lines, TPDFTextBlockFlags& Flags,
                 std::u16string_view BreakString, double Width, TTextForm Form) const;
  // Lines of one text block drawn from the first baseline at YPos. Wrapped: the lines came from the
  // wrap engine and sit in the column XPos .. XPos + Width.
  void DrawBlock(double XPos, double YPos, const std::vector<std::u16string>& Lines, TPDFTextBlockFlags Flags,
                 double Width, TTextForm Form, bool Wrapped);
  void DrawSplitBlock(double XPos, double YPos, std::u16string_view Delimiter, std::u16string_view Text,
                      double Width, TPDFTextBlockFlags* Flags, TTextForm Form);
  double BlockHeight(size_t LineCount) const;
  double LineHeight() const;
  std::string BytesOfUnits(std::u16string_view Units) const;
  // Static, so this conversion cannot depend on the selected font, unlike BytesOfUnits.
  static std::u16string UnitsOfBytes(std::string_view Bytes);
  int WordCount(std::u16string_view Line, TTextForm Form) const;

  // Boxes
  int DrawUnitsBox(double Left, double Top, double Width, double Height, std::u16string_view Text,
                   int Options, std::u16string_view BreakString, TTextForm Form);
  void FitUnitsBox(double Left, double Top, double Width, double Height, std::u16string_view Text,
                   int Options, std::u16string_view BreakString, TTextForm Form, bool EightBitSearch);
  // A box turned about its top-left corner: translation, then rotation, and their inverse after.
  void TurnedBox(double Left, double Top, double Angle, const std::function<void()>& Drawing);
  double FittingWidthSize(std::u16string_view Text, double Width, TTextForm Form);
  void DrawArcUnits(double XPos, double YPos, double Radius, double Angle, std::u16string_view Units,
                    int Options, TTextForm Form);
  double RunHTML(bool Test, double MaxHeight, std::u16string_view HTMLText, double Left, double Top,
                 double Width, WideString* Extra, double* RenderedWidth, int* LineCount, double* LastDescent);

  // The content stream text written so far.
  std::string FSource;
  // Set by the constructor and handed back unchanged by Parent().
  void* FParent;
  TPDFFont* FSelFont = nullptr;
  // THTMLRenderer treats 0 or less here as no size and lays out at 12.
  double FTextSize = 0;
  double FTextSpacing = 0;
  double FTextWordSpacing = 0;
  double FTextCharSpacing = 0;
  // Starts at 100; the other text spacing values start at 0.
  double FTextScaling = 100;
  double FTextRise = 0;
  // Handed to THTMLRenderer as its settings; the fonts are set one by one through the SetHTML
  // setters.
  THTMLSettings FHTMLSettings;
  // Read through LastTextX and LastTextY and moved by AppendSpace; LastX and LastY below are a
  // separate pair with no public accessor.
  double FLastX = 0;
  double FLastY = 0;
  // Raised by BeginUpdate.
  bool FUpdating = false;
  double LastX = 0;
  double LastY = 0;
  // Operator lines of the path being built, with RipePath telling whether one is pending.
  std::vector<std::string> Path;
  bool RipePath = false;
  bool PathBroken = false;  // a path call had a non-finite argument: the path draws nothing
  // These four start at the PDF initial graphics state: butt caps, miter joins, line width 1 and
  // miter limit 10.
  int LineCap = 0;
  int LineJoin = 0;
  double LineWidth = 1.0;
  double MiterLimit = 10.0;
  // Cached operator lines, one per state item, each written when its changed flag below is set.
  std::string FontLine;
  std::string FontColorLine;
  std::string FillColorLine;
  std::string LineColorLine;
  std::string LineWidthLine;
  std::string LineDashLine;
  std::string FontScalingLine;
  std::string FontRiseLine;
  std::string FontSpacingLine;
  std::string HighlightColorLine;
  std::string UnderlineColorLine;
  std::string UnderlineCustomDash;
  // The underline dash lengths, read back through TextUnderlineDashOn and TextUnderlineDashOff.
  double UnderlineDashOn = 0;
  double UnderlineDashOff = 0;
  double FUnderlineWidth = 0;
  double FUnderlineDistance = 0;
  // Text render mode 0, the PDF default of filled glyphs.
  int TextMode = 0;
  // All changed flags start true, so each cached line is written the first time an operation needs
  // it.
  bool TextModeChanged = true;
  bool FontChanged = true;
  bool FontColorChanged = true;
  bool FillColorChanged = true;
  bool LineColorChanged = true;
  bool LineWidthChanged = true;
  bool LineDashChanged = true;
  bool FontScalingChanged = true;
  bool FontRiseChanged = true;
  bool FontSpacingChanged = true;
  std::string HexColorLine;
  bool FInTextObject = false;  // between BeginText and EndText
};

}  // namespace zenta
