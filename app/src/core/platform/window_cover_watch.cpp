/*
 * Asks X11 to report one window's visibility and keeps the last answer as a flag, calling back
 * only when it flips. The request needs a native window, so windowCreated() must be called again
 * if there was none at construction. Events reach the watch through an application-wide native
 * filter that passes all of them on.
 */
#include "core/platform/window_cover_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace ostrel::platform {

namespace {

// Qt does not ask the display for visibility events: add them to the window's own mask.
void askForVisibility(QWindow *window)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, id), nullptr);
    if (!attributes)
        return;
    // Setting the mask replaces this client's former one for the window, so the bits Qt already
    // selected are read first and kept; without them Qt would stop getting those events.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
    // Requests are buffered; the flush sends this one now.
    xcb_flush(connection);
}

}  // namespace

WindowCoverWatch::WindowCoverWatch(QWindow *window, std::function<void()> onChange)
    : m_window(window), m_onChange(std::move(onChange))
{
    if (!window || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installNativeEventFilter(this);
    windowCreated();
}

void WindowCoverWatch::windowCreated()
{
    // handle() is tested before winId() is used, because winId() would itself create the native
    // window.
    if (m_asked || !m_window || !m_window->handle())
        return;
    m_asked = true;
    askForVisibility(m_window);
}

WindowCoverWatch::~WindowCoverWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowCoverWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_window || !m_window->handle() || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *visibility = static_cast<const xcb_visibility_notify_event_t *>(message);
    if (visibility->window != xcb_window_t(m_window->winId()))
        return false;
    // A partly covered window counts as not covered, so going from unobscured to partly obscured
    // does not run the callback.
    const bool covered = visibility->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != m_covered) {
        m_covered = covered;
        if (m_onChange)
            m_onChange();
    }
    return false;  // Qt goes on as it would
}

}  // namespace ostrel::platform
