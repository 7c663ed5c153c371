#pragma once

#include "core/platform/app_lifecycle.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class QQuickWindow;

namespace ostrel::entitlement {

// Keeps the feature switches fresh while the app runs: once after the first frame drawn
// after it is created, every 60 s while the app is in the foreground (or before the platform
// has said where it is), and on every return to the foreground after that frame. Each trigger calls
// `refresh` without waiting; the switches' own in-progress flag drops overlapping ones.
class AppFeatureSwitchWatcher : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kInterval{60};

    AppFeatureSwitchWatcher(std::function<void()> refresh, platform::AppLifecycle &lifecycle, QObject *parent = nullptr);

    // The refresh after the next frame of `window`, dropped when the watcher goes first.
    void refreshAfterNextFrame(QQuickWindow *window);
    // What the periodic timer does on each tick.
    void tick();

private:
    std::function<void()> m_refresh;
    platform::AppLifecycle &m_lifecycle;
    QTimer m_timer;
    bool m_awaitingFrame = false;
};

}  // namespace ostrel::entitlement
