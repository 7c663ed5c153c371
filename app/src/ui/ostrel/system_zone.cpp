#include "ui/ostrel/system_zone.h"

#include <QTimeZone>

#include <chrono>
#include <mutex>

namespace ostrel::ui {

QByteArray systemZoneId()
{
    using Clock = std::chrono::steady_clock;
    static std::mutex guard;
    static QByteArray zone;
    static QByteArray zoneVariable;
    static Clock::time_point readAt;
    const std::lock_guard lock(guard);
    const Clock::time_point now = Clock::now();
    // A change of TZ shows at once: it costs no file read to look at.
    const QByteArray variable = qgetenv("TZ");
    if (zone.isEmpty() || variable != zoneVariable || now - readAt >= std::chrono::seconds(1)) {
        zone = QTimeZone::systemTimeZoneId();
        zoneVariable = variable;
        readAt = now;
    }
    return zone;
}

}  // namespace ostrel::ui
