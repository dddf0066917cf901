// The painter's output primitives, its lifecycle, the change notification and the state text.
#include <charconv>
#include <cmath>

#include "engine/base/IntegerText.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/painter/PainterMath.h"
#include "engine/content/painter/TPDFPainter.h"
#include "engine/syntax/PDFNumberText.h"

namespace zenta {

namespace {

// BeginText compares the source's end with this marker to reopen the last text object instead of
// starting a new one.
constexpr std::string_view kEndText = "ET\n";

}  // namespace

TPDFPainter::TPDFPainter(void* Parent) : FParent(Parent) {
  // Clear sets every default, empties the output and notifies before the path and line settings
  // below are set.
  Clear();
  Path.clear();
  RipePath = false;
  LineCap = 0;
  LineJoin = 0;
  LineWidth = 1.0;
  MiterLimit = 10.0;
  UseKerning = false;
}

void TPDFPainter::WriteLine(std::string_view S, char Terminator) {
  // An empty S writes nothing, not even the terminator; a terminator of 0 adds nothing.
  if (S.empty()) return;
  FSource += S;
  if (Terminator != 0) FSource += Terminator;
}

std::string TPDFPainter::NumberToText(double Value) const {
  // The trailing space lets numbers be concatenated straight before an operator, as in "1 0 0 1 "
  // + "12 " + "34 " + "cm".
  std::string Text = FormatPDFNumber(Value, PDFPrecNum);
  Text += ' ';
  return Text;
}

std::string TPDFPainter::ColorOperands(std::initializer_list<double> Components) const {
  std::string Text;
  // Every component is passed through painter::ClampUnit before formatting.
  for (double Component : Components) Text += NumberToText(painter::ClampUnit(Component));
  return Text;
}

void TPDFPainter::WriteNumber(double Value) { FSource += NumberToText(Value); }

void TPDFPainter::WriteLiteralString(std::string_view S, std::string_view Operator) {
  std::string Line;
  Line.reserve(S.size() + Operator.size() + 3);
  Line += '(';
  // Only these control bytes, the parentheses and the backslash are escaped; all other bytes,
  // including those above 127, are copied as they are.
  for (char Byte : S) {
    switch (Byte) {
      case '\b':
        Line += "\\b";
        break;
      case '\t':
        Line += "\\t";
        break;
      case '\n':
        Line += "\\n";
        break;
      case '\f':
        Line += "\\f";
        break;
      case '\r':
        Line += "\\r";
        break;
      case '(':
        Line += "\\(";
        break;
      case ')':
        Line += "\\)";
        break;
      case '\\':
        Line += "\\\\";
        break;
      default:
        Line += Byte;
    }
  }
  Line += ')';
  Line += Operator;
  WriteLine(Line, '\n');
}

void TPDFPainter::Clear() {
  // Every change flag is set so the next drawing rewrites all state lines, and FUpdating is
  // cleared so DoChange does notify.
  Reset();
  FSelFont = nullptr;
  FTextSize = 0;
  FSource.clear();
  FInTextObject = false;
  ChangeAll();
  FUpdating = false;
  DoChange();
}

void TPDFPainter::Reset() {
  // These are operator texts written out when their change flags are set: black text, white fill,
  // black lines.
  FontColorLine = "0 0 0 rg";
  FillColorLine = "1 1 1 rg";
  LineColorLine = "0 0 0 RG";
  LineWidthLine = "1 w";
  LineDashLine = "[] 0 d";
  FTextScaling = 100;
  FontScalingLine = "100 Tz";
  FTextRise = 0;
  FontRiseLine = "0 Ts";
  FTextCharSpacing = 0;
  FTextWordSpacing = 0;
  FontSpacingLine = "0 Tw 0 Tc";
  HighlightColorLine = "0.5 0.5 0.5 rg";
  UnderlineColorLine = "0 0 0 RG";
  UnderlineDashOn = 0;
  UnderlineDashOff = 0;
  TextMode = 0;
  TextAlign = TPDFAlignment::paLeft;
  MetaTextAlign = 0;
  FTextSpacing = 0;
  TextUnderline = TPDFUnderlineStyle::usNone;
  TextHighlight = TPDFHighlightStyle::hsNone;
}

void TPDFPainter::ChangeAll() {
  // The flags mark which state lines must be rewritten before the next drawing that uses them.
  TextModeChanged = FontChanged = FontColorChanged = FillColorChanged = LineColorChanged = true;
  LineWidthChanged = LineDashChanged = FontScalingChanged = FontRiseChanged = FontSpacingChanged = true;
}

void TPDFPainter::SetSource(std::string_view S) {
  // Replacing the source ends any open text object, and a trailing space keeps later appended text
  // separated.
  FSource.assign(S);
  FInTextObject = false;
  if (!FSource.empty() && FSource.back() != ' ') FSource += ' ';
}

void TPDFPainter::PrependSource(std::string_view S) {
  if (S.empty()) return;
  std::string Head(S);
  if (Head.back() != ' ') Head += ' ';
  FSource.insert(0, Head);
}

std::string TPDFPainter::GetSource() {
  std::string Text = FSource;
  // The returned text always ends with a newline, so an empty source gives "\n".
  if (Text.empty() || Text.back() != '\n') Text += '\n';
  return Text;
}

void TPDFPainter::EndUpdate() {
  // EndUpdate always clears FUpdating and notifies whenever a handler is set, while DoChange stays
  // silent during an update.
  FUpdating = false;
  if (OnChange) OnChange(*this);
}

void TPDFPainter::DoChange() {
  if (OnChange && !FUpdating) OnChange(*this);
}

void TPDFPainter::SaveState() {
  WriteLine("q", '\n');
  DoChange();
}

void TPDFPainter::LoadState() {
  WriteLine("Q", '\n');
  // After Q restores an earlier graphics state, what is in force is unknown, so every line is
  // marked for rewriting.
  ChangeAll();
  DoChange();
}

void TPDFPainter::BeginText() {
  // When the source already ends with "ET\n", the ET is removed so consecutive text continues in
  // one text object rather than writing ET followed by BT.
  if (FSource.size() >= kEndText.size() && FSource.compare(FSource.size() - 3, 3, kEndText) == 0) {
    FSource.resize(FSource.size() - kEndText.size());
  } else {
    WriteLine("BT", '\n');
  }
  FInTextObject = true;
}

void TPDFPainter::EndText() {
  WriteLine("ET", '\n');
  FInTextObject = false;
}

// ---- State text ----------------------------------------------------------------------------------

// Shortest text that reads back as the same double, in fixed notation; never "nan" or "inf".
std::string TPDFPainter::StateNumberText(double Value) const {
  // Non-finite values become "0". The buffer of 400 bytes covers the longest fixed form of a
  // double, which for the smallest subnormal runs past three hundred digits.
  if (!std::isfinite(Value)) return "0";
  char Buffer[400];
  const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed);
  return std::string(Buffer, Result.ptr);
}

std::string TPDFPainter::GetState() const {
  // Each field, the last one included, ends with a tab. SetState reads the fields in this same
  // order, so the two lists must change together.
  std::string State;
  auto Field = [&State](std::string_view Text) {
    State += Text;
    State += '\t';
  };
  // The font is stored as 16 hex digits of its identity, or as 0 when no font is selected.
  Field(IntToHexA(FSelFont == nullptr ? 0 : static_cast<int64_t>(FSelFont->Identity()), 16));
  Field(StateNumberText(FTextSize));
  Field(FontColorLine);
  Field(FillColorLine);
  Field(LineColorLine);
  Field(LineWidthLine);
  Field(LineDashLine);
  Field(StateNumberText(FTextScaling));
  Field(FontScalingLine);
  Field(StateNumberText(FTextCharSpacing));
  Field(StateNumberText(FTextWordSpacing));
  Field(FontSpacingLine);
  Field(HighlightColorLine);
  Field(UnderlineColorLine);
  Field(UnderlineCustomDash);
  Field(StateNumberText(UnderlineDashOn));
  Field(StateNumberText(UnderlineDashOff));
  Field(IntToStrA(TextMode));
  Field(IntToStrA(static_cast<int>(TextAlign)));
  Field(StateNumberText(FTextSpacing));
  Field(IntToStrA(static_cast<int>(TextUnderline)));
  Field(IntToStrA(static_cast<int>(TextHighlight)));
  Field(StateNumberText(FTextRise));
  Field(StateNumberText(FUnderlineWidth));
  Field(StateNumberText(FUnderlineDistance));
  Field(IntToStrA(MetaTextAlign));
  return State;
}

namespace {

// Reads tab-ended fields one after another; past the end every field is empty.
class TStateReader {
 public:
  explicit TStateReader(std::string_view Text) : FText(Text) {}

  std::string_view NextTabField() {
    // When there is no further tab, the rest of the text is the field and the position moves to
    // the end, so later calls return empty fields.
    const size_t Tab = FText.find('\t', FPos);
    const size_t End = Tab == std::string_view::npos ? FText.size() : Tab;
    std::string_view Field = FText.substr(FPos, End - FPos);
    FPos = Tab == std::string_view::npos ? FText.size() : Tab + 1;
    return Field;
  }

  // A finite number in plain decimal form, else 0.
  double NextTabFloat() {
    std::string_view Field = NextTabField();
    double Value = 0;
    // The fixed format rejects exponents, and any trailing characters, overflow or non-finite
    // value also give 0.
    const auto Result =
        std::from_chars(Field.data(), Field.data() + Field.size(), Value, std::chars_format::fixed);
    if (Result.ec != std::errc() || Result.ptr != Field.data() + Field.size() || !std::isfinite(Value))
      return 0;
    return Value;
  }

  uint64_t NextTabHex() {
    std::string_view Field = NextTabField();
    uint64_t Value = 0;
    // from_chars in base 16 accepts no "0x" prefix and no sign; anything not fully parsed gives 0.
    const auto Result = std::from_chars(Field.data(), Field.data() + Field.size(), Value, 16);
    return Result.ec == std::errc() && Result.ptr == Field.data() + Field.size() ? Value : 0;
  }

  // An integer field; out-of-range values give 0.
  int NextTabInt(int Low, int High) {
    // The value is rounded to an integer, so "2.6" gives 3. Values outside Low..High give 0 rather
    // than being clamped.
    const double Value = std::nearbyint(NextTabFloat());
    return Value >= Low && Value <= High ? static_cast<int>(Value) : 0;
  }

 private:
  std::string_view FText;
  size_t FPos = 0;
};

}  // namespace

void TPDFPainter::SetState(std::string_view NewState) {
  TStateReader Reader(NewState);
  const uint64_t FontIdentity = Reader.NextTabHex();
  // An identity of 0 means no font. Any other identity is looked up with TPDFFont::FindByIdentity,
  // and the size read next is selected with it.
  FSelFont = FontIdentity == 0 ? nullptr : TPDFFont::FindByIdentity(FontIdentity);
  FTextSize = Reader.NextTabFloat();
  SelectFont(FSelFont, FTextSize);
  FontColorLine = Reader.NextTabField();
  FillColorLine = Reader.NextTabField();
  LineColorLine = Reader.NextTabField();
  LineWidthLine = Reader.NextTabField();
  LineDashLine = Reader.NextTabField();
  FTextScaling = Reader.NextTabFloat();
  FontScalingLine = Reader.NextTabField();
  FTextCharSpacing = Reader.NextTabFloat();
  FTextWordSpacing = Reader.NextTabFloat();
  FontSpacingLine = Reader.NextTabField();
  HighlightColorLine = Reader.NextTabField();
  UnderlineColorLine = Reader.NextTabField();
  UnderlineCustomDash = Reader.NextTabField();
  UnderlineDashOn = Reader.NextTabFloat();
  UnderlineDashOff = Reader.NextTabFloat();
  // Text mode and the enum values are range-checked, so an out-of-range field falls back to 0.
  TextMode = Reader.NextTabInt(0, 7);
  TextAlign =
      static_cast<TPDFAlignment>(Reader.NextTabInt(0, static_cast<int>(TPDFAlignment::paLastJustified)));
  FTextSpacing = Reader.NextTabFloat();
  TextUnderline =
      static_cast<TPDFUnderlineStyle>(Reader.NextTabInt(0, static_cast<int>(TPDFUnderlineStyle::usOver)));
  TextHighlight =
      static_cast<TPDFHighlightStyle>(Reader.NextTabInt(0, static_cast<int>(TPDFHighlightStyle::hsRounded)));
  FTextRise = Reader.NextTabFloat();
  FUnderlineWidth = Reader.NextTabFloat();
  FUnderlineDistance = Reader.NextTabFloat();
  MetaTextAlign = Reader.NextTabInt(-2147483647, 2147483647);
  // Every line is marked changed so the restored state is rewritten before the next drawing.
  // SetState itself sends no change notification.
  ChangeAll();
}

}  // namespace zenta
