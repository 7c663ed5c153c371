/*
 * Connects the snapshot cache to the app's providers through callbacks that hold a copy of the ref
 * and tolerate its container being gone.
 */
#include "features/offline/application/offline_snapshot_providers.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/offline/application/offline_since.h"

#include <QDebug>

namespace ostrel::app {

namespace {

void reportOfflineSince(const core::Ref &ref, const QString &feature, const std::optional<QDateTime> &time)
{
    try {
        // A late answer may arrive after the ref is unmounted; a failure here is only logged, so
        // it cannot spoil the answer being delivered.
        if (ref.mounted())
            offline::setOfflineSince(ref, feature, time);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[offline] offline-since of" << feature << "not updated:" << error.what();
    }
}

}  // namespace

offline::OfflineAccountId offlineAccountId(const core::Ref &ref)
{
    return [ref]() -> std::optional<QString> {
        try {
            return ref.mounted() ? ref.read(auth::magicLinkSessionProvider)->userId() : std::nullopt;
        } catch (const std::exception &) {
            // A failed session read counts as signed out.
            return std::nullopt;
        }
    };
}

OfflineSinceHooks offlineSinceHooks(const core::Ref &ref, const QString &feature)
{
    return OfflineSinceHooks{
        [ref, feature] { reportOfflineSince(ref, feature, std::nullopt); },
        [ref, feature](const QDateTime &savedAt) { reportOfflineSince(ref, feature, savedAt); },
    };
}

}  // namespace ostrel::app
