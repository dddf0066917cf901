#include "app/ui/FontDialogFace.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace folivane {

QString FamilyWithoutFoundry(const QString& Family) {
  const qsizetype bracket = Family.indexOf(" [");
  return bracket > 0 && Family.endsWith(']') ? Family.left(bracket) : Family;
}

QFont DialogFace(const QFont& Font) {
  const QString family = Font.family();
  // The style font matching draws a font of this weight and slant in: the face the profile's font
  // stands for, named as the family names it.
  const QString style = QFontInfo(Font).styleName();
  const QStringList listed = QFontDatabase::families();
  QString entry;
  if (listed.contains(family)) {
    entry = family;
  } else {
    // The same family from several foundries: the first entry that has the style.
    for (const QString& candidate : listed) {
      if (FamilyWithoutFoundry(candidate).compare(family, Qt::CaseInsensitive) != 0) continue;
      if (entry.isEmpty()) entry = candidate;
      if (QFontDatabase::styles(candidate).contains(style)) {
        entry = candidate;
        break;
      }
    }
  }
  if (entry.isEmpty()) return Font;
  QFont face = Font;
  face.setFamily(entry);
  if (QFontDatabase::styles(entry).contains(style)) face.setStyleName(style);
  return face;
}

}  // namespace folivane
