/*
 * Keeps a bounded list of captured exceptions in memory, oldest first, with a mutex around each
 * access.
 */
#include "core/platform/analytics.h"

#include "core/platform/crash_reporter.h"

namespace ostrel::platform {

namespace {
constexpr int kKeptExceptions = 20;
}

ProductAnalytics &ProductAnalytics::instance()
{
    static ProductAnalytics analytics;
    return analytics;
}

void ProductAnalytics::captureException(const std::exception_ptr &error, const QString &stackTrace)
{
    // The exception is turned into text before the other overload takes the lock, which is not
    // recursive.
    const auto [type, message] = describeException(error);
    captureException(type, message, stackTrace);
}

void ProductAnalytics::captureException(const QString &type, const QString &message, const QString &stackTrace)
{
    QMutexLocker locker(&m_lock);
    // With 20 entries held, the oldest makes way for the new one.
    if (m_captured.size() >= kKeptExceptions)
        m_captured.removeFirst();
    m_captured.append({type, message, stackTrace, QDateTime::currentDateTimeUtc()});
}

QList<AnalyticsException> ProductAnalytics::capturedExceptions() const
{
    // Returns a copy, so callers can walk it without the lock.
    QMutexLocker locker(&m_lock);
    return m_captured;
}

void ProductAnalytics::reset()
{
    QMutexLocker locker(&m_lock);
    m_captured.clear();
}

}  // namespace ostrel::platform
