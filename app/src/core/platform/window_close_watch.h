#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <optional>

namespace ostrel::platform {

// The X11 atoms of a close request: WM_PROTOCOLS and WM_DELETE_WINDOW.
struct X11CloseAtoms {
    quint32 protocols = 0;
    quint32 deleteWindow = 0;
};

// Tells `onRequest` when the desktop asks to close `window` (its close button, Alt+F4), also
// while a modal window blocks it, when Qt drops the request. X11 only: elsewhere it watches
// nothing. It watches while it lives.
class WindowCloseWatch : public QAbstractNativeEventFilter {
public:
    WindowCloseWatch(QWindow *window, std::function<void()> onRequest);
    ~WindowCloseWatch() override;
    WindowCloseWatch(const WindowCloseWatch &) = delete;
    WindowCloseWatch &operator=(const WindowCloseWatch &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    // Tests run with no X display: these atoms stand in for the display's (none: the display's).
    static void setAtomsForTesting(std::optional<X11CloseAtoms> atoms);

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_onRequest;
    std::optional<X11CloseAtoms> m_atoms;
};

}  // namespace ostrel::platform
