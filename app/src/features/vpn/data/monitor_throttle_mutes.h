#pragma once

#include "core/platform/preferences_store.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::vpn {

// The apps whose throttle alerts the network monitor keeps quiet, oldest first, at most 32.
// Lifting an app's speed limit takes it off the list, so that its alerts come back. Without a
// store every call does nothing: the list reads empty.
class MonitorThrottleMutes {
public:
    static constexpr auto kKey = "ostrel.monitor.throttle_mute.v1";
    static constexpr qsizetype kMost = 32;

    static QStringList read(const std::shared_ptr<platform::PreferencesStore> &prefs);
    static bool contains(const std::shared_ptr<platform::PreferencesStore> &prefs, const QString &app);
    // Moves the app to the newest end; the oldest go past 32. An empty name is ignored.
    static QCoro::Task<> add(std::shared_ptr<platform::PreferencesStore> prefs, QString app);
    // When the app is not muted, does nothing.
    static QCoro::Task<> remove(std::shared_ptr<platform::PreferencesStore> prefs, QString app);
    static QCoro::Task<> clear(std::shared_ptr<platform::PreferencesStore> prefs);
    // Stores the list; an empty one removes the key. Failures are logged, not thrown.
    static void _write(const std::shared_ptr<platform::PreferencesStore> &prefs, const QStringList &apps);
};

}  // namespace ostrel::vpn
