#include "app/ui/FileNameText.h"

#include <QByteArray>
#include <string_view>

#include "engine/base/WideText.h"

namespace folivane {

QString LocalFileName(const QUrl& Url) {
  if (!Url.isLocalFile() || !Url.host().isEmpty()) return Url.toLocalFile();
  // Fully encoded, the path is ASCII with every other byte as %XX.
  const QByteArray bytes = QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
  return QString::fromStdU16String(
      zenta::WideFromFileName(std::string_view(bytes.constData(), bytes.size())));
}

std::string NameBytes(const QString& Name) { return zenta::FileNameFromWide(Name.toStdU16String()); }

QString ShownName(const QString& Name) {
  return QString::fromStdString(zenta::Utf8FromWide(Name.toStdU16String()));
}

}  // namespace folivane
