#pragma once

#include <ostrel/build_settings.h>

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <utility>

namespace ostrel::platform {

enum class BreadcrumbLevel { Debug, Info, Warning, Error, Fatal };

// Breadcrumb data in the order it was given.
using BreadcrumbData = QList<std::pair<QString, QVariant>>;

struct Breadcrumb {
    QString category;
    QString message;
    BreadcrumbLevel level = BreadcrumbLevel::Info;
    BreadcrumbData data;
    QDateTime timestamp;
};

struct CrashEvent {
    QString exceptionType;
    QString message;
    QString stackTrace;
    QString environment;
    QList<Breadcrumb> breadcrumbs;
    QDateTime timestamp;
};

// Given the event about to leave, gives the event to send.
using BeforeSendHook = std::function<CrashEvent(CrashEvent)>;

inline constexpr auto kRedactedValue = "[redacted]";

// Whether a breadcrumb data key names personal or network data (compared in lower case).
bool isRedactedBreadcrumbKey(const QString &key);

// The before-send hook: every breadcrumb data value under a redacted key becomes
// "[redacted]"; keys, their order, other values and the rest of the event stay.
CrashEvent redactBreadcrumbData(CrashEvent event);

// Type name and message of an exception, for reports.
std::pair<QString, QString> describeException(const std::exception_ptr &error);

struct CrashReporterOptions {
    // Empty in this build, and nothing is sent either way (see CrashReporter).
    QString destination = QString::fromUtf8(build::kCrashDsn.data(), qsizetype(build::kCrashDsn.size()));
    QString environment = QStringLiteral("development");
    double tracesSampleRate = 0.1;
    BeforeSendHook beforeSend = redactBreadcrumbData;
    int maxBreadcrumbs = 100;
};

// The crash-reporting client. This build has no reporting library behind it: events are
// prepared as they would be sent (the before-send hook applied) and kept in memory, as are
// the last breadcrumbs, for diagnostics and tests; nothing leaves the machine, whatever the
// destination says.
class CrashReporter {
public:
    static CrashReporter &instance();

    void start(CrashReporterOptions options);
    bool isStarted() const;
    CrashReporterOptions options() const;

    void addBreadcrumb(Breadcrumb breadcrumb);
    void addBreadcrumb(const QString &category, const QString &message,
                       BreadcrumbLevel level = BreadcrumbLevel::Info, BreadcrumbData data = {});
    // Oldest first, at most maxBreadcrumbs.
    QList<Breadcrumb> breadcrumbs() const;

    void captureException(const std::exception_ptr &error, const QString &stackTrace = {});
    void captureException(const QString &type, const QString &message, const QString &stackTrace = {});
    // The last events as the hook left them, oldest first.
    QList<CrashEvent> preparedEvents() const;

    // Back to the state before start(), for tests.
    void reset();

private:
    mutable QMutex m_lock;
    bool m_started = false;
    CrashReporterOptions m_options;
    QList<Breadcrumb> m_breadcrumbs;
    QList<CrashEvent> m_events;
};

// Starts the crash reporter and runs the rest of the program inside it: an exception that
// escapes `body` is captured and the program ends with a failure code, and one that ends
// the process through std::terminate (a throw out of an event handler) is captured first.
int runGuarded(CrashReporterOptions options, const std::function<int()> &body);

}  // namespace ostrel::platform
