#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <functional>

namespace ostrel::platform {

// Tells whether another window covers `window` whole, where the platform says so: X11 sends
// the window's visibility (without a compositor; with one every window counts as seen).
// A window can stay active while covered, under a window kept on top or with no window
// manager, so focus alone does not tell it. Elsewhere it never reports a cover. It watches
// while it lives; `onChange` runs when the answer changes.
class WindowCoverWatch : public QAbstractNativeEventFilter {
public:
    WindowCoverWatch(QWindow *window, std::function<void()> onChange);
    ~WindowCoverWatch() override;
    WindowCoverWatch(const WindowCoverWatch &) = delete;
    WindowCoverWatch &operator=(const WindowCoverWatch &) = delete;

    bool coveredWhole() const { return m_covered; }
    // Asks the display for the window's visibility once its native window exists (the
    // constructor asks when it does already).
    void windowCreated();

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_onChange;
    bool m_covered = false;
    bool m_asked = false;
};

}  // namespace ostrel::platform
