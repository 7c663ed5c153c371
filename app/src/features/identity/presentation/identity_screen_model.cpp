/*
 * Feeds the identity page from two watched values, the profile and the devices summary. The
 * profile is kept in m_profile, which the text getters read, while the summary is read from the
 * container again whenever the session rows are built. One signal, changed, serves both: it
 * rebuilds the rows and makes QML read the notifying properties again, which is also how
 * retranslate renews the texts. The getters check for a missing profile themselves, so they can be
 * called before it has loaded.
 */
#include "features/identity/presentation/identity_screen_model.h"

#include "features/settings/application/devices_providers.h"
#include "features/settings/application/profile_providers.h"
#include "features/settings/presentation/account_formatting.h"
#include "features/settings/presentation/account_screen_model.h"
#include "features/settings/presentation/profile_edit_model.h"
#include "l10n/translations.h"

#include <QQmlEngine>
#include <QUrl>

namespace ostrel::identity {

namespace {

const QString kDash = QStringLiteral("—");

}  // namespace

// An empty now is replaced by the system clock, so m_now can be called without a check.
// IdentityScreens relies on this, as its own now is empty by default.
IdentityScreenModel::IdentityScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                                         QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_now(now ? std::move(now) : NowSource([] { return QDateTime::currentDateTime(); })),
      m_profileRetry(new ui::OstrelAsyncRetryModel(this)), m_sessionsRetry(new ui::OstrelAsyncRetryModel(this)),
      m_sessionRows(this)
{
    // Connected before anything outside can connect: Qt runs slots in the order of connection, so
    // the rows are already rebuilt when a QML binding on changed reads sessions.
    connect(this, &IdentityScreenModel::changed, this, &IdentityScreenModel::syncSessionRows);
    settings::setRetryLabels(*m_profileRetry);
    settings::setRetryLabels(*m_sessionsRetry);
    m_profileRetry->setOnRetry([this] { retryAll(); });
    m_sessionsRetry->setOnRetry([this] { retryAll(); });
    // m_profile is stored before changed is emitted, because the getters read it while the signal
    // is being handled.
    m_profileWatch = m_container.listen(settings::profileProvider, [this](const core::AsyncValue<api::Profile> &value) {
        m_profile = value;
        m_profileRetry->setValue(value);
        emit changed();
    });
    m_devicesWatch =
        m_container.listen(settings::devicesSummaryProvider, [this](const core::AsyncValue<api::DevicesSummary> &value) {
            m_sessionsRetry->setValue(value);
            emit changed();
        });
    // Takes the present values without waiting for a change. These lines emit no changed
    // themselves, hence the direct call that builds the first rows.
    m_profile = m_container.read(settings::profileProvider);
    m_profileRetry->setValue(m_profile);
    m_sessionsRetry->setValue(m_container.read(settings::devicesSummaryProvider));
    syncSessionRows();
}

const api::Profile *IdentityScreenModel::profile() const { return m_profile.valueOrNull(); }

// Without a profile the line says unverified, the same as for a profile whose e-mail is not
// verified.
QString IdentityScreenModel::statusLine() const
{
    const auto texts = l10n::tr().identity();
    const bool verified = profile() && profile()->emailVerified;
    return texts.statusLine(verified ? texts.verified() : texts.unverified());
}

QString IdentityScreenModel::cardName() const
{
    if (!profile())
        return {};
    // A display name of blanks alone counts as none: it trims to an empty text and the e-mail
    // address takes its place.
    const QString name = profile()->displayName().trimmed();
    return name.isEmpty() ? profile()->email : name;
}

QString IdentityScreenModel::userId() const
{
    return profile() && !profile()->id.isEmpty() ? profile()->id : kDash;
}

// Upper-cased here, so "en" gives "EN"; the locale row of detailRows keeps the value as the
// profile has it.
QString IdentityScreenModel::locale() const
{
    return profile() && !profile()->locale.isEmpty() ? profile()->locale.toUpper() : kDash;
}

QString IdentityScreenModel::created() const
{
    return profile() && profile()->createdAt ? settings::identity_screen::_isoDate(*profile()->createdAt) : kDash;
}

QVariantList IdentityScreenModel::detailRows() const
{
    // Without a profile there are no rows at all, rather than rows of dashes; the reference below
    // is valid only past this check.
    if (!profile())
        return {};
    const api::Profile &p = *profile();
    const auto rows = l10n::tr().identity().rows();
    const auto row = [](const char *icon, const QString &label, const QString &value, const QString &note) {
        return QVariantMap{{QStringLiteral("icon"), QString::fromLatin1(icon)},
                           {QStringLiteral("label"), label},
                           {QStringLiteral("value"), value},
                           {QStringLiteral("note"), note}};
    };
    // Measured against m_now at each read, so the phrase moves on only when the property is read
    // again. It becomes the note of the locale row.
    const QString activity = p.lastSeenAt ? rows.lastActive(settings::identity_screen::_humanTime(*p.lastSeenAt, m_now()))
                                          : rows.noActivity();
    return {row("mail", rows.email(), p.email, p.emailVerified ? rows.emailVerifiedNote() : rows.emailUnverifiedNote()),
            row("card", rows.userId(), p.id.isEmpty() ? kDash : p.id, rows.userIdNote()),
            row("phone", rows.locale(), p.locale.isEmpty() ? kDash : p.locale, activity)};
}

QVariant IdentitySessionRow::value(int role) const
{
    switch (role) {
    case SidRole: return key;
    case CurrentRole: return current;
    case KindRole: return kind;
    case LabelRole: return label;
    case LastActiveRole: return lastActive;
    case LastRole: return last;
    default: return {};
    }
}

QHash<int, QByteArray> IdentitySessionRow::roleNames()
{
    // QML delegates bind to these names. A role added here also needs its case in value(), which
    // answers an unknown role with an invalid QVariant.
    return {{SidRole, "sid"},     {CurrentRole, "current"},       {KindRole, "kind"},
            {LabelRole, "label"}, {LastActiveRole, "lastActive"}, {LastRole, "last"}};
}

// Builds the whole list anew and hands it to m_sessionRows. When the container has no summary to
// give, the list stays empty, and so do the rows.
void IdentityScreenModel::syncSessionRows()
{
    QList<IdentitySessionRow> rows;
    const auto devices = m_container.read(settings::devicesSummaryProvider);
    if (const api::DevicesSummary *summary = devices.valueOrNull()) {
        const auto texts = l10n::tr().identity();
        // Read once, so that the times of all rows are measured from the same instant.
        const QDateTime now = m_now();
        rows.reserve(summary->sessions.size());
        for (const api::DeviceSession &session : summary->sessions) {
            const bool current = settings::isThisDevice(session, *summary);
            // The values fill the fields in their declared order, and last keeps its default of
            // false. Kind, label and lastActive are all QString, so swapping them in the struct
            // would still compile but mix up the texts.
            rows.append({session.sid, current, current ? texts.thisDevice() : texts.device(), session.label,
                         texts.rows().lastActive(settings::identity_screen::_humanTime(session.lastSeenAt, now))});
        }
    }
    // Of three sessions only the third gets the flag. It counts in the comparison of rows, so when
    // a fourth is appended the third row differs as well. The check is needed because last() must
    // not be called on an empty list.
    if (!rows.isEmpty())
        rows.last().last = true;
    m_sessionRows.update(std::move(rows));
}

QVariantList IdentityScreenModel::sessions() const
{
    // Made from the rows already built, not from the container, so both forms of the list agree.
    // The last flag is left out of the maps.
    QVariantList list;
    for (const IdentitySessionRow &row : m_sessionRows.rows()) {
        list.append(QVariantMap{
            {QStringLiteral("sid"), row.key},
            {QStringLiteral("current"), row.current},
            {QStringLiteral("kind"), row.kind},
            {QStringLiteral("label"), row.label},
            {QStringLiteral("lastActive"), row.lastActive},
        });
    }
    return list;
}

QVariantMap IdentityScreenModel::texts() const
{
    const auto texts = l10n::tr().identity();
    return {{QStringLiteral("title"), texts.title()},
            {QStringLiteral("createNew"), texts.createNewIdentity()},
            {QStringLiteral("comingSoon"), texts.createComingSoon()},
            {QStringLiteral("cardEyebrow"), texts.cardEyebrow()},
            {QStringLiteral("cardType"), texts.cardType()},
            {QStringLiteral("sessions"), texts.sessions()},
            {QStringLiteral("noActiveSessions"), texts.noActiveSessions()},
            {QStringLiteral("manageDevices"), texts.manageDevices()}};
}

void IdentityScreenModel::manageDevices()
{
    // The navigation may come without a push; the call then does nothing.
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/devices"));
}

void IdentityScreenModel::retryAll()
{
    m_container.invalidate(settings::profileProvider);
    m_container.invalidate(settings::devicesSummaryProvider);
}

IdentityScreens::IdentityScreens(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                                 QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_now(std::move(now))
{
}

IdentityScreenModel *IdentityScreens::identityModel(QObject *owner)
{
    return new IdentityScreenModel(m_container, m_navigation, m_now, owner);
}

void registerIdentityQmlTypes(IdentityScreens *screens)
{
    const char *uri = "Ostrel.Identity";
    qmlRegisterSingletonInstance(uri, 1, 0, "IdentityScreens", screens);
}

QUrl identityScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/identity/OstrelIdentityScreen.qml")); }

}  // namespace ostrel::identity
