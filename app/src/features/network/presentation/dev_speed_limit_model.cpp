/*
 * Builds the rows of the speed limit test page from the engine's limits, its traffic cards and the
 * monitor's rates, reading them anew on each call instead of keeping a copy. A change of the
 * engine or of the rates emits changed(), on which QML reads the properties again. A pick goes
 * from pickChoice(), which fills in the untouched direction, to pick(), which awaits the engine
 * and reports only a failure.
 */
#include "features/network/presentation/dev_speed_limit_model.h"

#include "features/network/application/monitor_regroup.h"
#include "features/network/application/monitor_speed_limits.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <vpn_errors.h>

#include <algorithm>

namespace ostrel::network {

DevSpeedLimitModel::DevSpeedLimitModel(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
    m_engineWatch = m_container.listen(vpn::v2rayEngineProvider, [this](const auto &) { emit changed(); });
    m_ratesWatch = m_container.listen(monitorRatesProvider, [this](const MonitorRates &) { emit changed(); });
}

QString DevSpeedLimitModel::note() const
{
    return QStringLiteral("iPhone trial (ADR-0148). Each app's connections share one cap. Watch peak_ne_rss in VPN "
                          "diagnostics (< 40 MB). Ostrel and Others can't be limited.");
}

bool DevSpeedLimitModel::connected() const
{
    return m_container.read(vpn::v2rayEngineProvider)->snapshot().stage == vpn::EngineStage::connected;
}

QStringList DevSpeedLimitModel::appNames() const
{
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    const vpn::AppSpeedLimits limits = engine->appSpeedLimits();
    QStringList names;
    // Names with a stored limit go in first, so a limited app is listed even while it has no
    // traffic card.
    for (auto it = limits.begin(); it != limits.end(); ++it)
        names.append(it->first);
    for (const auto &card : engine->snapshot().trafficServices) {
        if (card.name != kMonitorOstrelCard && card.name != kMonitorOthersCard && !names.contains(card.name))
            names.append(card.name);
    }
    const auto limited = [&limits](const QString &name) {
        return std::any_of(limits.begin(), limits.end(), [&name](const auto &entry) { return entry.first == name; });
    };
    // Limited names sort before the rest, each group by name: with a limit on "Video" and cards
    // "Mail" and "Chat" the order is Video, Chat, Mail. The comparison is case-sensitive.
    std::stable_sort(names.begin(), names.end(), [&limited](const QString &a, const QString &b) {
        const bool la = limited(a);
        const bool lb = limited(b);
        if (la != lb)
            return la;
        return a < b;
    });
    return names;
}

QVariantList DevSpeedLimitModel::apps() const
{
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    const vpn::AppSpeedLimits limits = engine->appSpeedLimits();
    const MonitorRates rates = m_container.read(monitorRatesProvider);
    QVariantList out;
    for (const QString &name : appNames()) {
        // A name without a limit keeps the default one, so it still gets a row.
        vpn::AppSpeedLimit limit;
        for (const auto &[app, value] : limits) {
            if (app == name)
                limit = value;
        }
        const MonitorRate rate = rates.value(name);
        out.append(QVariantMap{{QStringLiteral("name"), name},
                               {QStringLiteral("key"), QStringLiteral("dev-speed-") + name},
                               {QStringLiteral("upRate"), rate.up},
                               {QStringLiteral("downRate"), rate.down},
                               {QStringLiteral("upCap"), limit.up},
                               {QStringLiteral("downCap"), limit.down}});
    }
    return out;
}

void DevSpeedLimitModel::back() { m_navigation.back(QStringLiteral("/settings/developer")); }

void DevSpeedLimitModel::pickChoice(const QString &app, const QString &direction, qint64 value)
{
    // The engine takes both directions in one call, so the pick starts from the current limit.
    // With 100 up and 500 down, picking 200 for "up" sends 200 and 500.
    vpn::AppSpeedLimit current;
    for (const auto &[name, limit] : m_container.read(vpn::v2rayEngineProvider)->appSpeedLimits()) {
        if (name == app)
            current = limit;
    }
    if (direction == QLatin1String("up"))
        current.up = value;
    else
        current.down = value;
    // The returned task is dropped; a QCoro task starts at once and runs on without an awaiter.
    pick(app, current);
}

QCoro::Task<> DevSpeedLimitModel::pick(QString app, vpn::AppSpeedLimit limit)
{
    // The model and the window may go away during the wait, so both are held weakly and the
    // messenger is looked up beforehand.
    QPointer<DevSpeedLimitModel> self(this);
    QPointer<ui::OstrelToastMessenger> messenger = m_toastContext ? ui::OstrelToastMessenger::of(m_toastContext) : nullptr;
    const auto engine = m_container.read(vpn::v2rayEngineProvider);
    QString failure;
    try {
        QCoro::Task<> applying = engine->setAppSpeedLimit(app, limit);
        co_await std::move(applying);
    } catch (...) {
        failure = QStringLiteral("Not applied: ") + vpn::exceptionText(std::current_exception());
    }
    if (failure.isEmpty())
        co_return;
    if (messenger)
        messenger->showOstrelToast(failure, ui::OstrelToastKind::Error);
    // The signal needs the model, while the messenger above can show the toast without it.
    if (self)
        emit self->toast(failure);
}

}  // namespace ostrel::network
