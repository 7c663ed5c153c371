/*
 * Shows the push notification groups as switches and saves each change on its own. The provider
 * holds the loaded preferences; m_pending lays the user's picks over them, and rows() merges the
 * two. setEnabled() records the pick, locks the group through m_saving and starts save(), which
 * later releases the lock and, on an API or network failure, drops the pick and sets the error
 * view. The retry model gets each new provider value, and its retry action invalidates the
 * provider.
 */
#include "features/settings/presentation/notifications_screen_model.h"

#include "features/push/application/live_activity.h"
#include "features/push/application/push_providers.h"
#include "features/settings/presentation/profile_edit_model.h"
#include "l10n/translations.h"
#include "ui/ostrel/primitives/ostrel_icon.h"

#include <exceptions.h>

#include <QDebug>
#include <QPointer>

namespace ostrel::settings {

namespace {

using api::PushNotificationCategory;
using ui::OstrelIconName;

// What a row shows for its category besides the switch; lookOf() builds it afresh at each read, so
// the texts follow the current language.
struct CategoryLook {
    QString title;
    QString subtitle;
    OstrelIconName icon;
};

CategoryLook lookOf(PushNotificationCategory category)
{
    const auto texts = l10n::tr().notifications().categories();
    switch (category) {
    case PushNotificationCategory::securityAlerts:
        return {texts.securityAlerts().title(), texts.securityAlerts().subtitle(), OstrelIconName::Shield};
    case PushNotificationCategory::billingRenewals:
        return {texts.billingRenewals().title(), texts.billingRenewals().subtitle(), OstrelIconName::Card};
    case PushNotificationCategory::productNews:
        return {texts.productNews().title(), texts.productNews().subtitle(), OstrelIconName::Zap};
    case PushNotificationCategory::security:
        return {texts.security().title(), texts.security().subtitle(), OstrelIconName::Shield};
    case PushNotificationCategory::subscription:
        return {texts.subscription().title(), texts.subscription().subtitle(), OstrelIconName::Card};
    case PushNotificationCategory::esimUsage:
        return {texts.esimUsage().title(), texts.esimUsage().subtitle(), OstrelIconName::Sim};
    case PushNotificationCategory::vpnStatus:
        return {texts.vpnStatus().title(), texts.vpnStatus().subtitle(), OstrelIconName::Shield};
    case PushNotificationCategory::product:
        return {texts.product().title(), texts.product().subtitle(), OstrelIconName::Zap};
    case PushNotificationCategory::marketing:
        return {texts.marketing().title(), texts.marketing().subtitle(), OstrelIconName::Mail};
    }
    // Reached only by a value that is none of the cases above. Such a category still gets a row,
    // with empty title and subtitle.
    return {};
}

}  // namespace

NotificationsScreenModel::NotificationsScreenModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                                   QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_retry(new ui::OstrelAsyncRetryModel(this)), m_error(new ui::OstrelFriendlyErrorModel(this))
{
    setRetryLabels(*m_retry);
    // Invalidating is enough here: the listener below passes what the provider reports next to the
    // retry view.
    m_retry->setOnRetry([this] { m_container.invalidate(push::pushPreferencesProvider); });
    m_watch = m_container.listen(push::pushPreferencesProvider, [this](const core::AsyncValue<api::PushPreferences> &value) {
        m_retry->setValue(value);
        emit changed();
    });
    // Gives the retry view the value held right now, so it does not depend on a later change to
    // have something to show.
    m_retry->setValue(m_container.read(push::pushPreferencesProvider));
    // The picks follow the account only where live activities exist; not on this desktop.
    if (m_container.read(push::liveActivitySyncEnabledProvider))
        m_container.read(push::liveActivitySyncProvider)->pull();
}

QVariantList NotificationsScreenModel::rows() const
{
    const auto value = m_container.read(push::pushPreferencesProvider);
    QVariantList rows;
    // No rows until the preferences have loaded; the retry view covers the time before.
    if (!value.hasValue())
        return rows;
    for (const api::PushCategoryPreference &preference : value.value().preferences) {
        const int category = int(preference.category);
        const CategoryLook look = lookOf(preference.category);
        // A pick in m_pending wins over the loaded value. With enabled == true loaded and the
        // switch just turned off, the row reads false although the provider still says true.
        rows.append(QVariantMap{{QStringLiteral("category"), category},
                                {QStringLiteral("title"), look.title},
                                {QStringLiteral("subtitle"), look.subtitle},
                                {QStringLiteral("icon"), int(look.icon)},
                                {QStringLiteral("locked"), preference.locked},
                                {QStringLiteral("value"), m_pending.value(category, preference.enabled)}});
    }
    return rows;
}

QVariantMap NotificationsScreenModel::texts() const
{
    const auto texts = l10n::tr().notifications();
    return {{QStringLiteral("title"), texts.title()},
            {QStringLiteral("intro"), texts.intro()},
            {QStringLiteral("pushHeader"), texts.pushHeader()},
            {QStringLiteral("alwaysOn"), texts.alwaysOn()}};
}

void NotificationsScreenModel::setEnabled(int category, bool enabled)
{
    const auto value = m_container.read(push::pushPreferencesProvider);
    // Without loaded preferences there is nothing to change, and a group with a save under way is
    // refused, so two writes of one group cannot overtake each other.
    if (!value.hasValue() || m_saving.contains(category))
        return;
    // The number must belong to a loaded preference; an unknown one runs through the loop without
    // effect, and a locked group is left alone.
    for (const api::PushCategoryPreference &preference : value.value().preferences) {
        if (int(preference.category) != category)
            continue;
        if (preference.locked)
            return;
        // Both marks are set before save() starts, because save() runs at once up to its first
        // suspension and takes the m_saving mark off when it ends. An error from an earlier
        // change, of whatever group, is cleared too.
        m_pending.insert(category, enabled);
        m_saving.insert(category);
        m_errorView.clear();
        m_errorText.clear();
        emit changed();
        save({preference.category, enabled, preference.locked});
        return;
    }
}

// The preference is taken by value: the caller passes a temporary, and a reference to it would
// dangle after the first suspension.
QCoro::Task<> NotificationsScreenModel::save(api::PushCategoryPreference preference)
{
    QPointer<NotificationsScreenModel> self(this);
    const int category = int(preference.category);
    const auto write = m_container.read(push::pushPreferenceWriteProvider);
    std::exception_ptr apiFailure;
    bool network = false;
    try {
        auto saving = write(preference);
        co_await std::move(saving);
    } catch (const api::OstrelApiException &) {
        // The failure is only noted here and handled further down, since members may be touched
        // only after the check of `self`. Handlers are tried in order, so the general one comes
        // last.
        apiFailure = std::current_exception();
    } catch (const api::OstrelTransportException &) {
        network = true;
    } catch (const std::exception &error) {
        // Neither the server nor the network: nothing the user can act on; the switch stays.
        qWarning().noquote() << QStringLiteral("[settings] notification switch not saved: %1").arg(QString::fromUtf8(error.what()));
    }
    // The model may have been destroyed during the wait; the save itself has run its course either
    // way.
    if (!self)
        co_return;
    if (apiFailure || network) {
        // Without the entry rows() falls back to the loaded value: a switch loaded as on and
        // turned off by the user shows on again. After a successful save the entry stays and keeps
        // showing the pick.
        m_pending.remove(category);
        if (apiFailure) {
            m_errorView = QStringLiteral("friendly");
            m_error->setError(apiFailure);
        } else {
            m_errorView = QStringLiteral("text");
            m_errorText = l10n::tr().common().errorNetwork();
        }
    }
    // Success and each failure caught above end here. Without this removal the group would refuse
    // further changes for as long as the page lives.
    m_saving.remove(category);
    emit changed();
}

}  // namespace ostrel::settings
