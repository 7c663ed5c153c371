/*
 * Feeds the read-only e-mail page from profileProvider. The listener passes each new value to the
 * retry view and emits changed(), upon which the getters read the provider again; no copy of the
 * profile is kept here.
 */
#include "features/settings/presentation/profile_edit_model.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/settings/application/profile_providers.h"
#include "l10n/translations.h"

namespace ostrel::settings {

// Shared with the notifications page, so a change here shows on both.
void setRetryLabels(ui::OstrelAsyncRetryModel &retry)
{
    retry.setLoadingLabel(QStringLiteral("Loading…"));
    retry.setReconnectingLabel(QStringLiteral("Reconnecting…"));
}

ProfileEditModel::ProfileEditModel(core::ProviderContainer &container, SettingsNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_retry(new ui::OstrelAsyncRetryModel(this))
{
    setRetryLabels(*m_retry);
    m_retry->setOnRetry([this] { m_container.invalidate(profileProvider); });
    m_profileWatch = m_container.listen(profileProvider, [this](const core::AsyncValue<api::Profile> &value) {
        m_retry->setValue(value);
        emit changed();
    });
    // Seeds the retry view with the present value, before the provider reports a change.
    m_retry->setValue(m_container.read(profileProvider));
}

QString ProfileEditModel::profileEmail() const
{
    const auto value = m_container.read(profileProvider);
    // The pointer is null until a profile is there, and `value` has to stay in scope while it is
    // used.
    const api::Profile *profile = value.valueOrNull();
    return profile ? profile->email : QString();
}

QString ProfileEditModel::email() const
{
    const QString email = profileEmail();
    return email.isEmpty() ? QStringLiteral("—") : email;
}

// Takes the bare address, so the dash that email() shows for an empty one does not get into this
// text.
QString ProfileEditModel::semantics() const { return l10n::tr().profile().emailSemantics(profileEmail()); }

QVariantMap ProfileEditModel::texts() const
{
    const auto texts = l10n::tr().profile();
    return {{QStringLiteral("title"), texts.title()},
            {QStringLiteral("loginEmail"), texts.loginEmail().toUpper()},
            {QStringLiteral("readOnly"), texts.readOnly().toUpper()},
            {QStringLiteral("emailNote"), texts.emailNote()}};
}

}  // namespace ostrel::settings
