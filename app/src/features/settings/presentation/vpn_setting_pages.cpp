#include "features/settings/presentation/vpn_setting_pages.h"

#include "l10n/translations.h"

namespace ostrel::settings {

KillSwitchScreenModel::KillSwitchScreenModel(SettingsNavigation navigation, QObject *parent)
    : QObject(parent), m_navigation(std::move(navigation))
{
}

QVariantMap KillSwitchScreenModel::texts() const
{
    const auto page = l10n::tr().killSwitchPage();
    return {{QStringLiteral("title"), l10n::tr().settings().killSwitch()},
            {QStringLiteral("intro"), page.intro()},
            {QStringLiteral("notAvailable"), page.notAvailable()},
            {QStringLiteral("stepUp"), page.stepUp()},
            {QStringLiteral("stepUpBody"), page.stepUpBody()},
            {QStringLiteral("stepDrop"), page.stepDrop()},
            {QStringLiteral("stepDropBody"), page.stepDropBody()},
            {QStringLiteral("stepBack"), page.stepBack()},
            {QStringLiteral("stepBackBody"), page.stepBackBody()}};
}

}  // namespace ostrel::settings
