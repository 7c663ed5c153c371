/*
 * Supplies the account page with the signed-in person's name and e-mail and the list of device
 * sessions. Nothing is cached here: each getter reads the providers afresh, and a change in the
 * session, profile or devices provider emits the one signal that makes the page read again. A
 * refresh invalidates the profile and the devices, then waits for both in a coroutine that may
 * outlive the model.
 */
#include "features/settings/presentation/account_screen_model.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/profile_providers.h"
#include "features/settings/presentation/account_formatting.h"
#include "l10n/translations.h"

#include <QPointer>

#include <algorithm>

namespace ostrel::settings {

bool isThisDevice(const api::DeviceSession &session, const api::DevicesSummary &summary)
{
    // Either sign is enough; a summary without a current id leaves the decision to the session's
    // own flag.
    return session.isCurrent || (summary.currentSid && *summary.currentSid == session.sid);
}

QList<api::DeviceSession> sessionsThisDeviceFirst(const api::DevicesSummary &summary)
{
    QList<api::DeviceSession> sorted = summary.sessions;
    // The comparison must give the same answer for the same pair throughout the sort, so it
    // depends only on the summary and the two sessions. Sessions with equal times keep their
    // incoming order because the sort is stable.
    std::stable_sort(sorted.begin(), sorted.end(), [&](const api::DeviceSession &a, const api::DeviceSession &b) {
        const bool aMine = isThisDevice(a, summary);
        const bool bMine = isThisDevice(b, summary);
        if (aMine != bMine)
            return aMine;
        return a.lastSeenAt > b.lastSeenAt;
    });
    return sorted;
}

AccountScreenModel::AccountScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                                       QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_now(std::move(now))
{
    m_sessionWatch = m_container.listen(auth::magicLinkSessionProvider, [this](const auto &) { emit changed(); });
    m_profileWatch = m_container.listen(profileProvider, [this](const auto &) { emit changed(); });
    m_devicesWatch = m_container.listen(devicesSummaryProvider, [this](const auto &) { emit changed(); });
}

QString AccountScreenModel::email() const
{
    const auto session = m_container.read(auth::magicLinkSessionProvider);
    // The session's address is the starting value; a held profile replaces it only if its own
    // address is not blank.
    QString email = session->bundle() ? session->bundle()->email.trimmed() : QString();
    if (const std::optional<api::Profile> profile = heldProfile(m_container.read(profileProvider), session->userId());
        profile && !profile->email.trimmed().isEmpty())
        email = profile->email.trimmed();
    // name() compares against this same dash to learn that there is no address, so the two
    // literals must stay equal.
    return email.isEmpty() ? QStringLiteral("—") : email;
}

QString AccountScreenModel::name() const
{
    const auto session = m_container.read(auth::magicLinkSessionProvider);
    const std::optional<api::Profile> profile = heldProfile(m_container.read(profileProvider), session->userId());
    // A blank display name counts as none, and the name is then built from the e-mail, or is the
    // translated fallback when there is no e-mail either.
    const QString name = profile ? profile->displayName().trimmed() : QString();
    if (!name.isEmpty())
        return name;
    const QString fallback = l10n::tr().account().fallbackName();
    const QString mail = email();
    return mail == QStringLiteral("—") ? fallback : account_screen::_nameFromEmail(mail, fallback);
}

QString AccountScreenModel::initials() const { return account_screen::_initialsFrom(name()); }

QString AccountScreenModel::devicesLabel() const
{
    const auto devices = m_container.read(devicesSummaryProvider);
    // The count shows only for a value without an error; while loading or after a failure the
    // plain heading is used.
    if (devices.hasValue() && !devices.hasError())
        return l10n::tr().account().sectionDevicesActive(devices.value().activeCount).toUpper();
    return l10n::tr().account().sectionDevices().toUpper();
}

QString AccountScreenModel::devicesState() const
{
    const auto devices = m_container.read(devicesSummaryProvider);
    // The error is tested first, so a failed load reads as "error" even if an earlier value is
    // still held. deviceRows() follows the same rule and returns no rows then.
    if (devices.hasError())
        return QStringLiteral("error");
    if (!devices.hasValue())
        return QStringLiteral("loading");
    return devices.value().sessions.isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
}

QString AccountScreenModel::devicesNote() const
{
    const auto texts = l10n::tr().account();
    const QString state = devicesState();
    if (state == QLatin1String("loading"))
        return texts.devicesLoading();
    if (state == QLatin1String("error"))
        return texts.devicesError();
    if (state == QLatin1String("empty"))
        return texts.devicesEmpty();
    // With "data" the rows speak for themselves and the note is empty.
    return {};
}

QVariantList AccountScreenModel::deviceRows() const
{
    const auto devices = m_container.read(devicesSummaryProvider);
    if (devices.hasError() || !devices.hasValue())
        return {};
    const api::DevicesSummary &summary = devices.value();
    const auto texts = l10n::tr().account();
    // Taken once, so that every row is measured against the same moment.
    const QDateTime now = m_now();
    QVariantList rows;
    for (const api::DeviceSession &session : sessionsThisDeviceFirst(summary)) {
        const bool current = isThisDevice(session, summary);
        QStringList meta;
        if (current)
            meta.append(texts.thisDevice());
        if (session.country && !session.country->isEmpty())
            meta.append(session.country->toUpper());
        // This device always reads as active now, whatever its last-seen time. Another session
        // with country "de" gets "DE", the dot and its relative time; without a country only the
        // time is left.
        meta.append(current ? texts.now() : account_screen::_relTime(session.lastSeenAt, now));
        rows.append(QVariantMap{{QStringLiteral("sid"), session.sid},
                                {QStringLiteral("label"), session.label},
                                {QStringLiteral("meta"), meta.join(QStringLiteral(" · "))},
                                {QStringLiteral("current"), current}});
    }
    return rows;
}

QVariantMap AccountScreenModel::texts() const
{
    const auto texts = l10n::tr().account();
    return {{QStringLiteral("title"), texts.title()},
            {QStringLiteral("tagline"), texts.tagline()},
            {QStringLiteral("sectionSignIn"), texts.sectionSignIn().toUpper()},
            {QStringLiteral("email"), texts.email()},
            {QStringLiteral("signInMethod"), texts.signInMethod()},
            {QStringLiteral("signInMethodValue"), texts.signInMethodValue()}};
}

void AccountScreenModel::back() { m_navigation.back(QStringLiteral("/settings")); }

void AccountScreenModel::openProfile()
{
    // The push callback may be unset, and calling an empty std::function would throw.
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/profile/edit"));
}

void AccountScreenModel::refresh()
{
    // A second pull during a running refresh is ignored, so only one reload runs at a time.
    if (m_refreshing)
        return;
    // Set before the coroutine starts: a QCoro task runs at once up to its first suspension, and
    // if it finished within the call, setting the flag afterwards would leave it stuck on.
    m_refreshing = true;
    emit changed();
    reloadBoth();
}

QCoro::Task<> AccountScreenModel::reloadBoth()
{
    // The model may be destroyed during a wait. The guard tells whether it still exists, and the
    // local container reference avoids reaching through `this` afterwards; the container itself
    // must outlive the coroutine.
    QPointer<AccountScreenModel> self(this);
    core::ProviderContainer &container = m_container;
    // Both are invalidated before the first wait, so the devices need not wait for the profile to
    // be marked stale.
    container.invalidate(profileProvider);
    container.invalidate(devicesSummaryProvider);
    // Errors show in the row and the card; here they only end the wait.
    try {
        auto loading = container.future(profileProvider);
        co_await std::move(loading);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Each wait has its own try block, so a failed profile load does not cut short the wait for
    // the devices.
    try {
        auto loading = container.future(devicesSummaryProvider);
        co_await std::move(loading);
    } catch (...) {
    }
    if (!self)
        co_return;
    // Reached after success and failure alike, so a failed reload also ends the refreshing state.
    m_refreshing = false;
    emit changed();
}

}  // namespace ostrel::settings
