#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace ostrel::settings {

// The current locale's text at a key path (the key path itself, logged, when it is missing).
QString invoiceText(const QString &keyPath, const QVariantMap &arguments = {});
// The twelve short month names ("Jan" … "Dec") of the current locale.
QStringList invoiceMonthNames();

}  // namespace ostrel::settings
