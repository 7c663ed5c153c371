/*
 * Calls one refresh callback on two occasions: when the app reports that it has resumed, and when
 * a connectivity report turns from offline or unknown to online. System reachability is reduced to
 * a bool and passed through connectivityReport, which remembers the last value so that repeated
 * online reports stay quiet.
 */
#include "features/settings/presentation/i18n_refresh_watcher.h"

#include <QNetworkInformation>

namespace ostrel::settings {

I18nRefreshWatcher::I18nRefreshWatcher(std::function<void()> refresh, platform::AppLifecycle &lifecycle, QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh))
{
    connect(&lifecycle, &platform::AppLifecycle::stateChanged, this, [this](platform::AppLifecycleState state) {
        if (state == platform::AppLifecycleState::Resumed && m_refresh)
            m_refresh();
    });
}

void I18nRefreshWatcher::followSystemConnectivity()
{
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation *information = QNetworkInformation::instance();
    if (!information)
        return;
    // Unknown is dropped here because the comparison with Disconnected below would otherwise count
    // it as online.
    const auto report = [this](QNetworkInformation::Reachability reachability) {
        if (reachability == QNetworkInformation::Reachability::Unknown)
            return;
        connectivityReport(reachability != QNetworkInformation::Reachability::Disconnected);
    };
    connect(information, &QNetworkInformation::reachabilityChanged, this, report);
    // The signal tells only of changes, so the present state is reported once by hand.
    report(information->reachability());
}

void I18nRefreshWatcher::connectivityReport(bool online)
{
    // An empty m_lastOnline also differs from true: the reports online, online, offline, online
    // refresh at the first and the last.
    if (online && m_lastOnline != true && m_refresh)
        m_refresh();
    m_lastOnline = online;
}

}  // namespace ostrel::settings
