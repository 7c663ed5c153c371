#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace ostrel::platform {

// The desktop keyring (the Secret Service over D-Bus, through libsecret), holding the key of
// one encrypted store file, found by that file's absolute path. Every call waits at most
// `bound`; a keyring that does not answer in time counts as unavailable and the call is
// cancelled. Without a D-Bus session bus nothing is tried at all.
class SecretServiceKeyring {
public:
    enum class Status { Found, Missing, Unavailable };
    struct Lookup {
        Status status = Status::Unavailable;
        QByteArray secret;
    };

    static bool sessionBusPresent();
    static QCoro::Task<Lookup> lookup(QString storePath, std::chrono::milliseconds bound);
    // True once the keyring holds `secret` for the store.
    static QCoro::Task<bool> store(QString storePath, QByteArray secret, std::chrono::milliseconds bound);
};

}  // namespace ostrel::platform
