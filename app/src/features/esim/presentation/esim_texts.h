#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ostrel::esim {

// The current locale's text at a key path with its named arguments; a path that names no text
// gives the path itself and a warning, so that the fault shows.
QString esimText(const QString &keyPath, const QVariantMap &arguments = {});

// When the plan's validity starts, by the quote's or plan's activation kind (exact words;
// anything else, or none, is the unknown line).
QString esimValidityLine(const std::optional<QString> &activation);

// Puts a text on the system clipboard; tests give their own.
using EsimClipboard = std::function<void(const QString &text)>;
EsimClipboard esimSystemClipboard();

}  // namespace ostrel::esim
