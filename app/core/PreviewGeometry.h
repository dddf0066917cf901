#pragma once
// The measures of the watermark preview: a sketch of an A4 page, 199 x 268 pixels.
namespace folivane {

inline constexpr int kSketchWidth = 199;
inline constexpr int kSketchHeight = 268;

struct PreviewPoint {
  int x = 0;
  int y = 0;
};

// The offsets Left and Top (in Unit; no unit counts as inches) in sketch pixels. A top offset of
// 0 pixels becomes DefaultY, so that text at the top edge stays inside the page.
PreviewPoint OffsetToPreviewPixels(int Unit, double Left, double Top, int DefaultY);

// The scale of a picture on the sketch: the sketch's pixels per picture pixel at 96 per inch.
double PreviewScale();

}  // namespace folivane
