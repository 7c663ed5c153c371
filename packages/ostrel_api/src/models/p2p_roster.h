#pragma once

#include "util/json_read.h"

#include <QList>
#include <QString>

#include <optional>

namespace ostrel::api {

// Readers of the drive-peer records throw FormatError on a required member that is missing
// or a member of the wrong kind.

// Another device of the account that runs the synchronisation engine.
struct P2pPeer {
    QString name;
    QString platform;
    QString syncDeviceId;  // required: the peer engine's device id

    static P2pPeer fromJson(const Json &object);
};

// The relay through which the engines meet. The token is a secret.
struct P2pRelay {
    QString url;
    QString deviceId;
    QString token;

    static P2pRelay fromJson(const Json &object);
    // "P2pRelay(url: ..., deviceId: ..., token: <redacted>)"
    QString toString() const;
};

// The account's roster for direct transfer.
struct P2pRoster {
    bool enabled = false;  // "enabled" true and a relay given
    std::optional<QString> selfSid;
    QList<P2pPeer> peers;
    std::optional<P2pRelay> relay;

    // From the answer's "data" object. Without "enabled" true: the disabled roster, nothing
    // else read.
    static P2pRoster fromJson(const Json &data);
    // "P2pRoster(enabled: true, selfSid: s1, peers: 2, relay: P2pRelay(... token: <redacted>))"
    QString toString() const;
};

}  // namespace ostrel::api
