/*
 * Filters the application's native events for the X11 client message that asks one window to
 * close, and runs a callback on it without consuming the event. The atoms to compare with are
 * fetched in the constructor; with none, no filter is installed and the destructor has none to
 * remove.
 */
#include "core/platform/window_close_watch.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace ostrel::platform {

namespace {

std::optional<X11CloseAtoms> &atomsForTesting()
{
    static std::optional<X11CloseAtoms> atoms;
    return atoms;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 means "not only if it exists": the server creates an unknown name. Waiting for the
    // reply is a round trip, and a failed one gives XCB_ATOM_NONE.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The display's atoms, asked once; none off X11.
std::optional<X11CloseAtoms> displayAtoms()
{
    // Each watch copies the result when it is built, so atoms set for testing reach only watches
    // built afterwards.
    if (atomsForTesting())
        return atomsForTesting();
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return std::nullopt;
    static const X11CloseAtoms atoms{internAtom(x11->connection(), "WM_PROTOCOLS"),
                                     internAtom(x11->connection(), "WM_DELETE_WINDOW")};
    return atoms;
}

}  // namespace

WindowCloseWatch::WindowCloseWatch(QWindow *window, std::function<void()> onRequest)
    : m_window(window), m_onRequest(std::move(onRequest)), m_atoms(displayAtoms())
{
    if (m_atoms && QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowCloseWatch::~WindowCloseWatch()
{
    if (m_atoms && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowCloseWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_atoms || !m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client, as close requests are: 161 & 0x7f is 33,
    // XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    // data32 is meaningful only with format 32, so that is checked first.
    if (request->format == 32 && request->window == xcb_window_t(m_window->winId()) && request->type == m_atoms->protocols
        && request->data.data32[0] == m_atoms->deleteWindow && m_onRequest) {
        m_onRequest();
    }
    return false;  // Qt goes on as it would
}

void WindowCloseWatch::setAtomsForTesting(std::optional<X11CloseAtoms> atoms) { atomsForTesting() = atoms; }

}  // namespace ostrel::platform
