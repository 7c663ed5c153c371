#pragma once

#include <inbox.h>
#include <sender.h>

#include <QList>
#include <QString>

#include <optional>

namespace ostrel::drive {

using sync::InboxItem;
using sync::OutgoingFile;
using sync::TransferState;

enum class P2pStatus { starting, running, disabled, failed, stopped };

// One roster peer as the transfer screen shows it.
struct P2pDeviceView {
    QString deviceId;
    QString name;
    QString platform;
    bool connected = false;
    bool needsConfirm = true;
    QList<OutgoingFile> outgoing;

    QString code() const { return deviceId.left(7); }
    bool operator==(const P2pDeviceView &) const = default;
};

// What direct transfer shows: only running states and the tick's results carry the own code,
// only the tick's results carry devices and received files (newest first).
struct P2pState {
    P2pStatus status = P2pStatus::starting;
    std::optional<QString> selfCode;
    QList<P2pDeviceView> devices;
    QList<InboxItem> inbox;

    bool busy() const;
    P2pState withLists(QList<P2pDeviceView> nextDevices, QList<InboxItem> nextInbox) const
    {
        return P2pState{status, selfCode, std::move(nextDevices), std::move(nextInbox)};
    }
    bool operator==(const P2pState &) const = default;
};

}  // namespace ostrel::drive
