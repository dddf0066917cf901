/*
 * Turns a picture file into JPEG bytes for the watermark. The file is checked by size and
 * extension and read whole. It is then either kept as it is or decoded and re-encoded through
 * EncodeJpeg. The helpers share no state, and each call works on its own buffers.
 */
#include "app/ui/WatermarkImage.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>

namespace folivane {
namespace {

// Pictures far beyond this are not watermarks; reading them would only eat memory.
constexpr qint64 kMaxPictureBytes = 256 << 20;

QByteArray EncodeJpeg(const QImage& Picture) {
  if (Picture.isNull()) return {};
  // Painting onto a white RGB32 canvas drops any alpha channel, so transparent areas come out
  // white in a JPEG, which has none.
  QImage flat(Picture.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter painter(&flat);
    painter.drawImage(0, 0, Picture);
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!flat.save(&buffer, "JPEG", 90)) return {};
  return bytes;
}

// Bytes is taken by value because QBuffer needs a non-const array to read from.
QImage Decode(QByteArray Bytes, const char* Format) {
  QBuffer buffer(&Bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, Format);
  return reader.read();
}

}  // namespace

QByteArray LoadWatermarkImage(const QString& FileName) {
  const QFileInfo info(FileName);
  // A missing path, a directory or an oversized file gives empty before anything is read.
  if (!info.isFile() || info.size() > kMaxPictureBytes) return {};
  const QString extension = info.suffix().toLower();
  if (extension != "jpg" && extension != "bmp" && extension != "png") return {};
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QByteArray bytes = file.readAll();
  if (extension == "jpg") {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Bytes are kept only when their content is JPEG and decodes. A ".jpg" holding a PNG falls
    // through and is decoded with its format detected from the content (nullptr).
    if (QImageReader::imageFormat(&buffer) == "jpeg" && !Decode(bytes, "jpeg").isNull()) return bytes;
    return EncodeJpeg(Decode(bytes, nullptr));
  }
  // A failed decode gives a null image, for which EncodeJpeg returns empty.
  return EncodeJpeg(Decode(bytes, extension == "bmp" ? "bmp" : "png"));
}

}  // namespace folivane
