#include "core/platform/app_lifecycle.h"

#include <QGuiApplication>

namespace ostrel::platform {

namespace {

AppLifecycleState fromQt(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        return AppLifecycleState::Resumed;
    case Qt::ApplicationInactive:
        return AppLifecycleState::Inactive;
    case Qt::ApplicationHidden:
        return AppLifecycleState::Hidden;
    case Qt::ApplicationSuspended:
        break;
    }
    return AppLifecycleState::Paused;
}

}  // namespace

AppLifecycle &AppLifecycle::instance()
{
    static AppLifecycle *lifecycle = [] {
        auto *created = new AppLifecycle(QCoreApplication::instance());
        // Qt reports a state only once the window system told it one; until then it is unknown.
        // A core-only application (tests, tools) has no window system to report states.
        if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QObject::connect(gui, &QGuiApplication::applicationStateChanged, created,
                             [created](Qt::ApplicationState state) { created->report(fromQt(state)); });
        return created;
    }();
    return *lifecycle;
}

void AppLifecycle::report(AppLifecycleState state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

}  // namespace ostrel::platform
