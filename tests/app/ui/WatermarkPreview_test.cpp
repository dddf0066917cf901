// The preview's pixels: page, border and shadow, the text and picture layers with their opacity
// and offsets, and a control smaller than the sketch.
#include "app/ui/WatermarkPreview.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontDatabase>

#include "app/core/PreviewGeometry.h"

namespace folivane {
namespace {

// R and S centre a 199 by 268 page sketch in the 250 by 300 control: (250 - 199) / 2 = 25 and (300
// - 268) / 2 = 16.
constexpr QSize kControl(250, 300);
constexpr int R = (250 - 199) / 2, S = (300 - 268) / 2;

// Exact channel tests with no tolerance, so anti-aliased edge pixels count as neither.
bool IsWhite(QRgb Pixel) { return qRed(Pixel) == 255 && qGreen(Pixel) == 255 && qBlue(Pixel) == 255; }
bool IsBlack(QRgb Pixel) { return qRed(Pixel) == 0 && qGreen(Pixel) == 0 && qBlue(Pixel) == 0; }

// The bounding box of the pixels inside the page that are not white.
QRect Inked(const QImage& Image) {
  // Scans only inside the page border and grows the box by each pixel that is not pure white; it
  // stays empty when nothing is drawn.
  QRect box;
  for (int y = S + 1; y < S + kSketchHeight; ++y)
    for (int x = R + 1; x < R + kSketchWidth; ++x)
      if (!IsWhite(Image.pixel(x, y))) box |= QRect(x, y, 1, 1);
  return box;
}

// Red 72-point "MMMM" at the given opacity, with left and top offsets in units 0.
PreviewInput Text(int Opacity, double Left, double Top) {
  PreviewInput input;
  input.addWatermark = true;
  input.textMode = true;
  input.text = "MMMM";
  input.font = QFont("DejaVu Sans");
  input.font.setPointSizeF(72);
  input.color = QColor(255, 0, 0);
  input.opacity = Opacity;
  input.units = 0;
  input.left = Left;
  input.top = Top;
  return input;
}

TEST(WatermarkPreview, PageBorderAndShadow) {
  // A default PreviewInput draws only the page: a black border at columns R and R + 199 and rows S
  // and S + 268, and a black shadow at R + 201, S + 270.
  const QImage image = DrawWatermarkPreview(PreviewInput(), kControl);
  ASSERT_EQ(image.size(), kControl);
  EXPECT_TRUE(IsBlack(image.pixel(R, S)));
  EXPECT_TRUE(IsBlack(image.pixel(R + 199, S + 100)));
  EXPECT_TRUE(IsBlack(image.pixel(R + 100, S + 268)));
  EXPECT_TRUE(IsBlack(image.pixel(R + 201, S + 270)));  // shadow
  EXPECT_TRUE(IsWhite(image.pixel(R + 1, S + 269)));    // the shadow starts 3 pixels in
  EXPECT_TRUE(IsWhite(image.pixel(R + 100, S + 100)));
  EXPECT_TRUE(Inked(image).isEmpty());
  // The width label above the page.
  bool labelled = false;
  // Any non-white pixel in the rows above the page, within the page's width, counts as the label.
  for (int x = R; x < R + 199; ++x)
    for (int y = 0; y < S; ++y) labelled |= !IsWhite(image.pixel(x, y));
  EXPECT_TRUE(labelled);
}

TEST(WatermarkPreview, TextAtOpacity50AndItsOffsets) {
  const QImage image = DrawWatermarkPreview(Text(50, 0, 0), kControl);
  const QRect box = Inked(image);
  ASSERT_FALSE(box.isEmpty());
  EXPECT_LE(box.left(), R + 1 + 3);  // left offset 0
  EXPECT_GE(box.top(), S + 1);       // one text height down: inside the page
  int strongest = 255;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      EXPECT_EQ(qRed(pixel), 255);
      strongest = std::min(strongest, qGreen(pixel));
    }
  // Red at alpha 128 over white keeps red at 255 and brings green down to 255 - 128 = 127.
  EXPECT_NEAR(strongest, 127, 1);  // red at alpha 128 over white

  const QRect moved = Inked(DrawWatermarkPreview(Text(50, 2, 3), kControl));
  // Offsets scale at 24 pixels per inch in units 0, so 2 inches to the right moves the text about
  // 48 pixels.
  EXPECT_NEAR(moved.left() - box.left(), 48, 2);  // 2 in: 48 px of the sketch
  EXPECT_GT(moved.top(), box.top() + 40);

  // No ink when the watermark is off, and none for empty text.
  PreviewInput off = Text(100, 0, 0);
  off.addWatermark = false;
  EXPECT_TRUE(Inked(DrawWatermarkPreview(off, kControl)).isEmpty());
  off = Text(100, 0, 0);
  off.text.clear();
  EXPECT_TRUE(Inked(DrawWatermarkPreview(off, kControl)).isEmpty());
}

TEST(WatermarkPreview, RotatedTextTurnsCounterClockwise) {
  PreviewInput input = Text(100, 2, 5);
  input.text = "MMMMMMMMMMMM";
  input.rotation = 90;
  const QRect box = Inked(DrawWatermarkPreview(input, kControl));
  ASSERT_FALSE(box.isEmpty());
  // Turned by 90 degrees, the long run of M's is taller than it is wide.
  EXPECT_GT(box.height(), box.width());
  EXPECT_LT(box.bottom(), S + 1 + 121 + 5);  // going up from 5 in down
}

TEST(WatermarkPreview, PictureAt96PixelsPerInch) {
  // At 96 pixels per inch, 192 by 96 pixels is 2 by 1 inches. Quality 100 keeps the blue close to
  // pure.
  QImage picture(192, 96, QImage::Format_RGB32);  // 2 x 1 inches
  picture.fill(Qt::blue);
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "JPEG", 100);
  for (int opacity : {100, 50}) {
    PreviewInput input;
    input.addWatermark = true;
    input.imageMode = true;
    input.imagePathExists = true;
    input.picture = jpeg;
    input.opacity = opacity;
    input.units = 0;
    input.left = 1;
    input.top = 1;
    const QImage image = DrawWatermarkPreview(input, kControl);
    const QRect box = Inked(image);
    ASSERT_FALSE(box.isEmpty());
    // A left offset of 1 inch puts the picture 24 pixels past the page's inner edge, and its size
    // is the pixel size times PreviewScale().
    EXPECT_NEAR(box.left(), R + 1 + 24, 1);
    EXPECT_NEAR(box.top(), S + 1 + 23, 1);
    EXPECT_NEAR(box.width(), 192 * PreviewScale(), 2);
    EXPECT_NEAR(box.height(), 96 * PreviewScale(), 2);
    const QRgb middle = image.pixel(box.center());
    EXPECT_NEAR(qBlue(middle), 255, 3);
    // At full opacity the middle is pure blue; at 50 it is blended with white, so red rises to
    // about 127 while blue stays near 255.
    EXPECT_NEAR(qRed(middle), opacity == 100 ? 0 : 127, 4);
  }
  // When the picture's path is not marked as existing, nothing is drawn even though the picture
  // bytes are set.
  PreviewInput missing;
  missing.addWatermark = missing.imageMode = true;
  missing.imagePathExists = false;
  missing.picture = jpeg;
  EXPECT_TRUE(Inked(DrawWatermarkPreview(missing, kControl)).isEmpty());
}

TEST(WatermarkPreview, AControlSmallerThanTheSketchIsCutAtItsEdges) {
  const QImage image = DrawWatermarkPreview(Text(100, 0, 0), QSize(50, 40));
  ASSERT_EQ(image.size(), QSize(50, 40));
  // The centre of a 50 by 40 control is white page or red text; the check is that drawing fits a
  // control smaller than the sketch.
  EXPECT_TRUE(IsWhite(image.pixel(25, 20)) || qRed(image.pixel(25, 20)) == 255);
  // A zero-sized control still yields a 1 by 1 image.
  EXPECT_EQ(DrawWatermarkPreview(PreviewInput(), QSize(0, 0)).size(), QSize(1, 1));
}

}  // namespace
}  // namespace folivane
