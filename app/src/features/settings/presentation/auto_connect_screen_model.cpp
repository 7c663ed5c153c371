/*
 * Backs the auto-connect page by reading the rule from its provider on each call and writing every
 * change back through the controller. Getters go through state(), and the setters hand one changed
 * field to save(), which copies the current rule and starts storing it without waiting. Trusting
 * the current Wi-Fi is a longer path: trustCurrent() starts askFirst(), which either reads the
 * network at once or parks the toast and asks the page, and answerLocationQuestion() then resumes
 * it. Both coroutines may outlive the model, so they check a QPointer after waiting and before
 * touching members.
 */
#include "features/settings/presentation/auto_connect_screen_model.h"

#include "l10n/translations.h"

#include <QDebug>
#include <QPointer>

namespace ostrel::settings {

namespace {

using namespace std::chrono_literals;

// Stored in the background; the controller keeps the new rule even when storing fails.
QCoro::Task<> store(std::shared_ptr<vpn::AutoConnectController> controller, vpn::AutoConnectSettings settings)
{
    // Covers a throw from the call itself as well as one from the awaited task. Nobody waits for
    // this coroutine, so the log line is the only trace of a failure.
    try {
        auto saving = controller->save(std::move(settings));
        co_await std::move(saving);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[settings] auto-connect rule not stored: %1").arg(QString::fromUtf8(error.what()));
    }
}

}  // namespace

AutoConnectScreenModel::AutoConnectScreenModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                               SettingsToasts toasts, platform::AppLifecycle &lifecycle, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_toasts(std::move(toasts))
{
    // Any change of the rule or its status is passed on as one signal, which makes the page read
    // all its properties again.
    m_watch = m_container.listen(vpn::autoConnectProvider, [this](const auto &) { emit changed(); });
    m_container.notifier(vpn::autoConnectProvider)->refreshStatus();
    // The status can change while the app is in the background, so it is asked again on each
    // return. With this model as the context object, the connection ends when the model is
    // destroyed.
    connect(&lifecycle, &platform::AppLifecycle::stateChanged, this, [this](platform::AppLifecycleState state) {
        if (state == platform::AppLifecycleState::Resumed)
            m_container.notifier(vpn::autoConnectProvider)->refreshStatus();
    });
}

// While the provider has no value, or holds an error, the getters see a default-constructed state
// instead of failing.
vpn::AutoConnectState AutoConnectScreenModel::state() const
{
    const auto value = m_container.read(vpn::autoConnectProvider);
    return value.hasValue() && !value.hasError() ? value.value() : vpn::AutoConnectState{};
}

// The section name followed by the number of names: with three trusted networks the label ends in
// " · 3".
QString AutoConnectScreenModel::trustedLabel() const
{
    return l10n::tr().autoConnectPage().sectionTrusted() + QStringLiteral(" · ") + QString::number(trusted().size());
}

// The body under the master switch depends on enabled(), so these texts must be read again after a
// change of the rule, not only after a change of language.
QVariantMap AutoConnectScreenModel::texts() const
{
    const auto t = l10n::tr().autoConnectPage();
    return {{QStringLiteral("title"), t.title()},
            {QStringLiteral("intro"), t.intro()},
            {QStringLiteral("masterBody"), enabled() ? t.masterBody() : t.masterOffBody()},
            {QStringLiteral("paused"), t.paused()},
            {QStringLiteral("notReady"), t.notReady()},
            {QStringLiteral("sectionWifi"), t.sectionWifi()},
            {QStringLiteral("wifiAll"), t.wifiAll()},
            {QStringLiteral("wifiAllBody"), t.wifiAllBody()},
            {QStringLiteral("wifiUntrusted"), t.wifiUntrusted()},
            {QStringLiteral("wifiUntrustedBody"), t.wifiUntrustedBody()},
            {QStringLiteral("wifiNever"), t.wifiNever()},
            {QStringLiteral("wifiNeverBody"), t.wifiNeverBody()},
            {QStringLiteral("sectionCellular"), t.sectionCellular()},
            {QStringLiteral("cellular"), t.cellular()},
            {QStringLiteral("cellularBody"), t.cellularBody()},
            {QStringLiteral("trustCurrent"), QStringLiteral("+ ") + t.trustCurrent()},
            {QStringLiteral("openNotTrusted"), t.openNotTrusted()},
            {QStringLiteral("namePlaceholder"), t.namePlaceholder()},
            {QStringLiteral("add"), t.add()},
            {QStringLiteral("deleteTrusted"), t.deleteTrusted()},
            {QStringLiteral("trustedHint"), t.trustedHint()},
            {QStringLiteral("sectionStartup"), t.sectionStartup()},
            {QStringLiteral("boot"), t.boot()},
            {QStringLiteral("bootBody"), t.bootBody()},
            {QStringLiteral("locationTitle"), t.locationTitle()},
            {QStringLiteral("locationBody"), t.locationBody()},
            {QStringLiteral("continueLabel"), t.continueLabel()},
            {QStringLiteral("cancel"), l10n::tr().common().cancel()}};
}

void AutoConnectScreenModel::save(const vpn::AutoConnectSettings::Changes &changes)
{
    // The task is dropped on purpose of not waiting: the coroutine holds its own shared pointer to
    // the controller and its own settings, so storing goes on even if this model is destroyed.
    store(m_container.notifier(vpn::autoConnectProvider), state().settings.copyWith(changes));
}

// Has no enabled() check, unlike the other setters, because it is the one that must work while the
// rule is off.
void AutoConnectScreenModel::setEnabled(bool enabled) { save({.enabled = enabled}); }

void AutoConnectScreenModel::setWifi(int wifi)
{
    // The page passes a plain int, so the range is checked before the cast. This relies on all
    // being the first enumerator and never the last; a new one must go between them.
    if (!enabled() || wifi < int(vpn::AutoConnectWifi::all) || wifi > int(vpn::AutoConnectWifi::never))
        return;
    save({.wifi = vpn::AutoConnectWifi(wifi)});
}

void AutoConnectScreenModel::setCellular(bool cellular)
{
    if (enabled())
        save({.cellular = cellular});
}

void AutoConnectScreenModel::setOnBoot(bool onBoot)
{
    if (enabled())
        save({.onBoot = onBoot});
}

void AutoConnectScreenModel::removeTrusted(const QString &name)
{
    if (!enabled())
        return;
    QStringList names = trusted();
    // Removes the first equal name only. An unknown name leaves the list as it was, and the rule
    // is still saved.
    names.removeOne(name);
    save({.trusted = names});
}

bool AutoConnectScreenModel::addName(const QString &text)
{
    // "  Home " is stored as "Home", and a text of spaces alone counts as empty and returns false.
    const QString name = text.trimmed();
    if (!enabled() || name.isEmpty())
        return false;
    save({.trusted = trusted() << name});
    return true;
}

void AutoConnectScreenModel::trustCurrent(QQuickItem *page)
{
    if (!trustUsable())
        return;
    // The toast is bound to the page here, before any waiting, so the coroutines need no page
    // pointer. Without a toast source it is empty, which is why each use tests it first.
    askFirst(m_toasts ? m_toasts(page) : SettingsToast{});
}

QCoro::Task<> AutoConnectScreenModel::askFirst(SettingsToast toast)
{
    QPointer<AutoConnectScreenModel> self(this);
    const vpn::WifiPlatform wifi = m_container.read(vpn::wifiPlatformProvider);
    // Stays false when the check throws, so a failed check leads to the question just like a
    // missing permission.
    bool granted = false;
    try {
        granted = co_await wifi.locationPermissionGranted();
    } catch (const std::exception &) {
    }
    // The page may have closed during the wait; from here on members are used.
    if (!self)
        co_return;
    if (!granted) {
        // Both members are set before the signal, since a directly connected handler may call
        // answerLocationQuestion() while the signal is still being emitted.
        m_pendingToast = toast;
        m_awaitingAnswer = true;
        emit locationQuestionAsked();
        co_return;
    }
    auto reading = readAndTrust(toast);
    co_await std::move(reading);
}

void AutoConnectScreenModel::answerLocationQuestion(bool confirmed)
{
    // Drops an answer without an open question, such as a second call for the same dialog.
    if (!m_awaitingAnswer)
        return;
    m_awaitingAnswer = false;
    // Takes the toast out and leaves the member empty, so nothing of this question remains for the
    // next one.
    const SettingsToast toast = std::exchange(m_pendingToast, {});
    if (confirmed)
        readAndTrust(toast);
}

QCoro::Task<> AutoConnectScreenModel::readAndTrust(SettingsToast toast)
{
    QPointer<AutoConnectScreenModel> self(this);
    const vpn::CurrentWifiReader reader = m_container.read(vpn::currentWifiReaderProvider);
    const vpn::WifiReading reading = co_await reader();
    if (!self)
        co_return;
    const auto t = l10n::tr().autoConnectPage();
    // Without a name nothing can be trusted. The general message is the default, and the two known
    // reasons replace it.
    if (!reading.name) {
        QString message = t.noWifiName();
        if (reading.missing == vpn::WifiNameMissing::servicesOff)
            message = t.wifiServicesOff();
        else if (reading.missing == vpn::WifiNameMissing::denied)
            message = t.wifiLocationDenied();
        // This desktop has no page of the system settings to open, so the toast has no action.
        if (toast)
            toast(message, ui::OstrelToastKind::Error, 6s);
        co_return;
    }
    if (reading.secure == false) {
        if (toast)
            toast(t.openNotTrusted(), ui::OstrelToastKind::Info, ui::kToastDuration);
        co_return;
    }
    // addName() checks enabled() again, which matters because the rule may have been switched off
    // while the network was being read.
    addName(*reading.name);
}

}  // namespace ostrel::settings
