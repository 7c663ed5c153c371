#pragma once

#include <QString>
#include <QVariantMap>

namespace ostrel::auth {

// The current locale's text at a key path, with its named arguments. A key path that names no
// text, or arguments that do not fit, give the key path itself and a warning, so that the
// fault shows.
QString authText(const QString &keyPath, const QVariantMap &arguments = {});

}  // namespace ostrel::auth
