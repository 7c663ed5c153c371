#pragma once

#include <QString>
#include <QVariantMap>

#include <exception>

namespace ostrel::vault {

// The current locale's text at a key path (the key path itself, logged, when it is missing).
QString vaultText(const QString &keyPath, const QVariantMap &arguments = {});

// How a failed load shows: a 403 answer as the plain forbidden error (shield icon), anything
// else as "Please try again later or sign in again." (search icon).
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
