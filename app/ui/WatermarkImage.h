#pragma once
// The watermark picture as the outputs get it: JPEG data.
#include <QByteArray>
#include <QString>

namespace folivane {

// The picture of FileName as JPEG data, by its extension (in any case): ".jpg" keeps the file's
// bytes when they are JPEG and re-encodes any other picture it holds; ".bmp" and ".png" are
// re-encoded (quality 90, transparency onto white). Empty for a missing or unreadable file and
// for any other extension.
QByteArray LoadWatermarkImage(const QString& FileName);

}  // namespace folivane
