#pragma once
// The watermark font as the font dialog lists it, and back. The dialog finds a font only by the
// names in its lists: a family several foundries make is listed once for each ("Nimbus Sans
// [urw]"), and a style by the family's own name for it ("Book", "Regular", "Oblique", "Demi").
#include <QFont>
#include <QString>

namespace folivane {

// Font with its family named as the dialog lists it and the style name of that family's face a
// font of Font's weight and slant is drawn in; Font as it is where no listed family is Font's.
QFont DialogFace(const QFont& Font);

// The family name without the foundry the dialog may add to it.
QString FamilyWithoutFoundry(const QString& Family);

}  // namespace folivane
