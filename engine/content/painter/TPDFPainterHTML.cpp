// HTML-like text: the painter keeps the fonts and tag equivalents and drives the renderer.
#include "engine/content/painter/THTMLRenderer.h"
#include "engine/content/painter/TPDFPainter.h"

namespace zenta {

namespace {

// Each UTF-16 code unit becomes two bytes, high byte first, so the result is exactly twice as long
// as the input; for example u'A' (0x0041) gives the bytes 0x00 and 0x41.
std::string BigEndianPairs(std::u16string_view Text) {
  std::string Bytes;
  Bytes.reserve(Text.size() * 2);
  for (char16_t Unit : Text) {
    Bytes += static_cast<char>(Unit >> 8);
    Bytes += static_cast<char>(Unit & 0xFF);
  }
  return Bytes;
}

// Reverses BigEndianPairs by combining each byte pair as high * 256 + low, so 0x01 0x02 gives
// 0x0102 (258). The loop needs two bytes per step, so an odd trailing byte is dropped.
WideString FromBigEndianPairs(std::string_view Bytes) {
  WideString Text;
  for (size_t i = 0; i + 1 < Bytes.size(); i += 2) {
    Text += static_cast<char16_t>(static_cast<uint8_t>(Bytes[i]) * 256 + static_cast<uint8_t>(Bytes[i + 1]));
  }
  return Text;
}

}  // namespace

void TPDFPainter::SetHTMLTagEquivalent(std::string_view NewTag, std::string_view ExistingTag) {
  // Pairs are only appended, never replaced, so registering the same tag twice keeps both entries.
  FHTMLSettings.EquivalentTags.push_back({std::string(NewTag), std::string(ExistingTag)});
}

double TPDFPainter::RunHTML(bool Test, double MaxHeight, std::u16string_view HTMLText, double Left,
                            double Top, double Width, WideString* Extra, double* RenderedWidth,
                            int* LineCount, double* LastDescent) {
  // FHTMLSettings is member state shared by every HTML call: these four fields are overwritten on
  // each run, and the tag equivalents added earlier stay in place.
  FHTMLSettings.Width = Width;
  FHTMLSettings.TextSpacing = FTextSpacing;
  FHTMLSettings.Left = Left;
  FHTMLSettings.Top = Top;
  THTMLRenderer Renderer(*this);
  std::string Rest;
  // The renderer takes the text as big-endian byte pairs and returns the height. Rest receives, in
  // the same byte form, the text it did not place. The measuring methods below pass Test as true
  // and the drawing methods pass false.
  const double Height = Renderer.Render(BigEndianPairs(HTMLText), FHTMLSettings, Test, MaxHeight, Rest);
  if (Extra != nullptr) *Extra = FromBigEndianPairs(Rest);
  if (RenderedWidth != nullptr) *RenderedWidth = Renderer.FRenderedWidth;
  if (LineCount != nullptr) *LineCount = Renderer.FRenderedLineCount;
  if (LastDescent != nullptr) *LastDescent = Renderer.FLastMaxDescent;
  return Height;
}

void TPDFPainter::DrawHTMLText(double Left, double Top, double Width, std::u16string_view HTMLText) {
  // A limit of 0 is passed, the same as in the unlimited measuring calls, and any leftover text is
  // discarded.
  RunHTML(false, 0, HTMLText, Left, Top, Width, nullptr, nullptr, nullptr, nullptr);
  DoChange();
}

WideString TPDFPainter::DrawHTMLTextBox(double Left, double Top, double Width, double Height,
                                        std::u16string_view HTMLText) {
  WideString Extra;
  // Extra receives the part of the text the renderer left over within Height.
  RunHTML(false, Height, HTMLText, Left, Top, Width, &Extra, nullptr, nullptr, nullptr);
  DoChange();
  return Extra;
}

double TPDFPainter::GetHTMLTextHeight(double Width, std::u16string_view HTMLText) {
  return RunHTML(true, 0, HTMLText, 0, 0, Width, nullptr, nullptr, nullptr, nullptr);
}

double TPDFPainter::GetHTMLTextHeightWithDescent(double Width, std::u16string_view HTMLText) {
  double Descent = 0;
  const double Height = RunHTML(true, 0, HTMLText, 0, 0, Width, nullptr, nullptr, nullptr, &Descent);
  // The last line's maximum descent is added to the plain height.
  return Height + Descent;
}

double TPDFPainter::GetHTMLLimitedTextHeight(double Width, double Height, std::u16string_view HTMLText) {
  // This is the same as GetHTMLTextHeight, except that Height is passed to the renderer as its
  // limit.
  return RunHTML(true, Height, HTMLText, 0, 0, Width, nullptr, nullptr, nullptr, nullptr);
}

double TPDFPainter::GetHTMLTextWidth(double MaxWidth, std::u16string_view HTMLText) {
  double Width = 0;
  // Only the renderer's width output is kept; the returned height is ignored.
  RunHTML(true, 0, HTMLText, 0, 0, MaxWidth, nullptr, &Width, nullptr, nullptr);
  return Width;
}

int TPDFPainter::GetHTMLTextLineCount(double Width, std::u16string_view HTMLText) {
  int Lines = 0;
  RunHTML(true, 0, HTMLText, 0, 0, Width, nullptr, nullptr, &Lines, nullptr);
  return Lines;
}

}  // namespace zenta
