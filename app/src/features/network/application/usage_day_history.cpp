#include "features/network/application/usage_day_history.h"

#include "core/platform/platform_providers.h"

#include "core/platform/preferences_store.h"

namespace ostrel::network {

QCoro::Task<> clearUsageDayHistory(core::Ref ref, platform::MethodChannelRegistry &channels)
{
    const auto prefs = ref.read(platform::sharedPreferencesProvider);
    if (prefs) {
        if (const platform::PrefsWriteResult removed = prefs->remove(kUsageDaysPreferenceKey); !removed)
            throw platform::PreferencesWriteError(removed.error);
    }

    const platform::MethodChannel channel(QString::fromLatin1(platform::channels::kTrafficHistory), channels);
    try {
        auto clearing = channel.invokeMethod(QStringLiteral("clearDaily"));
        co_await std::move(clearing);
    } catch (const platform::MethodChannelError &) {
        // No native history on this platform, or it refused: nothing more to clear.
    }
}

}  // namespace ostrel::network
