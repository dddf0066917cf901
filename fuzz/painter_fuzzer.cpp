// What the content painter reads from its callers as text: dash lists, state texts, any UTF-16
// text through the wrap engine, the text blocks and boxes, and HTML-like markup. The first byte
// picks the entry, the next two the width and the height; the rest is the text. Nothing may crash
// or hang, and dash lists that were accepted must be plain numbers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/fonts/TPDFFont.h"
#include "engine/content/painter/TPDFPainter.h"
#include "engine/syntax/TPDFStructure.h"

namespace {

zenta::TPDFFont& Font() {
  static zenta::TPDFStructure* arena = new zenta::TPDFStructure;
  static zenta::TPDFFont* font = [] {
    auto* made = new zenta::TPDFFont(*arena, "F1");
    made->NewStandardFont("Helvetica", 5);
    made->SetKernAmount(u'A', u'V', 80);
    return made;
  }();
  return *font;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 4096) return 0;
  const uint8_t entry = data[0];
  const double width = data[1] == 0xFF ? -1 : data[1] / 2.0;
  const double height = data[2] / 2.0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
  std::u16string wide;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    wide += static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) * 256 + static_cast<uint8_t>(bytes[i + 1]));
  }
  zenta::TPDFPainter painter;
  painter.PDFPrecNum = 4;
  painter.SelectFont(&Font(), 10);
  painter.UseKerning = (entry & 0x10) != 0;
  painter.TextAlign = static_cast<zenta::TPDFAlignment>((entry >> 5) % 6);
  if (entry & 0x08) painter.SetTextCharSpacing(5);
  switch (entry % 8) {
    case 0:
      if (painter.SetLineDashEx(bytes)) {
        for (char c : painter.LineDash()) {
          if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == ' ' || c == '[' ||
                c == ']' || c == 'd')) {
            std::abort();
          }
        }
      }
      break;
    case 1:
      painter.SetState(bytes);
      painter.GetState();
      break;
    case 2: {
      std::vector<std::u16string> lines;
      zenta::TPDFTextBlockFlags flags;
      painter.WrapWideTextLines(wide, lines, flags, u"|", width);
      if (lines.size() != flags.size()) std::abort();
      size_t units = 0;
      for (const auto& line : lines) units += line.size();
      if (units > wide.size()) std::abort();
      break;
    }
    case 3:
      painter.DrawWrappedWideText(0, 100, width, wide, u"\r\n");
      painter.DrawMultiLineText(0, 100, "|", bytes, width);
      break;
    case 4:
      painter.DrawWideTextBox(0, 100, width, height, wide, entry % 6, u"|");
      break;
    case 5:
      painter.FitWideTextBox(0, 100, width, height, wide,
                             (entry & 1) * 1000 + (entry & 2) * 50 + (entry >> 6), u"|");
      painter.FitTextBox(0, 100, width, height, bytes, (entry & 2) * 50 + (entry >> 6), "|");
      break;
    case 6:
      painter.SetHTMLNormalFont(&Font());
      painter.DrawHTMLText(0, 100, width, wide);
      painter.DrawHTMLTextBox(0, 100, width, height, wide);
      break;
    case 7:
      painter.DrawWideTextArc(50, 50, height, width, wide, entry & 1);
      painter.DrawSpacedText(0, 0, data[1], bytes, {1.5, 2.5});
      break;
  }
  const std::string source = painter.GetSource();
  if (entry % 8 != 1 &&
      (source.find("nan") != std::string::npos || source.find("inf") != std::string::npos)) {
    // Only the text drawn (in parentheses) may hold these letters.
    size_t depth = 0;
    for (size_t i = 0; i < source.size(); ++i) {
      if (source[i] == '\\') {
        ++i;
      } else if (source[i] == '(') {
        ++depth;
      } else if (source[i] == ')' && depth > 0) {
        --depth;
      } else if (depth == 0 && (source.compare(i, 3, "nan") == 0 || source.compare(i, 3, "inf") == 0)) {
        std::abort();
      }
    }
  }
  return 0;
}
