/*
 * Builds what the settings home shows from the app's providers and carries out its taps. Changes
 * in the watched providers, the platform brightness and the followed VPN engine come together in
 * one changed signal, which rebuilds the sections and makes the page read its properties again.
 * The rebuilt rows go into keyed rows models that live as long as their section is shown. Theme,
 * developer mode and sign-out write back through providers, and their outcome reaches the user
 * through a toast looked up for the page. The two coroutines here are started and not awaited, so
 * they handle their own failures and hold what they need after a suspension.
 */
#include "features/settings/presentation/settings_home_model.h"

#include "core/platform/app_info.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/mail/application/mail_providers.h"
#include "features/settings/application/devices_providers.h"
#include "features/settings/application/profile_providers.h"
#include "features/settings/application/settings_app_sources.h"
#include "features/settings/presentation/account_formatting.h"
#include "features/settings/presentation/settings_save_notice.h"
#include "features/support/application/support_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/presentation/vpn_dev_mode.h"
#include "l10n/translations.h"
#include "ui/ostrel/primitives/ostrel_icon.h"
#include "ui/ostrel/primitives/platform_brightness.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QDebug>
#include <QPointer>
#include <QSet>

namespace ostrel::settings {

namespace {

using namespace std::chrono_literals;
using ui::OstrelIconName;

// Stands for a value not known yet. It is also a marker: name() compares the result of email()
// with it, so both must use this same constant.
const QString kEllipsis = QStringLiteral("…");

// The mode applies at once; a refused write keeps it for this run, and the notice says so.
QCoro::Task<> storeThemeMode(std::shared_ptr<ui::OstrelThemeController> controller, ui::OstrelMode mode,
                             std::shared_ptr<SettingsSaveNotice> notice, SettingsToast toast)
{
    // The caller drops the returned task, so nobody would see an exception that left this
    // coroutine; it is caught and logged here. The parameters are taken by value because the write
    // may finish after the caller has returned.
    try {
        co_await controller->setMode(mode);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[settings] theme mode not stored: %1").arg(QString::fromUtf8(error.what()));
        // Only a refused store write means that the change will be lost at the next start, so
        // other failures are logged without a notice.
        if (dynamic_cast<const platform::PreferencesWriteError *>(&error))
            notice->changeNotSaved(toast, QString::fromLatin1(ui::kThemeModeKey));
    }
}

// There are two layers to get through: the async state may hold no value yet, and a value that has
// arrived may still be an empty optional, which means no user. Both count as not signed in.
bool olderSessionHasUser(const core::AsyncValue<std::optional<auth::AuthState>> &state)
{
    const auto *value = state.valueOrNull();
    return value && value->has_value();
}

// The rows below are written with designated initializers, which must follow the order of these
// fields; moving a field breaks those lists. Fields left out keep their defaults, so a plain row
// needs no trailing and gets the chevron.
struct RowSpec {
    QString id;
    int icon = -1;
    QString glyph;
    QString title;
    QString subtitle;
    QString value;
    QString tint;
    QString trailing = QStringLiteral("chevron");

    QVariantMap toMap(bool last) const
    {
        return {{QStringLiteral("id"), id},           {QStringLiteral("icon"), icon},
                {QStringLiteral("glyph"), glyph},     {QStringLiteral("title"), title},
                {QStringLiteral("subtitle"), subtitle}, {QStringLiteral("value"), value},
                {QStringLiteral("tint"), tint},       {QStringLiteral("trailing"), trailing},
                {QStringLiteral("last"), last}};
    }
};

// Marks the final row as last: with three rows, i = 2 gives 2 + 1 == 3, so only the third map
// carries true. Adding a row at the end therefore also changes the map of the row before it.
QList<ui::OstrelMapRow> mapRows(const std::vector<RowSpec> &rows)
{
    QList<ui::OstrelMapRow> list;
    list.reserve(qsizetype(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        list.append({rows[i].id, rows[i].toMap(i + 1 == rows.size())});
    return list;
}

// Where each row leads.
QString routeOf(const QString &id)
{
    static const QHash<QString, QString> routes{
        {QStringLiteral("devices"), QStringLiteral("/settings/devices")},
        {QStringLiteral("invoices"), QStringLiteral("/settings/invoices")},
        {QStringLiteral("deleteAccount"), QStringLiteral("/settings/delete-account")},
        {QStringLiteral("mail"), QStringLiteral("/mail")},
        {QStringLiteral("callPlan"), QStringLiteral("/call/plan")},
        {QStringLiteral("killSwitch"), QStringLiteral("/settings/kill-switch")},
        {QStringLiteral("notifications"), QStringLiteral("/settings/notifications")},
        {QStringLiteral("help"), QStringLiteral("/settings/help")},
        {QStringLiteral("developer"), QStringLiteral("/settings/developer")},
    };
    // An id without an entry gives an empty string, which tapRow() takes as nothing to open. The
    // "appearance" row relies on this, as its choice is made in the row itself.
    return routes.value(id);
}

}  // namespace

QVariant SettingsSectionRow::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case TitleRole: return title;
    // The rows model is handed over as a plain QObject pointer, the form in which QML can take it
    // from a variant and use it as a model.
    case RowsRole: return QVariant::fromValue(static_cast<QObject *>(rows));
    default: return {};
    }
}

QHash<int, QByteArray> SettingsSectionRow::roleNames()
{
    return {{KeyRole, "key"}, {TitleRole, "title"}, {RowsRole, "rows"}};
}

bool VersionTapStreak::tap(const QDateTime &now)
{
    // The window is measured from the first tap, not from the previous one. With a start at 0 ms,
    // a tap at 3000 ms still counts, while one at 3001 ms becomes tap one of a new streak. A
    // negative distance means the clock was set back, and that also starts again instead of
    // leaving the window open for long.
    if (!m_start || m_start->msecsTo(now) > kWindowMs || m_start->msecsTo(now) < 0) {
        m_start = now;
        m_count = 1;
        return false;
    }
    if (++m_count < kTaps)
        return false;
    // Clearing both the count and the start makes the eighth tap the first of a new streak, so
    // switching the mode back takes seven more taps.
    m_count = 0;
    m_start.reset();
    return true;
}

SettingsHomeModel::SettingsHomeModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                                     SettingsToasts toasts, DevModeToggle toggleDevMode, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_now(std::move(now)),
      m_toasts(std::move(toasts)), m_toggleDevMode(std::move(toggleDevMode))
{
    // Connected before anything else can listen to this model. Qt calls slots in the order of
    // connection, so the sections are already rebuilt when a later listener reacts to the same
    // signal.
    connect(this, &SettingsHomeModel::changed, this, &SettingsHomeModel::refreshSections);
    const auto changedAny = [this](const auto &) { emit changed(); };
    // The subscriptions are kept in a member so that they last as long as the model. A provider
    // that a getter or buildSections() comes to read needs its own line here, or the page will
    // keep showing the old value.
    m_watches.push_back(m_container.listen(auth::magicLinkSignedInProvider, changedAny));
    m_watches.push_back(m_container.listen(auth::magicLinkSessionProvider, changedAny));
    m_watches.push_back(m_container.listen(auth::authControllerProvider, changedAny));
    m_watches.push_back(m_container.listen(profileProvider, changedAny));
    m_watches.push_back(m_container.listen(devicesSummaryProvider, changedAny));
    m_watches.push_back(m_container.listen(currentDeviceLabelProvider, changedAny));
    m_watches.push_back(m_container.listen(ui::ostrelThemeProvider, changedAny));
    m_watches.push_back(m_container.listen(mail::mailOverviewProvider, changedAny));
    m_watches.push_back(m_container.listen(support::ticketsUnreadProvider, changedAny));
    m_watches.push_back(m_container.listen(settingsCallRowProvider, changedAny));
    m_watches.push_back(m_container.listen(vpn::devModeProvider, changedAny));
    m_watches.push_back(m_container.listen(settingsFeatureSwitchesProvider, changedAny));
    connect(ui::PlatformBrightness::instance(), &ui::PlatformBrightness::changed, this, &SettingsHomeModel::changed);
    followEngine();
    // Connecting emits nothing, so the first set of sections has to be built by hand.
    refreshSections();
}

void SettingsHomeModel::followEngine()
{
    // The engine is read only while the kill-switch row is shown.
    if (!m_container.read(vpn::vpnKillSwitchTestModeProvider))
        return;
    try {
        auto engine = m_container.read(vpn::v2rayEngineProvider);
        // Made once, from the constructor. The engine's changes then go through the same signal as
        // the providers' and refresh the on or off line of the kill-switch row.
        m_engineChanges = connect(engine.get(), &vpn::V2rayEngine::changed, this, &SettingsHomeModel::changed);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[settings] no VPN engine for the kill-switch row: %1")
                                    .arg(QString::fromUtf8(error.what()));
    }
}

// Either session is enough, so sign-out has to end both before this turns false.
bool SettingsHomeModel::signedIn() const
{
    return m_container.read(auth::magicLinkSignedInProvider) ||
           olderSessionHasUser(m_container.read(auth::authControllerProvider));
}

bool SettingsHomeModel::profileLoading() const
{
    const auto profile = m_container.read(profileProvider);
    // True only for the first load. While a profile already held is being fetched again, the page
    // goes on showing it instead of falling back to a loading state.
    return profile.isLoading() && !profile.hasValue();
}

// Tries the held profile first, then the address in the session's own bundle, and last the
// ellipsis. Addresses are trimmed before the check, so one made of blanks counts as missing and
// the next source is tried.
QString SettingsHomeModel::email() const
{
    const auto session = m_container.read(auth::magicLinkSessionProvider);
    if (const std::optional<api::Profile> profile = heldProfile(m_container.read(profileProvider), session->userId());
        profile && !profile->email.trimmed().isEmpty())
        return profile->email.trimmed();
    const QString own = session->bundle() ? session->bundle()->email.trimmed() : QString();
    return own.isEmpty() ? kEllipsis : own;
}

// Prefers the profile's display name, then a name made from the email address, then the translated
// fallback. initials() builds on this result, so the letters follow whichever name is shown.
QString SettingsHomeModel::name() const
{
    const auto session = m_container.read(auth::magicLinkSessionProvider);
    const std::optional<api::Profile> profile = heldProfile(m_container.read(profileProvider), session->userId());
    const QString name = profile ? profile->displayName().trimmed() : QString();
    if (!name.isEmpty())
        return name;
    const QString fallback = l10n::tr().settings().profileFallbackName();
    const QString line = email();
    // The ellipsis is a placeholder and not an address, so it must not reach the helper that
    // derives a name from an email.
    return line == kEllipsis ? fallback : account_screen::_nameFromEmail(line, fallback);
}

QString SettingsHomeModel::initials() const { return account_screen::_initialsFrom(name()); }

QString SettingsHomeModel::deviceLine() const
{
    const auto label = m_container.read(currentDeviceLabelProvider);
    QString device = kEllipsis;
    // An error wins over a label still held from before and shows a dash; the ellipsis stays only
    // while there is neither a label nor an error.
    if (label.hasValue() && !label.hasError())
        device = label.value();
    else if (label.hasError())
        device = QStringLiteral("—");
    const auto summary = m_container.read(devicesSummaryProvider);
    // The count of other sessions is added only when it is settled. During a reload or after an
    // error the line shows the device alone, not a count that may be out of date.
    if (!summary.hasValue() || summary.isLoading() || summary.hasError())
        return device;
    const auto texts = l10n::tr().settings();
    const qint64 others = summary.value().otherCount;
    if (others == 0)
        return texts.devicesNoOtherSessions(device);
    // Zero, one and more have texts of their own: a count of 1 takes the singular text, and 3
    // passes the number on to the plural one.
    if (others == 1)
        return texts.devicesOtherSessionsOne(device);
    return texts.devicesOtherSessionsOther(device, others);
}

// Two active devices with a limit of 5 give "2/5". Without a summary or without a limit there is
// no fraction to show, and the row's value stays empty. Unlike deviceLine(), this keeps the held
// numbers during a reload.
std::optional<QString> SettingsHomeModel::devicesValue() const
{
    const auto summary = m_container.read(devicesSummaryProvider);
    if (!summary.hasValue() || !summary.value().limit)
        return std::nullopt;
    return QStringLiteral("%1/%2").arg(summary.value().activeCount).arg(*summary.value().limit);
}

// Each section's rows go to its own rows model first, so that the section itself changes only
// when its title does.
void SettingsHomeModel::refreshSections()
{
    QList<SettingsSectionRow> sections;
    QSet<QString> shown;
    for (BuiltSection &built : buildSections()) {
        // A reference into the hash: a new key gets a null entry, which is then filled in place.
        // Section keys must be unique within one build, since two sections with the same key would
        // write into the same rows model.
        ui::KeyedRows<ui::OstrelMapRow> *&rows = m_sectionRows[built.key];
        if (!rows)
            rows = new ui::KeyedRows<ui::OstrelMapRow>(this);
        rows->update(std::move(built.rows));
        shown.insert(built.key);
        sections.append({built.key, built.title, rows});
    }
    // The sections list is updated before unused rows models are dropped, so a section has left
    // the list by the time its model goes.
    m_sections.update(std::move(sections));
    m_sectionRows.removeIf([&shown](const auto &entry) {
        if (shown.contains(entry.key()))
            return false;
        // Deletion waits for the event loop, because this can run inside a signal while a view is
        // still working with the model. After sign-out the build is empty and all entries go;
        // signing in again creates new models.
        entry.value()->deleteLater();
        return true;
    });
}

// Reads the current state and changes nothing in the model, so it can run on each changed signal.
// The order of the appends is the order on the page. Account, VPN and App are present whenever
// someone is signed in, while Mail and the phone line depend on their feature switches.
QList<SettingsHomeModel::BuiltSection> SettingsHomeModel::buildSections() const
{
    if (!signedIn())
        return {};
    const auto texts = l10n::tr().settings();
    const QMap<QString, bool> switches = m_container.read(settingsFeatureSwitchesProvider);
    QList<BuiltSection> list;
    const auto section = [](const QString &key, const QString &title, const std::vector<RowSpec> &rows) {
        return BuiltSection{key, title.toUpper(), mapRows(rows)};
    };

    list.append(section(QStringLiteral("account"), texts.sectionAccount(),
                        {{.id = QStringLiteral("devices"), .glyph = QStringLiteral("laptop"), .title = texts.devices(),
                          .subtitle = deviceLine(), .value = devicesValue().value_or(QString())},
                         {.id = QStringLiteral("invoices"), .glyph = QStringLiteral("document"), .title = texts.invoices(),
                          .subtitle = texts.invoicesSubtitle()},
                         {.id = QStringLiteral("deleteAccount"), .glyph = QStringLiteral("cross"),
                          .title = texts.deleteAccount(), .subtitle = texts.deleteAccountSubtitle()}}));

    if (settingsFeatureOn(switches, QStringLiteral("mail"))) {
        QString aliases;
        const auto overview = m_container.read(mail::mailOverviewProvider);
        // The pointer may be null and what it points to may be empty, so both are checked before
        // the counts are read. Without an overview, or with an alias limit of 0, the subtitle
        // stays blank.
        if (const auto *value = overview.valueOrNull(); value && *value && (*value)->aliasLimit > 0)
            aliases = texts.mailAliases((*value)->aliasCount, (*value)->aliasLimit, (*value)->domain);
        list.append(section(QStringLiteral("mail"), texts.sectionMail(),
                            {{.id = QStringLiteral("mail"), .icon = int(OstrelIconName::Mail),
                              .title = l10n::tr().mail().title(), .subtitle = aliases}}));
    }

    // The phone line's group: one row that sums up its numbers and balance.
    if (settingsFeatureOn(switches, QStringLiteral("call"))) {
        const SettingsCallRow row = m_container.read(settingsCallRowProvider);
        list.append(section(QStringLiteral("settings-call-group"), l10n::tr().call().settings().section(),
                            {{.id = QStringLiteral("callPlan"), .icon = int(OstrelIconName::Phone),
                              .title = l10n::tr().call().plan().screenTitle(),
                              .subtitle = row.subtitle.isEmpty() ? l10n::tr().featureUnavailable().title() : row.subtitle,
                              .value = row.value}}));
    }

    std::vector<RowSpec> vpnRows;
    // The switch and the test mode hide only the kill-switch row. The section itself stays,
    // because resetting the VPN must be offered with the feature turned off too.
    if (settingsFeatureOn(switches, QStringLiteral("vpn")) && m_container.read(vpn::vpnKillSwitchTestModeProvider)) {
        bool on = false;
        try {
            // Reading the engine provider can throw, and an exception here would stop the whole
            // rebuild. The row then shows the kill switch as off, and the failure is not logged on
            // each rebuild.
            on = m_container.read(vpn::v2rayEngineProvider)->killSwitch();
        } catch (const std::exception &) {
        }
        vpnRows.push_back({.id = QStringLiteral("killSwitch"), .icon = int(OstrelIconName::Globe), .title = texts.killSwitch(),
                           .subtitle = on ? l10n::tr().killSwitchPage().on() : l10n::tr().killSwitchPage().off()});
    }
    // This id has no route on purpose; tapRow() answers it with the signal for the reset sheet.
    vpnRows.push_back({.id = QStringLiteral("resetVpn"), .glyph = QStringLiteral("refresh"), .title = texts.resetVpn(),
                       .subtitle = texts.resetVpnSubtitle(), .tint = QStringLiteral("danger")});
    list.append(section(QStringLiteral("vpn"), texts.sectionVpn(), vpnRows));

    const int mode = themeMode();
    QString appearance;
    QString appearanceGlyph;
    switch (ui::OstrelMode(mode)) {
    case ui::OstrelMode::Light:
        appearance = texts.appearanceLight();
        appearanceGlyph = QStringLiteral("sun");
        break;
    case ui::OstrelMode::Dark:
        appearance = texts.appearanceDark();
        appearanceGlyph = QStringLiteral("moon");
        break;
    case ui::OstrelMode::System:
        // The system choice also names the look it gives at the moment, dark or light. That is why
        // the constructor follows PlatformBrightness: the text must change with the system even
        // though the stored mode does not.
        appearance = texts.appearanceSystem(ui::PlatformBrightness::instance()->isDark() ? texts.appearanceDark()
                                                                                          : texts.appearanceLight());
        appearanceGlyph = QStringLiteral("monitor");
        break;
    }
    std::vector<RowSpec> appRows{
        {.id = QStringLiteral("appearance"), .glyph = appearanceGlyph, .title = texts.appearance(), .subtitle = appearance,
         .trailing = QStringLiteral("segment")},
        // The live-activity line is for iOS; this desktop shows none.
        {.id = QStringLiteral("notifications"), .icon = int(OstrelIconName::User), .title = texts.notifications()},
        {.id = QStringLiteral("help"), .icon = int(OstrelIconName::Mail), .title = texts.helpDocs(),
         .subtitle = texts.helpDocsSubtitle(),
         .trailing = m_container.read(support::ticketsUnreadProvider).count >= 1 ? QStringLiteral("badge")
                                                                                 : QStringLiteral("chevron")},
    };
    // Turning developer mode on or off with the version taps changes this provider, and the
    // rebuild that follows adds or removes the row.
    if (m_container.read(vpn::devModeProvider))
        appRows.push_back({.id = QStringLiteral("developer"), .icon = int(OstrelIconName::Settings),
                           .title = QStringLiteral("Developer"), .trailing = QStringLiteral("dev")});
    list.append(section(QStringLiteral("app"), texts.sectionApp(), appRows));
    return list;
}

int SettingsHomeModel::themeMode() const
{
    const auto prefs = m_container.read(ui::ostrelThemeProvider);
    // Until the stored preferences have been read, the mode counts as following the system.
    return int(prefs.hasValue() ? prefs.value().mode : ui::OstrelMode::System);
}

QString SettingsHomeModel::versionText() const
{
    const QString version = platform::appVersion();
    if (version.isEmpty())
        return kEllipsis;
    // Version 1.2.0 with build 45 reads "V1.2.0 · BUILD 45": upper-casing comes last and takes in
    // the leading v and any letters in the two values.
    return QStringLiteral("v%1 · build %2").arg(version, platform::appBuildNumber()).toUpper();
}

QVariantMap SettingsHomeModel::texts() const
{
    const auto texts = l10n::tr().settings();
    return {{QStringLiteral("title"), texts.title()},
            {QStringLiteral("resetVpn"), texts.resetVpn()},
            {QStringLiteral("themeSystem"), texts.system()},
            {QStringLiteral("themeLight"), texts.appearanceLight()},
            {QStringLiteral("themeDark"), texts.appearanceDark()},
            {QStringLiteral("signOut"), l10n::tr().common().signOut()},
            {QStringLiteral("newReply"), l10n::tr().support().ticket().newReply()}};
}

// The reset is the one row handled by a signal, since the page owns the sheet. Other ids go
// through the route table, and an id without a route, or a navigation without push, makes the tap
// do nothing.
void SettingsHomeModel::tapRow(const QString &id)
{
    if (id == QLatin1String("resetVpn")) {
        emit resetSheetRequested();
        return;
    }
    const QString route = routeOf(id);
    if (!route.isEmpty() && m_navigation.push)
        m_navigation.push(route);
}

void SettingsHomeModel::openProfile()
{
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/settings/profile/edit"));
}

void SettingsHomeModel::setThemeMode(int mode, QQuickItem *page)
{
    // The number comes from QML and is cast to the enum below, so values outside it are dropped
    // first. The check relies on Dark being the lowest and System the highest value of OstrelMode.
    if (mode < int(ui::OstrelMode::Dark) || mode > int(ui::OstrelMode::System))
        return;
    // The toast is looked up now, while the page is at hand; the coroutine gets the resulting
    // toast and not the page pointer. The task is dropped, and the coroutine runs on to its end by
    // itself.
    storeThemeMode(m_container.notifier(ui::ostrelThemeProvider), ui::OstrelMode(mode),
                   m_container.read(settingsSaveNoticeProvider), m_toasts ? m_toasts(page) : SettingsToast{});
}

void SettingsHomeModel::tapVersion(QQuickItem *page)
{
    if (!m_streak.tap(m_now()))
        return;
    auto prefs = m_container.read(platform::sharedPreferencesProvider);
    // Worked out before the toggle is tried: if the store refuses the write, the toggle throws and
    // returns nothing, and this opposite of the current value is the one to apply.
    bool on = !m_container.read(vpn::devModeProvider);
    bool stored = true;
    try {
        on = m_toggleDevMode(*prefs);
    } catch (const platform::PreferencesWriteError &error) {
        // The new value holds for this run; the next start reads the old one.
        qWarning().noquote() << QStringLiteral("[settings] developer mode not stored: %1").arg(QString::fromUtf8(error.what()));
        stored = false;
    }
    // Set on both paths, after a stored toggle and after a refused one, so the running app follows
    // the tap either way.
    m_container.notifier(vpn::devModeProvider)->set(on);
    const SettingsToast toast = m_toasts ? m_toasts(page) : SettingsToast{};
    if (toast) {
        const auto texts = l10n::tr().settings();
        toast(on ? texts.devModeOn() : texts.devModeOff(), ui::OstrelToastKind::Info, 2s);
    }
    // Comes after the toast about the new mode, so the user first learns what changed and then
    // that it will not last.
    if (!stored)
        m_container.read(settingsSaveNoticeProvider)->changeNotSaved(toast, QStringLiteral("ostrel.dev_mode_override"));
}

void SettingsHomeModel::signOut(QQuickItem *page)
{
    // A second tap during a running sign-out is ignored. The flag is raised before the coroutine
    // starts, because its first part runs at once, up to the first suspension.
    if (m_signingOut)
        return;
    m_signingOut = true;
    emit changed();
    runSignOut(m_toasts ? m_toasts(page) : SettingsToast{});
}

QCoro::Task<> SettingsHomeModel::runSignOut(SettingsToast toast)
{
    // The model may be destroyed while the sign-out waits. What is needed later is therefore taken
    // out of the members before the first co_await, and the guarded pointer tells whether the
    // model is still there. The container is held by reference and must outlive the coroutine.
    QPointer<SettingsHomeModel> self(this);
    core::ProviderContainer &container = m_container;
    const SettingsNavigation navigation = m_navigation;
    // Noted before the first session is ended, so that the decision about the second logout rests
    // on the state at the time of the tap.
    const bool olderHadUser = olderSessionHasUser(container.read(auth::authControllerProvider));
    std::exception_ptr failure;
    try {
        auto session = container.read(auth::magicLinkSessionProvider);
        co_await session->signOut();
        if (olderHadUser) {
            auto older = container.notifier(auth::authControllerProvider);
            co_await older->logout();
        }
    } catch (...) {
        // Keeping the exception lets success and failure share the step below that lowers the
        // signing-out flag. If the first sign-out throws, the older session's logout is not tried.
        failure = std::current_exception();
    }
    if (self) {
        m_signingOut = false;
        emit changed();
    }
    if (failure) {
        // After a failure the user stays on the page and can try again, as the flag is already
        // lowered. Only a general line goes to the log; the reason is turned into a friendly text
        // for the toast.
        qWarning().noquote() << QStringLiteral("[settings] sign-out failed");
        if (toast)
            toast(ui::friendlyErrorText(failure), ui::OstrelToastKind::Error, ui::kToastDuration);
        co_return;
    }
    // Uses the local copy, so the move to the home page happens even if the model is gone by now.
    if (navigation.go)
        navigation.go(QStringLiteral("/home"));
    if (toast)
        toast(l10n::tr().common().signedOut(), ui::OstrelToastKind::Success, ui::kToastDuration);
}

}  // namespace ostrel::settings
