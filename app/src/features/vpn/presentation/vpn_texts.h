#pragma once

#include <QString>
#include <QVariantMap>

namespace ostrel::vpn {

// The current locale's text at a key path (the key path itself, logged, when it is missing).
QString vpnText(const QString &keyPath, const QVariantMap &arguments = {});

}  // namespace ostrel::vpn
