/*
 * Splits a microsecond count into clock fields by repeated remainder and division, from the
 * smallest unit up, and puts the sign in front.
 */
#include "duration_text.h"

namespace ostrel::api {

QString formatDuration(std::chrono::microseconds duration)
{
    using namespace std::chrono;
    const bool negative = duration.count() < 0;
    // Work on the unsigned magnitude, so the most negative count cannot overflow.
    unsigned long long us = negative ? 0ULL - static_cast<unsigned long long>(duration.count())
                                     : static_cast<unsigned long long>(duration.count());
    // For 3,661,000,005 the fields come out as 5 microseconds, 1 second, 1 minute and 1 hour:
    // "1:01:01.000005". Hours are never wrapped into days.
    const unsigned long long micros = us % 1'000'000ULL;
    us /= 1'000'000ULL;
    const unsigned long long seconds = us % 60ULL;
    us /= 60ULL;
    const unsigned long long minutes = us % 60ULL;
    const unsigned long long hours = us / 60ULL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

}  // namespace ostrel::api
