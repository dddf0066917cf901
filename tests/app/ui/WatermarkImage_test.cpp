// The watermark picture: what each kind of file gives.
#include "app/ui/WatermarkImage.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include "tests/support/TestEnvironment.h"

namespace folivane {
namespace {

// Encodes Image into bytes in Format through an in-memory buffer; a failed save is recorded and
// yields empty bytes.
QByteArray Encode(const QImage& Image, const char* Format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Image.save(&buffer, Format));
  return bytes;
}

void Write(const std::filesystem::path& File, const QByteArray& Bytes) {
  testenv::WriteFile(File, Bytes.toStdString());
}

// Decodes the bytes as JPEG whatever they hold. QBuffer needs a non-const QByteArray, hence the
// copy.
QImage DecodeJpeg(const QByteArray& Bytes) {
  QByteArray copy = Bytes;
  QBuffer buffer(&copy);
  QImageReader reader(&buffer, "jpeg");
  return reader.read();
}

QImage Picture(QColor Color, int Width, int Height) {
  QImage image(Width, Height, QImage::Format_ARGB32);
  image.fill(Color);
  return image;
}

// Files named .jpg or .JPG that hold JPEG bytes come back unchanged. PNG or BMP content, even
// under a .jpg name, comes back as JPEG, with transparency laid onto white. .jpeg and .gif names,
// unreadable content and a missing file give empty bytes.
TEST(LoadWatermarkImage, EachKindOfFile) {
  testenv::ScratchDir dir;
  const QByteArray jpeg = Encode(Picture(Qt::blue, 40, 20), "JPEG");
  Write(dir / "a.jpg", jpeg);
  Write(dir / "b.JPG", jpeg);
  Write(dir / "png-inside.jpg", Encode(Picture(Qt::red, 30, 10), "PNG"));
  QImage alpha = Picture(Qt::transparent, 16, 16);
  // A single opaque black pixel in a transparent picture: pixel 12,12, away from it, must come out
  // near white.
  alpha.setPixelColor(0, 0, QColor(0, 0, 0));
  Write(dir / "alpha.png", Encode(alpha, "PNG"));
  Write(dir / "c.bmp", Encode(Picture(Qt::green, 12, 34), "BMP"));
  Write(dir / "d.jpeg", jpeg);
  Write(dir / "e.gif", jpeg);
  Write(dir / "junk.jpg", "not a picture at all");
  Write(dir / "junk.png", "not a picture at all");
  const auto load = [&](const char* Name) {
    return LoadWatermarkImage(QString::fromStdString((dir / Name).string()));
  };

  EXPECT_EQ(load("a.jpg"), jpeg);  // JPEG data kept as it is
  EXPECT_EQ(load("b.JPG"), jpeg);

  const QByteArray fromPng = load("png-inside.jpg");
  // FF D8 is the JPEG start-of-image marker.
  ASSERT_TRUE(fromPng.startsWith("\xFF\xD8"));
  EXPECT_EQ(DecodeJpeg(fromPng).size(), QSize(30, 10));

  const QImage onWhite = DecodeJpeg(load("alpha.png"));
  ASSERT_EQ(onWhite.size(), QSize(16, 16));
  EXPECT_GT(qGray(onWhite.pixel(12, 12)), 245);  // transparency onto white
  EXPECT_LT(qGray(onWhite.pixel(0, 0)), 128);

  const QImage bmp = DecodeJpeg(load("c.bmp"));
  ASSERT_EQ(bmp.size(), QSize(12, 34));
  EXPECT_GT(qGreen(bmp.pixel(6, 17)), 200);
  EXPECT_LT(qRed(bmp.pixel(6, 17)), 60);

  // Refused by its name although the bytes are the same JPEG as a.jpg.
  EXPECT_TRUE(load("d.jpeg").isEmpty());
  EXPECT_TRUE(load("e.gif").isEmpty());
  EXPECT_TRUE(load("junk.jpg").isEmpty());
  EXPECT_TRUE(load("junk.png").isEmpty());
  EXPECT_TRUE(load("missing.jpg").isEmpty());
}

}  // namespace
}  // namespace folivane
