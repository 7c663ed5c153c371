#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>

namespace ostrel::vault {

// The current locale's text at a key path (the key path itself, logged, when it is missing).
QString vaultText(const QString &keyPath, const QVariantMap &arguments = {});

// How a failed load shows: a 403 answer with the shield icon, anything else with the search
// icon; the body says what went wrong (no connection, the server's refusal or fault, an answer
// too large or unreadable), "Please try again later or sign in again." when that is unknown.
struct VaultErrorView {
    bool forbidden = false;
    QString title;
    QString body;
};
VaultErrorView vaultErrorView(const std::exception_ptr &error);

// Whether the failure is an answer of the back end outside 2xx.
bool isApiRefusal(const std::exception_ptr &error);
// Whether the back end could not be reached or gave no usable answer.
bool isTransportFailure(const std::exception_ptr &error);

}  // namespace ostrel::vault
