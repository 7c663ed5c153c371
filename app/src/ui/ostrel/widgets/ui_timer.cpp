/*
 * Implements the one-shot timer interface over QTimer: the source makes a handle, and the handle
 * controls its timer until it is dropped.
 */
#include "ui/ostrel/widgets/ui_timer.h"

#include <QTimer>

namespace ostrel::ui {

namespace {

class QtTimerHandle final : public UiTimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> fire) : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, [f = std::move(fire)] { f(); });
        m_timer->start(delay);
    }
    // The owner may drop the handle from inside the timer's own callback.
    ~QtTimerHandle() override
    {
        m_timer->stop();
        // Deferred deletion keeps the QTimer, and the callback stored in its connection, alive
        // until control is back in the event loop; stop() keeps it from firing meanwhile.
        m_timer->deleteLater();
    }

private:
    QTimer *m_timer;
};

class QtTimerSource final : public UiTimerSource {
public:
    std::unique_ptr<UiTimerHandle> start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return std::make_unique<QtTimerHandle>(delay, std::move(fire));
    }
};

}  // namespace

UiTimerSource &UiTimerSource::system()
{
    static QtTimerSource source;
    return source;
}

}  // namespace ostrel::ui
