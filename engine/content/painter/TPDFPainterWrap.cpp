// The wrap engine and text blocks: text broken into lines no wider than a width, text split at a
// delimiter and drawn line by line, justified by word or character spacing.
#include <algorithm>
#include <cmath>

#include "engine/base/IntegerText.h"
#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/painter/PainterMath.h"
#include "engine/content/painter/TPDFPainter.h"

namespace zenta {

using painter::AllFinite;

namespace {

// Breaks text into lines that fit a width and draws blocks of lines. WrapUnits walks the text
// once, word by word, measuring trial lines through prefix sums of the advances from Advances. It
// ends lines at a break string as hard breaks and cuts words that are wider than the width. Each
// line gets flags with its word count, hard break and broken word. Wrappers convert between bytes
// and units and return the lines joined, counted or measured as a height. DrawBlock draws lines
// with alignment, justification by Tw or Tc, highlight and underline; split blocks take lines
// divided at a delimiter without wrapping.
constexpr char16_t kSpace = 0x0020;
constexpr char16_t kNoBreakSpace = 0x00A0;

// Surrogate checks keep wide-form wrapping from counting or cutting inside a pair.
bool IsLowSurrogate(char16_t Unit) { return Unit >= 0xDC00 && Unit <= 0xDFFF; }
bool IsHighSurrogate(char16_t Unit) { return Unit >= 0xD800 && Unit <= 0xDBFF; }

// Widths of ranges of one text in constant time: prefix sums of the advances, with the kerning to
// the unit before a range's start given back.
class TRangeWidths {
 public:
  TRangeWidths(const std::vector<double>& Advances, std::vector<double> Kerns, double TrailingSpacing)
      : FKerns(std::move(Kerns)), FTrailing(TrailingSpacing) {
    // FPrefix[i] holds the sum of the advances before unit i; the extra entry lets End equal the
    // text size.
    FPrefix.resize(Advances.size() + 1, 0.0);
    for (size_t i = 0; i < Advances.size(); ++i) FPrefix[i + 1] = FPrefix[i] + Advances[i];
  }
  // The width of [Begin, End) without the character spacing after its last character.
  double Trimmed(size_t Begin, size_t End) const {
    if (End <= Begin) return 0;
    // A range's first unit has no unit before it, so its kern is added back. Advances 5 and 5.8
    // with kern 0.2 on the second and trailing 1 give Trimmed(1,2) = 5.8 + 0.2 - 1 = 5.
    return FPrefix[End] - FPrefix[Begin] + FKerns[Begin] - FTrailing;
  }

 private:
  std::vector<double> FPrefix;
  std::vector<double> FKerns;
  double FTrailing;
};

}  // namespace

std::u16string TPDFPainter::UnitsOfBytes(std::string_view Bytes) {
  std::u16string Units;
  Units.reserve(Bytes.size());
  // Each byte becomes one unit, with no two-byte pairing.
  for (char Byte : Bytes) Units += static_cast<char16_t>(static_cast<uint8_t>(Byte));
  return Units;
}

// The 8-bit text of units made by UnitsOfCodes: one byte each, or two in a font with two-byte codes.
std::string TPDFPainter::BytesOfUnits(std::u16string_view Units) const {
  // Reverses UnitsOfCodes: a font with two-byte codes gets the high byte and then the low byte of
  // each unit.
  const bool TwoBytes = FSelFont != nullptr && FSelFont->WritesTwoByteCodes();
  std::string Bytes;
  for (char16_t Unit : Units) {
    if (TwoBytes) Bytes += static_cast<char>(Unit >> 8);
    Bytes += static_cast<char>(Unit & 0xFF);
  }
  return Bytes;
}

int TPDFPainter::WordCount(std::u16string_view Line, TTextForm Form) const {
  // Words are counted as spaces plus one, no-break spaces included. An empty line gives 0 in wide
  // form but 1 in code form.
  if (Form == TTextForm::tfWide && Line.empty()) return 0;
  return 1 + static_cast<int>(std::count_if(Line.begin(), Line.end(), [](char16_t Unit) {
           return Unit == kSpace || Unit == kNoBreakSpace;
         }));
}

double TPDFPainter::LineHeight() const { return TextHeight(); }

double TPDFPainter::BlockHeight(size_t LineCount) const {
  if (LineCount == 0) return 0;
  const double Count = static_cast<double>(LineCount);
  // Example: 3 lines of height 10 with spacing 2 give 30 + 4 = 34.
  return Count * LineHeight() + (Count - 1) * FTextSpacing;
}

// The engine works on indices into Text: a line is always one stretch of it, measured from the
// prefix sums, so wrapping takes time in proportion to the text.
void TPDFPainter::WrapUnits(std::u16string_view Text, std::vector<std::u16string>& Lines,
                            TPDFTextBlockFlags& Flags, std::u16string_view BreakString, double Width,
                            TTextForm Form) const {
  Lines.clear();
  Flags.clear();
  std::vector<double> Kerns;
  const std::vector<double> Widths = Advances(Text, Form, &Kerns);
  // The trailing spacing is scaled the same way Advances scales the spacing.
  const TRangeWidths Measure(Widths, std::move(Kerns), FTextScaling / 100 * FTextCharSpacing);
  // The last space in the text limits where a ';' may end a word; see the scan below.
  const size_t LastSpace = Text.rfind(kSpace);
  const bool Wide = Form == TTextForm::tfWide;
  auto Characters = [&](size_t Begin, size_t End) {
    // Counts units, but treats a surrogate pair as one character in wide form.
    size_t Count = End - Begin;
    if (Wide) {
      for (size_t i = Begin + 1; i < End; ++i)
        Count -= IsLowSurrogate(Text[i]) && IsHighSurrogate(Text[i - 1]) ? 1u : 0u;
    }
    return Count;
  };
  auto AddLine = [&](size_t Begin, size_t End, bool HardBreak, bool BrokenWord) {
    Lines.emplace_back(Text.substr(Begin, End - Begin));
    Flags.push_back({WordCount(Lines.back(), Form), HardBreak, BrokenWord});
  };
  size_t LineBegin = 0, LineEnd = 0;  // the pending line; empty when LineEnd == LineBegin
  size_t Pos = 0;
  while (Pos < Text.size()) {
    // A break string ends the pending line with a hard break, even when that line is empty, so
    // consecutive breaks give empty lines.
    if (!BreakString.empty() && Text.substr(Pos).starts_with(BreakString)) {
      AddLine(LineBegin, LineEnd, true, false);
      Pos += BreakString.size();
      LineBegin = LineEnd = Pos;
      continue;
    }
    while (Pos < Text.size() && Text[Pos] == kSpace) ++Pos;
    const size_t WordBegin = Pos;
    while (Pos < Text.size() && Text[Pos] != kSpace &&
           !(!BreakString.empty() && Text.substr(Pos).starts_with(BreakString))) {
      ++Pos;
      // In wide form a ';' that is not the word's first unit ends the word after itself, but only
      // if a space follows somewhere later in the text.
      if (Wide && Text[Pos - 1] == u';' && Pos - 1 > WordBegin && LastSpace != std::u16string_view::npos &&
          LastSpace >= Pos) {
        break;
      }
    }
    const size_t WordEnd = Pos;
    const bool LineEmpty = LineEnd == LineBegin;
    // The trial line is the pending line extended by this word, or the word alone.
    const size_t TrialBegin = LineEmpty ? WordBegin : LineBegin;
    // A trial of one character never counts as too wide, so a single glyph wider than the width
    // still gets a line of its own.
    if (Characters(TrialBegin, WordEnd) >= 2 && Measure.Trimmed(TrialBegin, WordEnd) > Width) {
      if (!LineEmpty) {
        // The pending line is written and the word is scanned again as the start of a new line.
        AddLine(LineBegin, LineEnd, false, false);
        Pos = WordBegin;
      } else {
        // A word too wide on its own is cut back by one unit, or one pair, until it fits or one
        // character is left. With six glyphs of width 6 and width 20, it is cut to 3, a
        // broken-word line, and wrapping resumes at the fourth.
        size_t Cut = WordEnd;
        while (Characters(WordBegin, Cut) > 1 && Measure.Trimmed(WordBegin, Cut) > Width) {
          Cut -=
              Wide && IsLowSurrogate(Text[Cut - 1]) && Cut - 1 > WordBegin && IsHighSurrogate(Text[Cut - 2])
                  ? 2u
                  : 1u;
        }
        AddLine(WordBegin, Cut, false, true);
        Pos = Cut;
      }
      LineBegin = LineEnd = Pos;
    } else {
      LineBegin = TrialBegin;
      LineEnd = WordEnd;
    }
  }
  // The last pending line is added. Empty text, or text ending in a break string, adds no further
  // line.
  if (LineEnd > LineBegin) AddLine(LineBegin, LineEnd, false, false);
}

void TPDFPainter::WrapWideTextLines(std::u16string_view Text, std::vector<WideString>& Lines,
                                    TPDFTextBlockFlags& Flags, std::u16string_view BreakString,
                                    double Width) const {
  WrapUnits(Text, Lines, Flags, BreakString, Width, TTextForm::tfWide);
}

void TPDFPainter::WrapTextLines(std::string_view Text, std::vector<std::string>& Lines,
                                TPDFTextBlockFlags& Flags, std::string_view BreakString, double Width) const {
  std::vector<std::u16string> UnitLines;
  WrapUnits(UnitsOfCodes(Text), UnitLines, Flags, UnitsOfBytes(BreakString), Width, TTextForm::tfCodes);
  Lines.clear();
  // Each unit line goes back to bytes with the font's code width.
  for (const std::u16string& Line : UnitLines) Lines.push_back(BytesOfUnits(Line));
}

int TPDFPainter::GetWrappedTextLineCount(double Width, std::string_view Text,
                                         std::string_view BreakString) const {
  std::vector<std::string> Lines;
  TPDFTextBlockFlags Flags;
  WrapTextLines(Text, Lines, Flags, BreakString, Width);
  return static_cast<int>(Lines.size());
}

int TPDFPainter::GetWrappedWideTextLineCount(double Width, std::u16string_view Text,
                                             std::u16string_view BreakString) const {
  std::vector<WideString> Lines;
  TPDFTextBlockFlags Flags;
  WrapWideTextLines(Text, Lines, Flags, BreakString, Width);
  return static_cast<int>(Lines.size());
}

double TPDFPainter::GetWrappedTextHeight(double Width, std::string_view Text,
                                         std::string_view BreakString) const {
  return BlockHeight(static_cast<size_t>(GetWrappedTextLineCount(Width, Text, BreakString)));
}

double TPDFPainter::GetWrappedWideTextHeight(double Width, std::u16string_view Text,
                                             std::u16string_view BreakString,
                                             TPDFTextBlockFlags* Flags) const {
  std::vector<WideString> Lines;
  TPDFTextBlockFlags Own;
  // The caller's flags are filled if given, otherwise a local set is used.
  WrapWideTextLines(Text, Lines, Flags != nullptr ? *Flags : Own, BreakString, Width);
  return BlockHeight(Lines.size());
}

std::string TPDFPainter::GetWrappedText(double Width, std::string_view Text, std::string_view Delimiter,
                                        std::string_view BreakString) const {
  std::vector<std::string> Lines;
  TPDFTextBlockFlags Flags;
  WrapTextLines(Text, Lines, Flags, BreakString, Width);
  const std::string Separator = BytesOfUnits(UnitsOfBytes(Delimiter));
  std::string Result;
  // Each line, the last one included, is followed by the separator.
  for (const std::string& Line : Lines) Result += Line + Separator;
  return Result;
}

std::string TPDFPainter::GetWrappedTextBreakString(double Width, std::string_view Text,
                                                   std::string_view Delimiter,
                                                   std::string_view BreakString) const {
  std::vector<std::string> Lines;
  TPDFTextBlockFlags Flags;
  WrapTextLines(Text, Lines, Flags, BreakString, Width);
  const std::string Separator = BytesOfUnits(UnitsOfBytes(Delimiter));
  const std::string Marker = BytesOfUnits(UnitsOfBytes(BreakString));
  std::string Result;
  for (size_t i = 0; i < Lines.size(); ++i) {
    Result += Lines[i];
    // Hard-broken lines get the break string back in front of the separator.
    if (Flags[i].HardBreak) Result += Marker;
    Result += Separator;
  }
  return Result;
}

WideString TPDFPainter::GetWrappedWideText(double Width, std::u16string_view Text,
                                           std::u16string_view Delimiter, std::u16string_view BreakString,
                                           TPDFTextBlockFlags* Flags) const {
  std::vector<WideString> Lines;
  TPDFTextBlockFlags Own;
  WrapWideTextLines(Text, Lines, Flags != nullptr ? *Flags : Own, BreakString, Width);
  WideString Result;
  for (const WideString& Line : Lines) Result += Line + WideString(Delimiter);
  return Result;
}

WideString TPDFPainter::GetWrappedWideTextBreakString(double Width, std::u16string_view Text,
                                                      std::u16string_view Delimiter,
                                                      std::u16string_view BreakString) const {
  std::vector<WideString> Lines;
  TPDFTextBlockFlags Flags;
  WrapWideTextLines(Text, Lines, Flags, BreakString, Width);
  WideString Result;
  for (size_t i = 0; i < Lines.size(); ++i) {
    Result += Lines[i];
    // Same as the byte version, with the wide break string and delimiter used directly.
    if (Flags[i].HardBreak) Result += BreakString;
    Result += Delimiter;
  }
  return Result;
}

// ---- Drawing blocks ------------------------------------------------------------------------------

void TPDFPainter::DrawBlock(double XPos, double YPos, const std::vector<std::u16string>& Lines,
                            TPDFTextBlockFlags Flags, double Width, TTextForm Form, bool Wrapped) {
  if (FSelFont == nullptr || !AllFinite({XPos, YPos})) return;
  if (!std::isfinite(Width)) Width = 0;
  // Lines beyond the given flags get default flags.
  if (Flags.size() < Lines.size()) Flags.resize(Lines.size());
  // The step is the distance from one baseline to the next.
  const double Step = LineHeight() + FTextSpacing;
  const double Scale = FTextScaling / 100;
  const TPDFAlignment Align = TextAlign;
  const bool LeftOrJustified = Align != TPDFAlignment::paCenter && Align != TPDFAlignment::paRight;

  // Whether line i is stretched to the width, and its drawn width and start.
  auto Stretched = [&](size_t i) {
    const bool Last = i + 1 == Lines.size();
    switch (Align) {
      case TPDFAlignment::paJustified:
        return !Last && !Flags[i].HardBreak;
      case TPDFAlignment::paForceJustified:
        return true;
      case TPDFAlignment::paLastJustified:
        return !Flags[i].HardBreak;
      default:
        return false;
    }
  };
  std::vector<double> Drawn(Lines.size()), Start(Lines.size());
  for (size_t i = 0; i < Lines.size(); ++i) {
    // Wrapped blocks align inside XPos..XPos+Width; split blocks align around XPos. A 60-wide line
    // in width 100, centred, starts at XPos+20 when wrapped and at XPos-30 when split.
    Drawn[i] = Stretched(i) ? Width : TrimmedWidth(Lines[i], Form);
    if (Wrapped) {
      Start[i] = Align == TPDFAlignment::paRight    ? XPos + Width - Drawn[i]
                 : Align == TPDFAlignment::paCenter ? XPos + (Width - Drawn[i]) / 2
                                                    : XPos;
    } else {
      Start[i] = Align == TPDFAlignment::paRight    ? XPos - Drawn[i]
                 : Align == TPDFAlignment::paCenter ? XPos - Drawn[i] / 2
                                                    : XPos;
    }
  }
  if (TextHighlight != TPDFHighlightStyle::hsNone) {
    std::vector<THighlightBox> Boxes;
    for (size_t i = 0; i < Lines.size(); ++i) {
      // Empty lines get no box, and each box sits one step below the previous one.
      if (!Lines[i].empty()) Boxes.push_back({Start[i], YPos - Step * static_cast<double>(i), Drawn[i]});
    }
    DrawHighlightBoxes(Boxes);
  }
  WriteTextModeAndStroke();
  // Wrapped blocks write the rise before the spacing, while split blocks write the spacing first.
  WriteFontLines(!Wrapped);
  BeginText();
  if (LeftOrJustified) {
    // The matrix starts one step above YPos because each ' moves to the next line first, which
    // puts the first baseline at YPos.
    WriteLine("1 0 0 1 " + NumberToText(XPos) + NumberToText(YPos + Step) + "Tm", '\n');
    // TL sets the leading that ' moves by.
    WriteLine(NumberToText(Step) + "TL", '\n');
    double WrittenWordSpacing = FTextWordSpacing, WrittenCharSpacing = FTextCharSpacing;
    for (size_t i = 0; i < Lines.size(); ++i) {
      double WordSpacing = FTextWordSpacing, CharSpacing = FTextCharSpacing;
      // Justifying needs a positive width or a wrapped block, and a nonzero scale because the
      // extra spacing is divided by it.
      const bool Justify =
          Stretched(i) && Align != TPDFAlignment::paLeft && (Width > 0 || Wrapped) && Scale != 0;
      if (Justify) {
        // Example: width 100, trimmed 90, 4 space codes and 100% scaling add 2.5 to Tw. The
        // division by the scale undoes the Tz scaling of spacing.
        const double Free = Width - TrimmedWidth(Lines[i], Form);
        const int Gaps = SpaceCodeCount(Lines[i], Form);
        const int Codes = CodeCount(Lines[i], Form);
        // Word spacing reaches only the one-byte space; other text is stretched by character spacing.
        if (Gaps > 0) {
          WordSpacing += Free / Gaps / Scale;
        } else if (Codes > 1) {
          CharSpacing += Free / (Codes - 1) / Scale;
        }
      }
      // Each line starts from the base spacing, so a line after a stretched one writes the base
      // values back; Tw and Tc are written only when they differ from the values last written.
      if (WordSpacing != WrittenWordSpacing) {
        WriteLine(NumberToText(WordSpacing) + "Tw", '\n');
        WrittenWordSpacing = WordSpacing;
        FontSpacingChanged = true;
      }
      if (CharSpacing != WrittenCharSpacing) {
        WriteLine(NumberToText(CharSpacing) + "Tc", '\n');
        WrittenCharSpacing = CharSpacing;
        FontSpacingChanged = true;
      }
      // The ' operator moves to the next line and then shows the codes.
      WriteLiteralString(CodesOf(Lines[i], Form), "'");
    }
  } else {
    for (size_t i = 0; i < Lines.size(); ++i) {
      // Centred and right-aligned lines are each placed absolutely.
      WriteLine(
          "1 0 0 1 " + NumberToText(Start[i]) + NumberToText(YPos - Step * static_cast<double>(i)) + "Tm",
          '\n');
      WriteLiteralString(CodesOf(Lines[i], Form), "Tj");
    }
  }
  EndText();
  FontChanged = FontColorChanged = FontScalingChanged = FontRiseChanged = false;
  // Justified blocks always end on an unstretched last line. Only force-justified and
  // last-justified blocks can leave stretched Tw/Tc in the stream and need the spacing line
  // written again.
  FontSpacingChanged = Align == TPDFAlignment::paForceJustified || Align == TPDFAlignment::paLastJustified;
  if (!Lines.empty()) {
    // The end point is after the last line's drawn width, which is the full width when that line
    // was stretched.
    FLastX = Start.back() + Drawn.back();
    FLastY = YPos - Step * static_cast<double>(Lines.size() - 1);
  }
  if (TextUnderline != TPDFUnderlineStyle::usNone) {
    for (size_t i = 0; i < Lines.size(); ++i) {
      if (!Lines[i].empty()) {
        // Each non-empty line gets its own underline, with its drawn width.
        DrawUnderlines(Start[i], YPos - Step * static_cast<double>(i), Drawn[i], FUnderlineWidth, -1);
      }
    }
  }
  DoChange();
}

void TPDFPainter::DrawSplitBlock(double XPos, double YPos, std::u16string_view Delimiter,
                                 std::u16string_view Text, double Width, TPDFTextBlockFlags* Flags,
                                 TTextForm Form) {
  std::vector<std::u16string> Lines;
  // An empty delimiter leaves the whole text as one line.
  if (Delimiter.empty()) {
    Lines.emplace_back(Text);
  } else {
    size_t Begin = 0;
    // n delimiters give n+1 lines; a trailing delimiter gives a last empty line.
    for (size_t At = Text.find(Delimiter); At != std::u16string_view::npos;
         At = Text.find(Delimiter, Begin)) {
      Lines.emplace_back(Text.substr(Begin, At - Begin));
      Begin = At + Delimiter.size();
    }
    Lines.emplace_back(Text.substr(Begin));
  }
  TPDFTextBlockFlags Own;
  TPDFTextBlockFlags& Used = Flags != nullptr ? *Flags : Own;
  // The caller's flags are grown to the line count, so the caller sees an entry for every line.
  if (Used.size() < Lines.size()) Used.resize(Lines.size());
  DrawBlock(XPos, YPos, Lines, Used, Width, Form, false);
}

void TPDFPainter::DrawMultiLineText(double XPos, double YPos, std::string_view Delimiter,
                                    std::string_view Text, double Width) {
  DrawSplitBlock(XPos, YPos, UnitsOfBytes(Delimiter), UnitsOfCodes(Text), Width, nullptr, TTextForm::tfCodes);
}

void TPDFPainter::DrawMultiLineWideText(double XPos, double YPos, std::u16string_view Delimiter,
                                        std::u16string_view Text, double Width, TPDFTextBlockFlags* Flags) {
  DrawSplitBlock(XPos, YPos, Delimiter, Text, Width, Flags, TTextForm::tfWide);
}

void TPDFPainter::DrawWrappedText(double XPos, double YPos, double Width, std::string_view Text,
                                  std::string_view BreakString) {
  std::vector<std::u16string> Lines;
  TPDFTextBlockFlags Flags;
  WrapUnits(UnitsOfCodes(Text), Lines, Flags, UnitsOfBytes(BreakString), Width, TTextForm::tfCodes);
  DrawBlock(XPos, YPos, Lines, Flags, Width, TTextForm::tfCodes, true);
}

void TPDFPainter::DrawWrappedWideText(double XPos, double YPos, double Width, std::u16string_view Text,
                                      std::u16string_view BreakString) {
  std::vector<std::u16string> Lines;
  TPDFTextBlockFlags Flags;
  WrapUnits(Text, Lines, Flags, BreakString, Width, TTextForm::tfWide);
  DrawBlock(XPos, YPos, Lines, Flags, Width, TTextForm::tfWide, true);
}

void TPDFPainter::DrawRotatedMultiLineWideText(double XPos, double YPos, double Angle,
                                               std::u16string_view Delimiter, std::u16string_view Text) {
  if (FSelFont == nullptr || !AllFinite({XPos, YPos, Angle})) return;
  // Drawn at the rotated origin with width 0 and not wrapped, so no line is justified.
  Turned(Angle, XPos, YPos, [&] { DrawSplitBlock(0, 0, Delimiter, Text, 0, nullptr, TTextForm::tfWide); });
}

}  // namespace zenta
