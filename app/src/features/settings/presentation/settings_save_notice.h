#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_toasts.h"

#include <memory>

namespace ostrel::settings {

// A settings change that the data folder did not take (full, read-only) holds for this run
// only. The first such change of the run says so in an error toast; later ones stay quiet, as
// the user knows by then.
class SettingsSaveNotice {
public:
    void changeNotSaved(const SettingsToast &toast);

private:
    bool m_told = false;
};

// One for the container's life, which is the run's.
extern const core::Provider<std::shared_ptr<SettingsSaveNotice>> settingsSaveNoticeProvider;

}  // namespace ostrel::settings
