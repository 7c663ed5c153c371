#pragma once

#include "core/platform/preferences_store.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ostrel::vpn {

// The apps whose throttle alerts the network monitor keeps quiet. Lifting an app's speed
// limit takes it off the list, so that its alerts come back.
class MonitorThrottleMutes {
public:
    static constexpr auto kKey = "ostrel.monitor.throttle_mute.v1";

    // Without a store, or when the app is not muted, does nothing.
    static QCoro::Task<> remove(std::shared_ptr<platform::PreferencesStore> prefs, QString app);
};

}  // namespace ostrel::vpn
