#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>

#include <exception>

namespace ostrel::platform {

struct AnalyticsException {
    QString type;
    QString message;
    QString stackTrace;
    QDateTime timestamp;
};

// The product-analytics client's exception capture. No analytics service is configured in
// this build: captured exceptions are kept in memory (the last few) and nothing is sent.
class ProductAnalytics {
public:
    static ProductAnalytics &instance();

    void captureException(const std::exception_ptr &error, const QString &stackTrace = {});
    void captureException(const QString &type, const QString &message, const QString &stackTrace = {});
    QList<AnalyticsException> capturedExceptions() const;

    void reset();

private:
    mutable QMutex m_lock;
    QList<AnalyticsException> m_captured;
};

}  // namespace ostrel::platform
