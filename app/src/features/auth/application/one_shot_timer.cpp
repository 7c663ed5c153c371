/*
 * Runs one callback at a time on a QTimer, keeping it in m_fire until it expires, is replaced or
 * is cancelled.
 */
#include "features/auth/application/one_shot_timer.h"

namespace ostrel::auth {

QtOneShotTimer::QtOneShotTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The callback may start the timer again, which replaces m_fire.
        auto fire = std::move(m_fire);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        m_fire = nullptr;
        if (fire)
            fire();
    });
}

void QtOneShotTimer::start(std::chrono::milliseconds delay, std::function<void()> fire)
{
    m_fire = std::move(fire);
    m_timer.start(delay);
}

void QtOneShotTimer::cancel()
{
    m_timer.stop();
    m_fire = nullptr;
}

OneShotTimerFactory qtOneShotTimers()
{
    return [] { return std::make_unique<QtOneShotTimer>(); };
}

}  // namespace ostrel::auth
