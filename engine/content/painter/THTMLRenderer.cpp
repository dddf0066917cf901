/*
 * Lays out and draws HTML-like text through a TPDFPainter. Render decodes big-endian UTF-16 bytes
 * into markup, and Parse splits that into pieces: words, single spaces and line breaks, each with
 * its style, source offset and open-tag prefix. Render then measures the pieces, groups them into
 * lines no wider than the settings allow and sizes each line from its pieces' fonts. It draws, or
 * only counts, the lines within MaxHeight and gives the unlaid rest back in Extra. Apply is where
 * a style reaches the painter, and Render puts the painter's font, colours, underline and
 * alignment back afterwards.
 */
#include "engine/content/painter/THTMLRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/content/painter/PainterMath.h"

namespace zenta {

namespace {

// Markup beyond this many units is not laid out: the renderer's work stays bounded.
constexpr size_t kMaxMarkup = 1 << 20;
// A font tag opened at this depth is not pushed and changes neither size nor colour.
constexpr size_t kMaxFontNesting = 64;

// Only ASCII letters are lowered, one unit each, so the result has the same length and offsets
// found in it index the original text too.
std::u16string Lower(std::u16string_view Text) {
  std::u16string Result(Text);
  for (char16_t& Unit : Result) {
    if (Unit >= u'A' && Unit <= u'Z') Unit = static_cast<char16_t>(Unit + 32);
  }
  return Result;
}

bool IsBlank(char16_t Unit) { return Unit == u' ' || Unit == u'\t' || Unit == u'\r' || Unit == u'\n'; }

// The value of Name="..." (or '...', or bare) inside a tag's text; empty when absent.
std::u16string Attribute(std::u16string_view Tag, std::u16string_view Name) {
  // The search runs in the lowered copy, so Name must be lowercase; values are cut from the
  // original Tag, keeping their case.
  const std::u16string Lowered = Lower(Tag);
  size_t At = Lowered.find(Name);
  while (At != std::u16string::npos) {
    size_t Pos = At + Name.size();
    while (Pos < Tag.size() && IsBlank(Tag[Pos])) ++Pos;
    // A match counts only when it starts the tag or follows a blank and is followed by '='. In
    // "font xsize=3" the "size" is skipped and the search goes on.
    if (Pos < Tag.size() && Tag[Pos] == u'=' && (At == 0 || IsBlank(Tag[At - 1]))) {
      ++Pos;
      while (Pos < Tag.size() && IsBlank(Tag[Pos])) ++Pos;
      if (Pos < Tag.size() && (Tag[Pos] == u'"' || Tag[Pos] == u'\'')) {
        const char16_t Quote = Tag[Pos++];
        // An unclosed quote takes the rest of the tag as the value.
        const size_t End = Tag.find(Quote, Pos);
        return std::u16string(
            Tag.substr(Pos, End == std::u16string_view::npos ? Tag.size() - Pos : End - Pos));
      }
      size_t End = Pos;
      while (End < Tag.size() && !IsBlank(Tag[End])) ++End;
      return std::u16string(Tag.substr(Pos, End - Pos));
    }
    At = Lowered.find(Name, At + 1);
  }
  return {};
}

// Any non-ASCII unit gives 0. Fixed notation only: no exponent and no hex. Trailing text after a
// number is ignored, so "12pt" gives 12.
double ParseNumber(std::u16string_view Text) {
  std::string Ascii;
  for (char16_t Unit : Text) {
    if (Unit > 127) return 0;
    Ascii += static_cast<char>(Unit);
  }
  double Value = 0;
  const auto Result =
      std::from_chars(Ascii.data(), Ascii.data() + Ascii.size(), Value, std::chars_format::fixed);
  // 0 doubles as "no number": callers accept only sizes above 0 and codes from 1.
  return Result.ec == std::errc() && std::isfinite(Value) ? Value : 0;
}

// "#RRGGBB" as a non-stroking colour line; empty for anything else.
std::string ColorLine(const TPDFPainter& Painter, std::u16string_view Text) {
  // For example, "#FF8000" gives 255, 128 and 0, which are written as 1, 128/255 and 0, followed
  // by "rg".
  if (Text.size() != 7 || Text[0] != u'#') return {};
  double Parts[3];
  for (int i = 0; i < 3; ++i) {
    int Value = 0;
    for (int k = 1; k <= 2; ++k) {
      // This picks the two hex digits of component i, at offsets 1+2i and 2+2i: green is at 3 and
      // 4.
      const char16_t Unit = Text[static_cast<size_t>(1 + 2 * i + k - 1)];
      int Digit = -1;
      if (Unit >= u'0' && Unit <= u'9') Digit = Unit - u'0';
      if (Unit >= u'a' && Unit <= u'f') Digit = Unit - u'a' + 10;
      if (Unit >= u'A' && Unit <= u'F') Digit = Unit - u'A' + 10;
      if (Digit < 0) return {};
      Value = Value * 16 + Digit;
    }
    Parts[i] = Value / 255.0;
  }
  return Painter.NumberToText(Parts[0]) + Painter.NumberToText(Parts[1]) + Painter.NumberToText(Parts[2]) +
         "rg";
}

std::u16string Entity(std::u16string_view Name) {
  if (Name == u"amp") return u"&";
  if (Name == u"lt") return u"<";
  if (Name == u"gt") return u">";
  if (Name == u"quot") return u"\"";
  if (Name == u"nbsp") return u"\u00A0";
  if (Name.size() > 1 && Name[0] == u'#') {
    const double Code = ParseNumber(Name.substr(1));
    // Only decimal codes from 1 to 0xFFFF outside the surrogate range are taken: "&#65;" gives
    // "A". "&#x41;" fails to parse and stays literal.
    if (Code >= 1 && Code <= 0xFFFF && !(Code >= 0xD800 && Code <= 0xDFFF)) {
      return std::u16string(1, static_cast<char16_t>(Code));
    }
  }
  // An empty result means no known entity, and Parse then keeps the '&' as plain text.
  return {};
}

}  // namespace

std::vector<THTMLRenderer::TPiece> THTMLRenderer::Parse(std::u16string_view Markup,
                                                        const THTMLSettings& Settings,
                                                        double BaseSize) const {
  std::vector<TPiece> Pieces;
  TStyle Style;
  Style.Size = BaseSize;
  std::vector<TStyle> FontStack;
  std::u16string OpenTags;
  std::u16string Word;
  size_t WordStart = 0;
  // A word takes the style current when it is flushed, so every tag flushes the pending word
  // before it changes the style.
  auto FlushWord = [&] {
    if (!Word.empty()) Pieces.push_back({Word, Style, false, false, WordStart, OpenTags});
    Word.clear();
  };
  size_t Pos = 0;
  while (Pos < Markup.size()) {
    const char16_t Unit = Markup[Pos];
    if (Unit == u'<') {
      const size_t End = Markup.find(u'>', Pos);
      // Text from an unclosed '<' to the end is dropped.
      if (End == std::u16string_view::npos) break;  // an unfinished tag ends the text
      FlushWord();
      std::u16string_view Tag = Markup.substr(Pos + 1, End - Pos - 1);
      const size_t TagStart = Pos;
      Pos = End + 1;
      const bool Closing = !Tag.empty() && Tag[0] == u'/';
      if (Closing) Tag.remove_prefix(1);
      size_t NameEnd = 0;
      while (NameEnd < Tag.size() && !IsBlank(Tag[NameEnd]) && Tag[NameEnd] != u'/') ++NameEnd;
      std::u16string Name = Lower(Tag.substr(0, NameEnd));
      // Aliases compare without ASCII case, the first matching pair wins, and the name it maps to
      // is not mapped again.
      for (const TStringPair& Pair : Settings.EquivalentTags) {
        std::u16string Alias(Pair.S1.begin(), Pair.S1.end());
        if (Lower(Alias) == Name) {
          Name = Lower(std::u16string(Pair.S2.begin(), Pair.S2.end()));
          break;
        }
      }
      if (Name == u"br" || Name == u"p") {
        // A closing br adds nothing, but p adds a break both opening and closing. The break's
        // offset is the '<', so Extra restarts at this tag.
        if (!Closing || Name == u"p") Pieces.push_back({u"", Style, false, true, TagStart, OpenTags});
        continue;
      }
      // These flags do not count nesting: any closing b clears bold, even inside another b.
      if (Name == u"b") Style.Bold = !Closing;
      if (Name == u"i") Style.Italic = !Closing;
      if (Name == u"u") Style.Underline = !Closing;
      if (Name == u"font") {
        if (Closing) {
          // A closing font with nothing pushed is ignored.
          if (!FontStack.empty()) {
            Style.Size = FontStack.back().Size;
            Style.Color = FontStack.back().Color;
            FontStack.pop_back();
          }
        } else if (FontStack.size() < kMaxFontNesting) {
          // The whole style is pushed, but a closing font restores only its size and colour; bold,
          // italic and underline stay as their own tags left them.
          FontStack.push_back(Style);
          const double Size = ParseNumber(Attribute(Tag, u"size"));
          if (Size > 0 && Size < 10000) Style.Size = Size;
          const std::string Color = ColorLine(FPainter, Attribute(Tag, u"color"));
          if (!Color.empty()) Style.Color = Color;
        }
      }
      // OpenTags repeats only b, i and u. A font's size and colour are not carried into Extra.
      if (Name == u"b" || Name == u"i" || Name == u"u" || Name == u"font") {
        OpenTags.clear();
        if (Style.Bold) OpenTags += u"<b>";
        if (Style.Italic) OpenTags += u"<i>";
        if (Style.Underline) OpenTags += u"<u>";
      }
      continue;
    }
    if (IsBlank(Unit)) {
      FlushWord();
      // A run of blanks collapses into one space piece. A space that follows a break piece is
      // still added, and line building drops it at the line start.
      if (Pieces.empty() || !Pieces.back().Space) Pieces.push_back({u" ", Style, true, false, Pos, OpenTags});
      ++Pos;
      continue;
    }
    if (Word.empty()) WordStart = Pos;
    if (Unit == u'&') {
      const size_t End = Markup.find(u';', Pos);
      // The name between '&' and ';' may have at most 9 units, so a stray '&' does not swallow a
      // long stretch of text.
      if (End != std::u16string_view::npos && End - Pos <= 10) {
        const std::u16string Replacement = Entity(Markup.substr(Pos + 1, End - Pos - 1));
        if (!Replacement.empty()) {
          Word += Replacement;
          Pos = End + 1;
          continue;
        }
      }
    }
    Word += Unit;
    ++Pos;
  }
  FlushWord();
  return Pieces;
}

TPDFFont* THTMLRenderer::FontFor(const TStyle& Style, const THTMLSettings& Settings) const {
  TPDFFont* Font = Settings.NormalFont;
  if (Style.Bold && Style.Italic && Settings.BoldItalicFont != nullptr) {
    Font = Settings.BoldItalicFont;
  } else if (Style.Bold && Settings.BoldFont != nullptr) {
    Font = Settings.BoldFont;
  } else if (Style.Italic && Settings.ItalicFont != nullptr) {
    Font = Settings.ItalicFont;
  }
  return Font != nullptr ? Font : FPainter.SelFont();
}

void THTMLRenderer::Apply(const TStyle& Style, const THTMLSettings& Settings) {
  FPainter.SelectFont(FontFor(Style, Settings), Style.Size);
  if (!Style.Color.empty()) FPainter.SetTextColor(Style.Color);
  FPainter.TextUnderline = Style.Underline ? TPDFUnderlineStyle::usSingle : TPDFUnderlineStyle::usNone;
}

double THTMLRenderer::Render(std::string_view HTMLText, const THTMLSettings& Settings, bool Test,
                             double MaxHeight, std::string& Extra) {
  // These outputs are reset first, so they describe only this call, even when it returns early.
  FRenderedWidth = 0;
  FRenderedLineCount = 0;
  FLastMaxDescent = 0;
  Extra.clear();
  std::u16string Markup;
  // Each byte pair becomes one unit, high byte first: 0x00 0x41 gives 'A'. A trailing odd byte is
  // ignored, and decoding stops at kMaxMarkup units.
  for (size_t i = 0; i + 1 < HTMLText.size() && Markup.size() < kMaxMarkup; i += 2) {
    Markup += static_cast<char16_t>(static_cast<uint8_t>(HTMLText[i]) * 256 +
                                    static_cast<uint8_t>(HTMLText[i + 1]));
  }
  TPDFFont* const KeptFont = FPainter.SelFont();
  const double KeptSize = FPainter.TextSize();
  const std::string KeptColor = FPainter.TextColor();
  const std::string KeptUnderlineColor = FPainter.UnderlineColor();
  const TPDFUnderlineStyle KeptUnderline = FPainter.TextUnderline;
  const TPDFAlignment KeptAlign = FPainter.TextAlign;
  // With no font to measure with, nothing is laid out. The painter has not been touched yet, so it
  // needs no restoring.
  if (Settings.NormalFont == nullptr && KeptFont == nullptr) return 0;
  // A painter text size of 0 or less falls back to 12.
  const double BaseSize = KeptSize > 0 ? KeptSize : 12;
  const std::vector<TPiece> Pieces = Parse(Markup, Settings, BaseSize);

  // Lines: ranges of pieces, broken before a word that would pass the width.
  struct TLine {
    size_t Begin, End;
    double Width, Ascent, Descent, Height;
  };
  std::vector<TLine> Lines;
  auto Measure = [&](const TPiece& Piece) {
    Apply(Piece.Style, Settings);
    return FPainter.WideTextWidth(Piece.Text);
  };
  std::vector<double> Widths(Pieces.size());
  // Each piece is measured once, in its own style; break pieces are 0 wide.
  for (size_t i = 0; i < Pieces.size(); ++i) Widths[i] = Pieces[i].LineBreak ? 0 : Measure(Pieces[i]);
  size_t Begin = 0;
  double LineWidth = 0;
  // The loop runs one step past the last piece, so the last line is emitted.
  for (size_t i = 0; i <= Pieces.size(); ++i) {
    const bool End = i == Pieces.size();
    if (!End && !Pieces[i].LineBreak) {
      // A word and the pieces glued to it are measured together.
      double WordWidth = 0;
      size_t WordEnd = i;
      // Consecutive non-space pieces, such as a word split by a tag like "<b>bo</b>ld", are
      // measured and placed as one unit.
      while (WordEnd < Pieces.size() && !Pieces[WordEnd].Space && !Pieces[WordEnd].LineBreak) {
        WordWidth += Widths[WordEnd++];
      }
      if (Pieces[i].Space) {
        if (i == Begin) {
          Begin = i + 1;  // no space at the start of a line
        } else {
          LineWidth += Widths[i];
        }
        continue;
      }
      // With Width 100 and 70 already used, a 40-wide word starts a new line. A word on an empty
      // line is placed whatever its width.
      if (LineWidth + WordWidth <= Settings.Width || i == Begin) {
        LineWidth += WordWidth;
        i = WordEnd - 1;
        continue;
      }
    }
    size_t LineEnd = i;
    while (LineEnd > Begin && Pieces[LineEnd - 1].Space) --LineEnd;  // no trailing space
    Lines.push_back({Begin, LineEnd, 0, 0, 0, 0});
    if (End) break;
    if (Pieces[i].LineBreak) {
      Begin = i + 1;
      LineWidth = 0;
    } else {
      Begin = i;
      LineWidth = 0;
      // The loop's ++i brings i back to this word, and now i == Begin, so it is placed on the new
      // line.
      --i;  // lay the word out again on the new line
    }
  }
  // Without pieces the loop would still have emitted one empty line.
  if (Pieces.empty()) Lines.clear();
  for (TLine& Line : Lines) {
    // A line holding only a break keeps the metrics of the plain base style. A line with pieces
    // starts from zero and takes the largest values of its pieces.
    Apply({false, false, false, BaseSize, {}}, Settings);
    Line.Ascent = FPainter.TextBound(2);
    Line.Descent = -FPainter.TextDescent();
    Line.Height = FPainter.TextHeight();
    if (Line.Begin < Line.End) Line.Ascent = Line.Descent = Line.Height = 0;
    for (size_t i = Line.Begin; i < Line.End; ++i) {
      Line.Width += Widths[i];
      Apply(Pieces[i].Style, Settings);
      Line.Ascent = std::max(Line.Ascent, FPainter.TextBound(2));
      Line.Descent = std::max(Line.Descent, -FPainter.TextDescent());
      Line.Height = std::max(Line.Height, FPainter.TextHeight());
    }
  }

  double Height = 0;
  double Top = Settings.Top;
  FPainter.TextAlign = TPDFAlignment::paLeft;
  size_t Shown = 0;
  for (; Shown < Lines.size(); ++Shown) {
    const TLine& Line = Lines[Shown];
    // The spacing goes between lines, never before the first one.
    const double Next = Height + (Shown == 0 ? 0 : Settings.TextSpacing) + Line.Height;
    // A MaxHeight of 0 or less lays out every line.
    if (MaxHeight > 0 && Next > MaxHeight) break;
    if (!Test) {
      double X = Settings.Left;
      const double Baseline = Top - (Shown == 0 ? 0 : Settings.TextSpacing) - Line.Ascent;
      for (size_t i = Line.Begin; i < Line.End; ++i) {
        Apply(Pieces[i].Style, Settings);
        // Spaces are drawn only when underlined, so the underline runs on between words; other
        // spaces only advance X.
        if (!Pieces[i].Space || Pieces[i].Style.Underline) FPainter.DrawWideText(X, Baseline, Pieces[i].Text);
        X += Widths[i];
      }
    }
    Top -= (Shown == 0 ? 0 : Settings.TextSpacing) + Line.Height;
    Height = Next;
    FRenderedWidth = std::max(FRenderedWidth, Line.Width);
    // This is the descent of the last line laid out, not the largest one.
    FLastMaxDescent = Line.Descent;
    ++FRenderedLineCount;
  }
  if (Shown < Lines.size()) {
    // A last line after a final break starts at Pieces.size(), so the last piece is used instead.
    const size_t From = Lines[Shown].Begin < Pieces.size() ? Lines[Shown].Begin : Pieces.size() - 1;
    std::u16string Rest =
        Pieces.empty() ? u"" : Pieces[From].OpenTags + Markup.substr(Pieces[From].SourceOffset);
    for (char16_t Unit : Rest) {
      Extra += static_cast<char>(Unit >> 8);
      Extra += static_cast<char>(Unit & 0xFF);
    }
  }
  // The font is restored only when one was selected before. The colours, underline and alignment
  // are always restored.
  if (KeptFont != nullptr) FPainter.SelectFont(KeptFont, KeptSize);
  FPainter.SetTextColor(KeptColor);
  FPainter.SetUnderlineColor(KeptUnderlineColor);
  FPainter.TextUnderline = KeptUnderline;
  FPainter.TextAlign = KeptAlign;
  // The result counts only the lines laid out, with spacing between them.
  return Height;
}

}  // namespace zenta
