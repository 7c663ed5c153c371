/*
 * Turns devices and received files into the maps that the transfer screen binds, with sizes,
 * states and platforms already worded. The words are fixed when a map is built, so another
 * language needs the maps built again.
 */
#include "features/drive/p2p/presentation/p2p_widgets.h"

#include "features/settings/domain/device_labels.h"
#include "l10n/translations.h"

#include <QVariantList>

#include <cmath>

namespace ostrel::drive {

QString p2pSize(qint64 bytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    constexpr qint64 kGiB = 1024 * kMiB;
    // Units are steps of 1024 despite the short names: 1,572,864 bytes read "1.5 MB".
    if (bytes >= kGiB)
        return QString::number(double(bytes) / double(kGiB), 'f', 1) + QStringLiteral(" GB");
    // Rounding up keeps a tiny file from reading as nothing: 1 byte gives "1 KB", 1025 bytes give
    // "2 KB", and only 0 bytes give "0 KB".
    if (bytes < kMiB)
        return QString::number(qint64(std::ceil(double(bytes) / 1024.0))) + QStringLiteral(" KB");
    // The unit is chosen before rounding, so one byte short of a GiB reads "1024.0 MB".
    return QString::number(double(bytes) / double(kMiB), 'f', 1) + QStringLiteral(" MB");
}

QVariantMap p2pDeviceRow(const P2pDeviceView &device)
{
    const auto texts = l10n::tr().drive().p2p();
    QVariantList outgoing;
    for (const OutgoingFile &file : device.outgoing) {
        QString state;
        switch (file.state) {
        case TransferState::waitingForDevice: state = texts.waitingForDevice(device.name); break;
        case TransferState::transferring: state = texts.transferring(); break;
        case TransferState::done: state = texts.done(); break;
        }
        const QString line = file.name + QStringLiteral(" · ") + p2pSize(file.size) + QStringLiteral(" · ") + state;
        // Done is passed as a flag of its own, so the screen need not compare translated text.
        outgoing.append(QVariantMap{{QStringLiteral("file"), file.name},
                                    {QStringLiteral("line"), line},
                                    {QStringLiteral("done"), file.state == TransferState::done}});
    }
    const QString sep = QStringLiteral(" · ");
    // Actions need the full deviceId; the code is its shortened form for display, and meta joins
    // platform, code and presence into one line.
    return {
        {QStringLiteral("deviceId"), device.deviceId},
        {QStringLiteral("name"), device.name},
        {QStringLiteral("code"), device.code()},
        {QStringLiteral("connected"), device.connected},
        {QStringLiteral("needsConfirm"), device.needsConfirm},
        {QStringLiteral("meta"), settings::_platformLabel(device.platform) + sep + device.code() + sep + (device.connected ? texts.online() : texts.offline())},
        {QStringLiteral("outgoing"), outgoing},
    };
}

QVariantMap p2pInboxRow(const InboxItem &item, const QString &sender)
{
    const auto texts = l10n::tr().drive().p2p();
    // The location identifies the file when the screen asks to delete or show it; the sender
    // arrives here already resolved to a display name.
    return {
        {QStringLiteral("location"), item.location},
        {QStringLiteral("name"), item.name},
        {QStringLiteral("meta"), p2pSize(item.size) + QStringLiteral(" · ") + texts.fromDevice(sender)},
    };
}

}  // namespace ostrel::drive
