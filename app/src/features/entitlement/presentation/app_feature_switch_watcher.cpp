#include "features/entitlement/presentation/app_feature_switch_watcher.h"

#include <QQuickWindow>

namespace ostrel::entitlement {

AppFeatureSwitchWatcher::AppFeatureSwitchWatcher(std::function<void()> refresh, platform::AppLifecycle &lifecycle,
                                                 QObject *parent)
    : QObject(parent), m_refresh(std::move(refresh)), m_lifecycle(lifecycle)
{
    connect(&lifecycle, &platform::AppLifecycle::stateChanged, this, [this](platform::AppLifecycleState state) {
        // The window's first activation comes before its first frame, whose own refresh
        // follows at once: a request then would only hold the frame up.
        if (state == platform::AppLifecycleState::Resumed && !m_awaitingFrame)
            m_refresh();
    });
    m_timer.setInterval(kInterval);
    m_timer.callOnTimeout(this, &AppFeatureSwitchWatcher::tick);
    m_timer.start();
}

void AppFeatureSwitchWatcher::refreshAfterNextFrame(QQuickWindow *window)
{
    if (!window)
        return;
    // Queued to this object's thread: frameSwapped comes from the render thread.
    m_awaitingFrame = true;
    connect(window, &QQuickWindow::frameSwapped, this,
            [this] {
                m_awaitingFrame = false;
                m_refresh();
            },
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void AppFeatureSwitchWatcher::tick()
{
    if (!m_lifecycle.state() || m_lifecycle.isResumed())
        m_refresh();
}

}  // namespace ostrel::entitlement
