#include "core/providers/timed_keep_alive.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace ostrel::core {

void keepAliveFor(const Ref &ref, std::chrono::milliseconds hold)
{
    if (!ref.mounted())
        return;
    auto link = std::make_shared<KeepAliveLink>(ref.keepAlive());
    auto *timer = new QTimer();
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, timer, [link, timer] {
        link->close();
        timer->deleteLater();
    });
    timer->start(hold);
    // The build's end releases the hold by itself; only the timer is left to stop.
    auto alive = std::make_shared<QPointer<QTimer>>(timer);
    ref.onDispose([alive] {
        if (QTimer *pending = alive->data()) {
            pending->stop();
            pending->deleteLater();
        }
    });
}

}  // namespace ostrel::core
