#include "features/settings/presentation/smart_route_rules_model.h"

#include "features/vpn/application/vpn_engine_providers.h"
#include "l10n/translations.h"

#include <QPointer>

namespace ostrel::settings {

namespace {

using namespace std::chrono_literals;
constexpr qsizetype kShownErrors = 4;

}  // namespace

SmartRouteRulesModel::SmartRouteRulesModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                           SettingsToasts toasts, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_toasts(std::move(toasts))
{
    m_text = m_container.read(vpn::v2rayEngineProvider)->smartRouteRules().value_or(vpn::builtinSmartRouteRules());
    m_result = vpn::validateVpnSmartRouteRules(m_text);
}

void SmartRouteRulesModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_result = vpn::validateVpnSmartRouteRules(m_text);
    emit textChanged();
    emit changed();
}

QString SmartRouteRulesModel::summary() const
{
    const auto texts = l10n::tr().settings().routingRules();
    return m_result.isValid() ? texts.valid(m_result.ruleCount) : QString();
}

QStringList SmartRouteRulesModel::errorLines() const
{
    QStringList lines = m_result.errors.mid(0, kShownErrors);
    if (m_result.errors.size() > kShownErrors)
        lines.append(QStringLiteral("+ %1 more errors").arg(m_result.errors.size() - kShownErrors));
    return lines;
}

QVariantMap SmartRouteRulesModel::texts() const
{
    const auto texts = l10n::tr().settings().routingRules();
    return {{QStringLiteral("title"), texts.title()},
            {QStringLiteral("description"), texts.description()},
            {QStringLiteral("note"), l10n::tr().settings().keptNotUsedHere()},
            {QStringLiteral("passed"), texts.passed()},
            {QStringLiteral("failed"), texts.failed()},
            {QStringLiteral("reset"), texts.reset()},
            {QStringLiteral("save"), m_saving ? texts.saving() : texts.save()}};
}

void SmartRouteRulesModel::save(QQuickItem *page)
{
    if (m_saving)
        return;
    m_result = vpn::validateVpnSmartRouteRules(m_text);
    emit changed();
    if (!m_result.isValid())
        return;
    m_saving = true;
    emit changed();
    store(m_toasts ? m_toasts(page) : SettingsToast{});
}

QCoro::Task<> SmartRouteRulesModel::store(SettingsToast toast)
{
    QPointer<SmartRouteRulesModel> self(this);
    auto engine = m_container.read(vpn::v2rayEngineProvider);
    // The engine logs a failed write itself and never fails here.
    auto storing = engine->setSmartRouteRules(m_text);
    const vpn::VpnSmartRouteValidationResult stored = co_await std::move(storing);
    if (!self)
        co_return;
    m_saving = false;
    emit changed();
    if (toast)
        toast(l10n::tr().settings().routingRules().saved(stored.ruleCount), ui::OstrelToastKind::Success, 1s);
}

void SmartRouteRulesModel::reset(QQuickItem *page)
{
    if (m_saving)
        return;
    setText(vpn::builtinSmartRouteRules());
    restore(m_toasts ? m_toasts(page) : SettingsToast{});
}

QCoro::Task<> SmartRouteRulesModel::restore(SettingsToast toast)
{
    QPointer<SmartRouteRulesModel> self(this);
    auto engine = m_container.read(vpn::v2rayEngineProvider);
    co_await engine->resetSmartRouteRules();
    if (self && toast)
        toast(l10n::tr().settings().routingRules().restored(), ui::OstrelToastKind::Success, 1s);
}

}  // namespace ostrel::settings
