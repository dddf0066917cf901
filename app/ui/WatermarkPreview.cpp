/*
 * Paints the watermark preview. The image is filled white, and the page outline is drawn with a
 * 3-pixel shadow. The page size is written along the top and left edges. Then either a text layer
 * or a picture layer is painted inside the outline. Each layer is a white image of the page's
 * inner size, copied one pixel inside the outline, so nothing drawn on it spills past the page.
 * Offsets go through OffsetToPreviewPixels, and sizes through PreviewFontPixelSize or
 * PreviewScale.
 */
#include "app/ui/WatermarkPreview.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <algorithm>

#include "app/core/PreviewGeometry.h"
#include "app/core/SettingsValues.h"
#include "engine/base/NumberRounding.h"

namespace folivane {
namespace {

// The inside of the page, where the watermark layer goes.
constexpr int kInnerWidth = kSketchWidth - 2;
constexpr int kInnerHeight = kSketchHeight - 2;

// Maps percent 0..100 to alpha 0..255 with half-even rounding: 50 gives 127.5, which rounds to
// 128.
int OpacityAlpha(int Opacity) { return static_cast<int>(zenta::RoundHalfEven(Opacity / 100.0 * 255)); }

QString TwoDecimals(double Value) { return QString::number(Value, 'f', 2); }

void DrawPageLabels(QPainter& Painter, int R, int S) {
  const QFontMetrics metrics(Painter.font());
  // Width along the top edge.
  const QString width = TwoDecimals(kPageWidthInches);
  // Puts the top label's text box 5 pixels above the page's top edge S.
  const int y0 = S - metrics.height() - 5;
  const auto drawAt = [&](int X, int Top, const QString& Text) {
    // drawText takes a baseline; adding the ascent makes Top the top of the text box.
    Painter.drawText(X, Top + metrics.ascent(), Text);
  };
  drawAt(R + (kSketchWidth - metrics.horizontalAdvance(width)) / 2, y0, width);
  drawAt(R, y0, "|<");
  drawAt(R + kSketchWidth - metrics.horizontalAdvance(">|"), y0, ">|");
  // Height along the left edge, reading upwards.
  QImage strip(kSketchHeight, metrics.height(), QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::white);
  {
    QPainter stripPainter(&strip);
    stripPainter.setFont(Painter.font());
    const QString height = TwoDecimals(kPageHeightInches);
    const auto stripAt = [&](int X, const QString& Text) {
      stripPainter.drawText(X, metrics.ascent(), Text);
    };
    stripAt(0, "|<");
    stripAt(kSketchHeight - metrics.horizontalAdvance(">|"), ">|");
    stripAt((kSketchHeight - metrics.horizontalAdvance(height)) / 2, height);
  }
  const QImage turned = strip.transformed(QTransform().rotate(-90));
  Painter.drawImage(R - turned.width() - 8, S, turned);
}

void DrawTextLayer(QPainter& Painter, const PreviewInput& Input, int R, int S) {
  QImage layer(kInnerWidth, kInnerHeight, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::white);
  QFont font = Input.font;
  // A font with no point size (pointSizeF() <= 0, as when it was set in pixels) is shown at 8
  // points.
  font.setPixelSize(PreviewFontPixelSize(Input.font.pointSizeF() > 0 ? Input.font.pointSizeF() : 8));
  const QFontMetrics metrics(font, &layer);
  const PreviewPoint at =
      OffsetToPreviewPixels(Input.units, Input.left, Input.top, metrics.boundingRect('A').height());
  QColor color = Input.color;
  // Opacity replaces any alpha of Input.color and applies to the pen only. The text layer itself
  // is copied opaque, unlike the picture layer.
  color.setAlpha(OpacityAlpha(Input.opacity));
  {
    QPainter layerPainter(&layer);
    layerPainter.setRenderHint(QPainter::TextAntialiasing);
    layerPainter.setFont(font);
    layerPainter.setPen(color);
    // Translating before rotating turns the text about its own start point instead of the layer's
    // corner; (0, 0) is then the baseline start.
    layerPainter.translate(at.x, at.y);
    layerPainter.rotate(-Input.rotation);  // counter-clockwise, as on the page
    layerPainter.drawText(0, 0, Input.text);
  }
  Painter.drawImage(R + 1, S + 1, layer);
}

void DrawPictureLayer(QPainter& Painter, const PreviewInput& Input, int R, int S) {
  QImage layer(kInnerWidth, kInnerHeight, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::white);
  // An empty or undecodable picture leaves the layer plain white.
  if (!Input.picture.isEmpty()) {
    QByteArray bytes = Input.picture;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);  // Exif orientation, as the output applies it
    const QImage picture = reader.read();
    if (!picture.isNull()) {
      const PreviewPoint at = OffsetToPreviewPixels(Input.units, Input.left, Input.top, 0);
      const double scale = PreviewScale();
      QPainter layerPainter(&layer);
      layerPainter.setRenderHint(QPainter::SmoothPixmapTransform);
      // The picture's pixel size is scaled by PreviewScale, so its drawn size follows its pixel
      // dimensions.
      layerPainter.drawImage(QRectF(at.x, at.y, picture.width() * scale, picture.height() * scale), picture);
    }
  }
  // The opacity applies to the whole layer, white background included, and is set back to 1
  // afterwards.
  Painter.setOpacity(OpacityAlpha(Input.opacity) / 255.0);
  Painter.drawImage(R + 1, S + 1, layer);
  Painter.setOpacity(1);
}

}  // namespace

int PreviewFontPixelSize(double PointSize) {
  // A point is 1/72 inch. At, say, 100 sketch pixels per inch, 36 points give 36 / 72 * 100 = 50
  // pixels. The floor of 1 keeps a tiny font at a valid pixel size.
  const double pixelsPerInch = kSketchWidth / kPageWidthInches;
  return std::max(1, static_cast<int>(zenta::RoundHalfEven(PointSize / 72 * pixelsPerInch)));
}

QImage DrawWatermarkPreview(const PreviewInput& Input, QSize Size) {
  // expandedTo keeps the image at least 1x1, so a zero or negative Size still gives a valid image.
  QImage image(Size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  const int r = (image.width() - kSketchWidth) / 2;
  const int s = (image.height() - kSketchHeight) / 2;
  QPainter painter(&image);
  // The black rectangle offset by 3, then covered by the white page, leaves a shadow along the
  // right and bottom edges.
  painter.fillRect(QRect(r + 3, s + 3, kSketchWidth, kSketchHeight), Qt::black);
  painter.fillRect(QRect(r, s, kSketchWidth, kSketchHeight), Qt::white);
  painter.setPen(Qt::black);
  painter.drawLine(r, s, r + kSketchWidth, s);
  painter.drawLine(r, s, r, s + kSketchHeight);
  painter.drawLine(r, s + kSketchHeight, r + kSketchWidth, s + kSketchHeight);
  painter.drawLine(r + kSketchWidth, s, r + kSketchWidth, s + kSketchHeight);
  DrawPageLabels(painter, r, s);
  // Text wins when both modes are set. With text mode on but empty text, the picture branch is
  // still tried.
  if (Input.addWatermark) {
    if (Input.textMode && !Input.text.isEmpty())
      DrawTextLayer(painter, Input, r, s);
    else if (Input.imageMode && Input.imagePathExists)
      DrawPictureLayer(painter, Input, r, s);
  }
  return image;
}

}  // namespace folivane
