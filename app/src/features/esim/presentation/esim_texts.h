#pragma once

#include <QString>
#include <QVariantMap>

namespace ostrel::esim {

// The current locale's text at a key path with its named arguments; a path that names no text
// gives the path itself and a warning, so that the fault shows.
QString esimText(const QString &keyPath, const QVariantMap &arguments = {});

}  // namespace ostrel::esim
