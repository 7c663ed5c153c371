/*
 * Carries SIGTERM and SIGINT from signal context to the event loop: the handler writes the
 * signal's number as one byte to a pipe, a socket notifier on the read end wakes the loop, and
 * drain() emits received() for each byte. Pipe and former handlers are file-level because a signal
 * handler gets no object, so they belong to one installed instance at a time.
 */
#include "core/platform/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel::platform {

namespace {

int g_pipe[2] = {-1, -1};
struct sigaction g_formerTerm {};
struct sigaction g_formerInt {};

// Async-signal-safe: one write of the signal number, errno kept.
extern "C" void onTerminationSignal(int number)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    // An open read end means another instance is installed; this one then stays uninstalled.
    // O_NONBLOCK ends the loop in drain() once the pipe is empty.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, &g_formerTerm) != 0 || ::sigaction(SIGINT, &action, &g_formerInt) != 0) {
        ::sigaction(SIGTERM, &g_formerTerm, nullptr);
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::drain);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    ::sigaction(SIGTERM, &g_formerTerm, nullptr);
    ::sigaction(SIGINT, &g_formerInt, nullptr);
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::drain()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit received(int(byte));
}

}  // namespace ostrel::platform
