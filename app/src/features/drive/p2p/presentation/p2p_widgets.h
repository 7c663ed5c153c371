#pragma once

#include "features/drive/p2p/application/p2p_state.h"

#include <QString>
#include <QVariantMap>

namespace ostrel::drive {

// "1.4 MB", "1 KB" (kilobytes rounded up), "2.0 GB".
QString p2pSize(qint64 bytes);

// The card of one device: its lines and buttons as the screen binds them.
QVariantMap p2pDeviceRow(const P2pDeviceView &device);
// One received file with the display name of its sender.
QVariantMap p2pInboxRow(const InboxItem &item, const QString &sender);

}  // namespace ostrel::drive
