#pragma once
// A small renderer of HTML-like text for the painter: the tags b, i, u, br, p and font (with the
// attributes color="#RRGGBB" and size="points"), the entities &amp; &lt; &gt; &quot; &nbsp; and
// &#number;, and the painter's tag equivalents (a new tag name standing for one of these). Text
// flows in lines no wider than the settings' width, broken at spaces; a word wider than the width
// gets a line of its own. Runs are drawn through the painter's own text operations.
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/painter/TPDFPainter.h"

namespace zenta {

class THTMLRenderer {
 public:
  explicit THTMLRenderer(TPDFPainter& Painter) : FPainter(Painter) {}

  // HTMLText holds UTF-16 units as big-endian byte pairs. Test: measure only. MaxHeight > 0 lays
  // out only the lines that fit it and gives the rest of the markup back in Extra (big-endian
  // pairs, the open tags repeated in front). The result is the height laid out.
  double Render(std::string_view HTMLText, const THTMLSettings& Settings, bool Test, double MaxHeight,
                std::string& Extra);

  double FRenderedWidth = 0;
  int FRenderedLineCount = 0;
  double FLastMaxDescent = 0;

 private:
  struct TStyle {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    double Size = 0;
    std::string Color;  // a colour line for the painter; empty for the painter's own
  };
  struct TPiece {
    std::u16string Text;
    TStyle Style;
    bool Space = false;      // a space between words
    bool LineBreak = false;  // br, p
    size_t SourceOffset = 0;
    std::u16string OpenTags;  // the tags open at this piece, to repeat in Extra
  };

  std::vector<TPiece> Parse(std::u16string_view Markup, const THTMLSettings& Settings, double BaseSize) const;
  TPDFFont* FontFor(const TStyle& Style, const THTMLSettings& Settings) const;
  void Apply(const TStyle& Style, const THTMLSettings& Settings);

  TPDFPainter& FPainter;
};

}  // namespace zenta
