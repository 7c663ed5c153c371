#include "deadline.h"

namespace ostrel::api {

Deadline::Deadline(std::chrono::milliseconds limit) : limit_(limit), timer_(new QTimer)
{
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, [this] { onTimeout(); });
    timer_->start(limit);
}

Deadline::~Deadline()
{
    timer_->stop();
    timer_->disconnect();
    timer_->deleteLater();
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
