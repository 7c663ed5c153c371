/*
 * Backs the developer settings page and its DNS editor sheet. The page model caches no setting:
 * its getters read the provider container or the VPN engine on every call, and one changed signal,
 * raised by two container listeners and by the engine, tells the page to read them again. Changes
 * go the other way, to the engine as coroutines nobody waits for, so a new value shows once the
 * engine reports it. The DNS editor differs in that it holds its own text, which reaches the
 * engine only through a successful save().
 */
#include "features/settings/presentation/developer_screen_model.h"

#include "features/settings/application/locale_controller.h"
#include "features/settings/application/settings_app_sources.h"
#include "features/settings/domain/dns_input.h"
#include "features/update/application/app_update_controller.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "l10n/translations.h"
#include "ui/ostrel/primitives/ostrel_icon.h"

#include <QDebug>
#include <QPointer>

namespace ostrel::settings {

namespace {

using ui::OstrelIconName;

std::shared_ptr<vpn::V2rayEngine> engineOf(core::ProviderContainer &container)
{
    return container.read(vpn::v2rayEngineProvider);
}

// The engine's setters store what they can and log the rest; here they are not awaited.
QCoro::Task<> runSetting(QCoro::Task<> setting, QString what)
{
    // No caller awaits this task, so an exception that left it would reach nobody; it ends here as
    // a log line. Both parameters are taken by value because the coroutine outlives the call that
    // started it.
    try {
        co_await std::move(setting);
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[settings] %1 not applied: %2").arg(what, QString::fromUtf8(error.what()));
    }
}

// Plain character pointers keep the table constexpr; adminRows() turns them into QString when it
// builds a row.
struct AdminFeature {
    const char *id;
    OstrelIconName icon;
    const char *title;
    const char *route;
};

// The order here is the order of the rows on the page. An id has to match the granted feature's
// name exactly, and a route needs its leading slash, since open() drops any other.
constexpr AdminFeature kAdminFeatures[] = {
    {"vault", OstrelIconName::Lock, "Vault", "/vault"},
    {"drive", OstrelIconName::Card, "Drive", "/drive"},
    {"identity", OstrelIconName::Mask, "Identity", "/identity"},
    {"agents", OstrelIconName::Bot, "Agents", "/agents"},
};

}  // namespace

DeveloperScreenModel::DeveloperScreenModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                           SettingsToasts toasts, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_toasts(std::move(toasts))
{
    // The new value is ignored on purpose: getters fetch what they need, so one generic lambda can
    // serve providers of different types. It captures this, which is why the subscriptions are
    // kept in m_watches and end with the model.
    const auto changedAny = [this](const auto &) { emit changed(); };
    m_watches.push_back(m_container.listen(ostrelLocaleProvider, changedAny));
    m_watches.push_back(m_container.listen(settingsGrantedFeaturesProvider, changedAny));
    // Connected once, to the engine the provider yields at construction. Naming this model as the
    // receiver lets Qt drop the connection when the model is destroyed.
    m_engineChanges = connect(engineOf(m_container).get(), &vpn::V2rayEngine::changed, this, &DeveloperScreenModel::changed);
}

QString DeveloperScreenModel::languageSubtitle() const
{
    const auto choice = m_container.read(ostrelLocaleProvider);
    // The locale choice is loaded asynchronously; until it has a value the row shows an ellipsis,
    // and the listener on the same provider refreshes it later.
    if (!choice.hasValue())
        return QStringLiteral("…");
    const OstrelLocalePrefs &prefs = choice.value();
    const QString name = localeEndonym(prefs.locale);
    return prefs.followsSystem ? l10n::tr().settings().languageSystem(name) : name;
}

int DeveloperScreenModel::routingMode() const { return int(engineOf(m_container)->routingMode()); }

QString DeveloperScreenModel::proxyModeValue() const
{
    // There is no default case, so a compiler that checks enum switches can point at a mode added
    // later. The empty string after the switch covers a value outside the three.
    switch (engineOf(m_container)->routingMode()) {
    case vpn::VpnRoutingMode::pac:
        return QStringLiteral("Optimized Network");
    case vpn::VpnRoutingMode::smartGlobal:
        return QStringLiteral("Smart Global");
    case vpn::VpnRoutingMode::fullGlobal:
        return QStringLiteral("Full Global");
    }
    return {};
}

bool DeveloperScreenModel::ipv6() const { return engineOf(m_container)->ipv6(); }

QString DeveloperScreenModel::dnsValue() const { return engineOf(m_container)->dnsServersLabel(); }

QString DeveloperScreenModel::blockedCount() const { return QString::number(engineOf(m_container)->blockedDomains().size()); }

QString DeveloperScreenModel::rulesValue() const { return engineOf(m_container)->smartRouteRulesLabel(); }

// Walks the fixed table rather than the granted set, so the order is stable and unknown grants are
// ignored. With "agents", "vault" and "other" granted, the result is Vault, then Agents.
QVariantList DeveloperScreenModel::adminRows() const
{
    const QSet<QString> granted = m_container.read(settingsGrantedFeaturesProvider);
    QVariantList rows;
    for (const AdminFeature &feature : kAdminFeatures) {
        const QString id = QString::fromLatin1(feature.id);
        if (!granted.contains(id))
            continue;
        rows.append(QVariantMap{{QStringLiteral("id"), id},
                                {QStringLiteral("icon"), int(feature.icon)},
                                {QStringLiteral("title"), QString::fromLatin1(feature.title)},
                                {QStringLiteral("route"), QString::fromLatin1(feature.route)}});
    }
    return rows;
}

// The keys are the names the page looks its texts up by, so renaming one means changing the page
// too. retranslate() raises changed, which makes bindings call this again in the new language.
QVariantMap DeveloperScreenModel::texts() const
{
    const auto texts = l10n::tr().settings();
    const auto mode = texts.vpnRoutingMode();
    return {{QStringLiteral("language"), texts.language()},
            {QStringLiteral("proxyMode"), texts.proxyMode()},
            {QStringLiteral("ipv6Title"), texts.vpnIpv6Title()},
            {QStringLiteral("ipv6Subtitle"), texts.vpnIpv6Subtitle()},
            {QStringLiteral("dnsTitle"), texts.vpnDnsTitle()},
            {QStringLiteral("blocklistTitle"), l10n::tr().vpn().blocklist().title()},
            {QStringLiteral("rulesTitle"), texts.vpnRulesTitle()},
            {QStringLiteral("checkUpdates"), l10n::tr().update().check().row()},
            {QStringLiteral("desktopNote"), texts.desktopSettingsNote()},
            {QStringLiteral("keptNotUsed"), texts.keptNotUsedHere()},
            {QStringLiteral("modeTitle"), mode.title()},
            {QStringLiteral("modeDescription"), mode.description()},
            {QStringLiteral("optimizedNetwork"), mode.optimizedNetwork()},
            {QStringLiteral("optimizedNetworkDesc"), mode.optimizedNetworkDesc()},
            {QStringLiteral("fullGlobal"), mode.fullGlobal()},
            {QStringLiteral("fullGlobalDesc"), mode.fullGlobalDesc()}};
}

void DeveloperScreenModel::open(const QString &route)
{
    // Only absolute routes are passed on: "/vault" is pushed, while "vault" or an empty string is
    // dropped without a message, as is everything when no push handler was given.
    if (m_navigation.push && route.startsWith(QLatin1Char('/')))
        m_navigation.push(route);
}

void DeveloperScreenModel::setIpv6(bool enabled)
{
    runSetting(engineOf(m_container)->setIpv6(enabled), QStringLiteral("IPv6"));
}

void DeveloperScreenModel::chooseRoutingMode(int mode)
{
    // The number comes from the page, so it is checked before the cast. The test relies on pac
    // being the lowest and fullGlobal the highest enumerator, with no gaps between; a mode added
    // outside that span would be refused here.
    if (mode < int(vpn::VpnRoutingMode::pac) || mode > int(vpn::VpnRoutingMode::fullGlobal))
        return;
    runSetting(engineOf(m_container)->setRoutingMode(vpn::VpnRoutingMode(mode)), QStringLiteral("proxy mode"));
}

void DeveloperScreenModel::checkForUpdates(QQuickItem *page)
{
    // The toast is made now, while the page is at hand, and the coroutine receives only the toast
    // and not the page pointer. Without a toast factory the check still runs, but its outcome for
    // "none" stays silent.
    runUpdateCheck(m_toasts ? m_toasts(page) : SettingsToast{});
}

QCoro::Task<> DeveloperScreenModel::runUpdateCheck(SettingsToast toast)
{
    auto controller = m_container.notifier(update::appUpdateControllerProvider);
    // After this wait only the local controller and the toast parameter are used, no member, so
    // the page may have been closed in the meantime. Keep it that way or guard this first.
    const update::UpdatePolicy policy = co_await controller->check();
    switch (policy) {
    case update::UpdatePolicy::suggested:
        controller->revealSuggestion();
        break;
    case update::UpdatePolicy::none:
        if (toast) {
            const auto texts = l10n::tr().update().check();
            // The policy "none" covers two outcomes. Update info in the controller's state means
            // the check got an answer and nothing newer is offered; no info means the check
            // failed.
            if (controller->state().info)
                toast(texts.upToDate(), ui::OstrelToastKind::Success, ui::kToastDuration);
            else
                toast(texts.failed(), ui::OstrelToastKind::Error, ui::kToastDuration);
        }
        break;
    case update::UpdatePolicy::forced:
        break;
    }
}

VpnDnsEditorModel::VpnDnsEditorModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container),
      m_text(engineOf(container)->dnsServers().join(QStringLiteral(", ")))
{
}

void VpnDnsEditorModel::setText(const QString &text)
{
    // An unchanged text raises no signal, which keeps a two-way binding with the field from
    // echoing back and forth.
    if (text == m_text)
        return;
    m_text = text;
    emit changed();
}

QVariantMap VpnDnsEditorModel::texts() const
{
    const auto texts = l10n::tr().settings().vpnDnsEditor();
    return {{QStringLiteral("title"), texts.title()}, {QStringLiteral("description"), texts.description()},
            {QStringLiteral("hint"), texts.hint()},   {QStringLiteral("reset"), texts.reset()},
            {QStringLiteral("save"), texts.save()}};
}

void VpnDnsEditorModel::reset()
{
    // The localized hint doubles as the default value. Only the field changes here; the engine
    // keeps its servers until save().
    m_text = l10n::tr().settings().vpnDnsEditor().hint();
    m_error.clear();
    emit changed();
}

bool VpnDnsEditorModel::save()
{
    const std::optional<QStringList> servers = developer_screen::_parseDnsInput(m_text);
    // This tests whether parsing succeeded, not whether the list has entries: a parsed but empty
    // list would go on to the engine.
    if (!servers) {
        m_error = l10n::tr().settings().vpnDnsEditor().invalid();
        emit changed();
        return false;
    }
    // Not awaited, so the true below means the input was valid and handed over. If the engine
    // fails later, that is only logged.
    runSetting(engineOf(m_container)->setDnsServers(*servers), QStringLiteral("DNS servers"));
    return true;
}

}  // namespace ostrel::settings
