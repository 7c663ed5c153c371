#pragma once

#include "core/platform/app_lifecycle.h"

#include <QObject>

#include <functional>
#include <optional>

namespace ostrel::settings {

// Asks for the current locale's downloaded texts when new ones are most likely reachable: on
// each return to the foreground, and when the device is online again after being offline (or
// at the first report). It does no throttling of its own; the texts service does.
class I18nRefreshWatcher : public QObject {
    Q_OBJECT

public:
    I18nRefreshWatcher(std::function<void()> refresh, platform::AppLifecycle &lifecycle, QObject *parent = nullptr);

    // Follows the system's connectivity while a backend of QNetworkInformation loads; without
    // one there are no reports.
    void followSystemConnectivity();
    // One report: online when some connection kind is other than none.
    void connectivityReport(bool online);

private:
    std::function<void()> m_refresh;
    std::optional<bool> m_lastOnline;
};

}  // namespace ostrel::settings
