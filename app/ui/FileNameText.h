#pragma once
// File names in the windows, which hold them as QString. Qt reads a name that is not UTF-8 with
// U+FFFD for its bad bytes (its folder listings leave such names out), so that name leads to no
// file. A name that reaches the windows as bytes, a dropped file's URL, is held as the engine
// holds names (engine/base/WideText.h): each byte that is not UTF-8 as an escape that only
// NameBytes turns back into that byte.
#include <QString>
#include <QUrl>
#include <string>

namespace folivane {

// The local file a file URL names, with the bytes of its name (toLocalFile decodes them as text).
QString LocalFileName(const QUrl& Url);
// The name as the system takes it, as the jobs (app/core) take names.
std::string NameBytes(const QString& Name);
// The name to show: an escaped byte shows as U+FFFD.
QString ShownName(const QString& Name);

}  // namespace folivane
