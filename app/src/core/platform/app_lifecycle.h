#pragma once

#include <QObject>

#include <optional>

namespace ostrel::platform {

// Where the app stands: in the foreground with focus (resumed), visible without focus
// (inactive), hidden, or paused.
enum class AppLifecycleState { Resumed, Inactive, Hidden, Paused };

// The app's lifecycle as its views observe it. The state is not known until the platform
// first reports one. instance() follows QGuiApplication's application state; tests drive
// their own with report().
class AppLifecycle : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    static AppLifecycle &instance();

    std::optional<AppLifecycleState> state() const { return m_state; }
    bool isResumed() const { return m_state == AppLifecycleState::Resumed; }

    // A new state from the platform; listeners hear of changes only.
    void report(AppLifecycleState state);

signals:
    void stateChanged(ostrel::platform::AppLifecycleState state);

private:
    std::optional<AppLifecycleState> m_state;
};

}  // namespace ostrel::platform
