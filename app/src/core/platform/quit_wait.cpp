/*
 * Counts the holds given out and, in drain(), runs a nested event loop until the count reaches
 * zero, the timer fires or cut() is called. Moving a Hold leaves null behind, so each one is given
 * back once.
 */
#include "core/platform/quit_wait.h"

#include <QEventLoop>
#include <QTimer>

#include <utility>

namespace ostrel::platform {

QuitWait::Hold::Hold(Hold &&other) noexcept : m_wait(std::exchange(other.m_wait, nullptr)) {}

QuitWait::Hold &QuitWait::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        release();
        m_wait = std::exchange(other.m_wait, nullptr);
    }
    return *this;
}

QuitWait::Hold::~Hold() { release(); }

void QuitWait::Hold::release()
{
    if (QuitWait *wait = std::exchange(m_wait, nullptr))
        wait->released();
}

QuitWait &QuitWait::instance()
{
    // Never destroyed: a coroutine frame torn down late may still give back its hold.
    static QuitWait *const wait = new QuitWait;
    return *wait;
}

QuitWait::Hold QuitWait::hold()
{
    ++m_held;
    return Hold(this);
}

void QuitWait::released()
{
    if (--m_held == 0 && m_draining)
        m_draining->quit();
}

void QuitWait::cut()
{
    if (m_draining) {
        m_cut = true;
        m_draining->quit();
    }
}

bool QuitWait::drain(std::chrono::milliseconds limit)
{
    m_cut = false;
    if (m_held == 0)
        return true;
    QEventLoop loop;
    QTimer limitTimer;
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    limitTimer.start(limit);
    // Points at a local loop, so it is set only around exec(); released() and cut() quit nothing
    // when it is null.
    m_draining = &loop;
    loop.exec();
    m_draining = nullptr;
    // Judged by the count, not by what ended the loop.
    return m_held == 0;
}

}  // namespace ostrel::platform
