#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_toasts.h"

#include <QString>

#include <memory>
#include <optional>

namespace ostrel::settings {

// A settings change that the data folder did not take (full, read-only) holds for this run
// only. The first such change of the user's in the run says so in an error toast, naming it
// where it can; later ones stay quiet, as the user knows by then. What the app keeps on its own
// (a window's place, caches, reports) is never told and spends nothing.
class SettingsSaveNotice {
public:
    // `key`: the preference the change was written under.
    void changeNotSaved(const SettingsToast &toast, const QString &key);

    // The text for a lost change under `key`; none when the key holds nothing the user set.
    static std::optional<QString> lostChangeText(const QString &key);

private:
    bool m_told = false;
};

// One for the container's life, which is the run's.
extern const core::Provider<std::shared_ptr<SettingsSaveNotice>> settingsSaveNoticeProvider;

}  // namespace ostrel::settings
