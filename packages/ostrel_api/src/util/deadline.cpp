#include "deadline.h"

namespace ostrel::api {

Deadline::Deadline(std::chrono::milliseconds limit)
    : limit_(limit), timer_(new QTimer), firing_(std::make_shared<bool>(false))
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [this, firing = firing_] {
        *firing = true;
        onTimeout();  // may end the wait that owns us
        *firing = false;
    });
    timer_->start(limit);
}

Deadline::~Deadline()
{
    timer_->stop();
    if (*firing_) {
        timer_->disconnect();
        timer_->deleteLater();
    } else {
        // Most deadlines end unexpired: deleting at once spares the event loop a posted event
        // for every request.
        delete timer_;
    }
}

void Deadline::onTimeout()
{
    expired_ = true;
    if (auto race = std::exchange(current_, {})) {
        if (!race->settled) {
            race->timedOut = true;
            race->settle();
        }
    }
}

}  // namespace ostrel::api
