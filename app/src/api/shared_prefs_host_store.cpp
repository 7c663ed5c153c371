/*
 * Passes the host resolver's reads and writes straight to the preferences store, turning a failed
 * write result into an exception.
 */
#include "api/shared_prefs_host_store.h"

namespace ostrel::app {

SharedPrefsHostStore::SharedPrefsHostStore(std::shared_ptr<platform::PreferencesStore> prefs)
    : prefs_(std::move(prefs))
{
}

std::optional<QString> SharedPrefsHostStore::readString(const QString &key) const
{
    return prefs_->getString(key);
}

QCoro::Task<> SharedPrefsHostStore::writeString(const QString &key, const QString &value)
{
    const platform::PrefsWriteResult result = prefs_->setString(key, value);
    if (!result.ok())
        throw platform::PreferencesWriteError(result.error);
    // Makes this a coroutine, so the exception above surfaces when the task is awaited.
    co_return;
}

}  // namespace ostrel::app
