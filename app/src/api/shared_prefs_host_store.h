#pragma once

#include "core/platform/preferences_store.h"

#include <host_store.h>

#include <memory>

namespace ostrel::app {

// Keeps the resolver's last good API host in the app's preferences store.
class SharedPrefsHostStore : public api::HostStore {
public:
    explicit SharedPrefsHostStore(std::shared_ptr<platform::PreferencesStore> prefs);

    std::optional<QString> readString(const QString &key) const override;
    // Throws platform::PreferencesWriteError when the store could not be written.
    QCoro::Task<> writeString(const QString &key, const QString &value) override;

private:
    std::shared_ptr<platform::PreferencesStore> prefs_;
};

}  // namespace ostrel::app
