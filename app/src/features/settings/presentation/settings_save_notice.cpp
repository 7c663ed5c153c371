#include "features/settings/presentation/settings_save_notice.h"

#include "l10n/translations.h"

namespace ostrel::settings {

void SettingsSaveNotice::changeNotSaved(const SettingsToast &toast)
{
    if (m_told || !toast)
        return;
    m_told = true;
    toast(l10n::tr().settings().notSaved(), ui::OstrelToastKind::Error, ui::kToastDuration);
}

const core::Provider<std::shared_ptr<SettingsSaveNotice>> settingsSaveNoticeProvider{
    "settingsSaveNoticeProvider", [](core::Ref &) { return std::make_shared<SettingsSaveNotice>(); }};

}  // namespace ostrel::settings
