#pragma once
// The watermark preview: a sketch of an A4 page with its size written along two edges and the
// watermark placed on it as the settings say. Painted into a fresh image on every call.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

namespace folivane {

struct PreviewInput {
  bool addWatermark = false;
  bool textMode = false;
  bool imageMode = false;
  QString text;
  QFont font;  // point size as the output gets it
  QColor color = Qt::black;
  int opacity = 100;
  int rotation = 0;
  int units = -1;
  double left = 0;
  double top = 0;
  bool imagePathExists = false;
  QByteArray picture;  // JPEG data; empty for none
};

// The preview in an image of Size. The page's top-left corner is centred ((Size - sketch) / 2,
// which is negative for a control smaller than the sketch: the sketch is then cut at the edges).
QImage DrawWatermarkPreview(const PreviewInput& Input, QSize Size);

// The pixel size on the sketch of a font of PointSize points on the page.
int PreviewFontPixelSize(double PointSize);

}  // namespace folivane
