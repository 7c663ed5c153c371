/*
 * Keeps breadcrumbs and captured exceptions in memory and wraps the program so that exceptions
 * escaping it are recorded. runGuarded starts the single CrashReporter, installs onTerminate and
 * runs the body; its catch block and the terminate handler both feed captureException. That copies
 * the current breadcrumbs into an event, passes it through the beforeSend hook and appends the
 * result to a bounded list. The reporter's members are guarded by one mutex, which is not held
 * while the hook runs.
 */
#include "core/platform/crash_reporter.h"

#include <QSet>

#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace ostrel::platform {

namespace {

constexpr int kKeptEvents = 20;

QString demangle(const char *name)
{
    int status = 0;
    // __cxa_demangle returns memory from malloc, so it must be released with free, not delete.
    std::unique_ptr<char, decltype(&std::free)> readable(abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    return QString::fromLatin1(status == 0 && readable ? readable.get() : name);
}

std::terminate_handler previousTerminate = nullptr;

// current_exception is null when terminate was called without an exception in flight, and then
// nothing is captured. The earlier handler runs last; abort is reached when there was none or when
// it returns, since a terminate handler must not return.
[[noreturn]] void onTerminate()
{
    if (const auto error = std::current_exception()) {
        CrashReporter::instance().captureException(error);
        const auto [type, message] = describeException(error);
        std::fprintf(stderr, "[crash] uncaught %s: %s\n", qPrintable(type), qPrintable(message));
    }
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

}  // namespace

bool isRedactedBreadcrumbKey(const QString &key)
{
    static const QSet<QString> redacted = {
        QStringLiteral("host"),  QStringLiteral("address"),         QStringLiteral("egress_ip"),
        QStringLiteral("ip"),    QStringLiteral("ip_address"),      QStringLiteral("email"),
        QStringLiteral("subscription_id"), QStringLiteral("sub_id"), QStringLiteral("uuid"),
    };
    // The whole key has to match, whatever its case: "Email" is found, "email_count" is not.
    return redacted.contains(key.toLower());
}

CrashEvent redactBreadcrumbData(CrashEvent event)
{
    for (Breadcrumb &crumb : event.breadcrumbs) {
        for (auto &[key, value] : crumb.data) {
            if (isRedactedBreadcrumbKey(key))
                value = QString::fromLatin1(kRedactedValue);
        }
    }
    return event;
}

std::pair<QString, QString> describeException(const std::exception_ptr &error)
{
    if (!error)
        return {QStringLiteral("unknown"), QString()};
    try {
        // Rethrowing is how the object behind an exception_ptr is reached. typeid on the caught
        // reference gives the thrown type, so a std::runtime_error is not reported as
        // std::exception.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return {demangle(typeid(e).name()), QString::fromUtf8(e.what())};
    } catch (...) {
        return {QStringLiteral("unknown"), QStringLiteral("an exception of unknown type")};
    }
}

CrashReporter &CrashReporter::instance()
{
    static CrashReporter reporter;
    return reporter;
}

void CrashReporter::start(CrashReporterOptions options)
{
    QMutexLocker locker(&m_lock);
    m_options = std::move(options);
    // Zero turns breadcrumbs off. A negative limit would keep the loop below removing from an
    // empty list.
    if (m_options.maxBreadcrumbs < 0)
        m_options.maxBreadcrumbs = 0;
    // Breadcrumbs left before the start are kept as far as the limit allows: with 100 held and a
    // limit of 30, the oldest 70 go.
    while (m_breadcrumbs.size() > m_options.maxBreadcrumbs)
        m_breadcrumbs.removeFirst();
    m_started = true;
}

bool CrashReporter::isStarted() const
{
    QMutexLocker locker(&m_lock);
    return m_started;
}

CrashReporterOptions CrashReporter::options() const
{
    QMutexLocker locker(&m_lock);
    return m_options;
}

void CrashReporter::addBreadcrumb(Breadcrumb breadcrumb)
{
    if (!breadcrumb.timestamp.isValid())
        breadcrumb.timestamp = QDateTime::currentDateTimeUtc();
    QMutexLocker locker(&m_lock);
    // Needed before the size check, which would hold for an empty list too (0 >= 0) and remove
    // from it.
    if (m_options.maxBreadcrumbs == 0)
        return;
    if (m_breadcrumbs.size() >= m_options.maxBreadcrumbs)
        m_breadcrumbs.removeFirst();
    m_breadcrumbs.append(std::move(breadcrumb));
}

void CrashReporter::addBreadcrumb(const QString &category, const QString &message, BreadcrumbLevel level,
                                  BreadcrumbData data)
{
    addBreadcrumb(Breadcrumb{category, message, level, std::move(data), {}});
}

QList<Breadcrumb> CrashReporter::breadcrumbs() const
{
    QMutexLocker locker(&m_lock);
    return m_breadcrumbs;
}

void CrashReporter::captureException(const std::exception_ptr &error, const QString &stackTrace)
{
    const auto [type, message] = describeException(error);
    captureException(type, message, stackTrace);
}

// Works before start as well, with the default options.
void CrashReporter::captureException(const QString &type, const QString &message, const QString &stackTrace)
{
    BeforeSendHook hook;
    CrashEvent event{type, message, stackTrace, {}, {}, QDateTime::currentDateTimeUtc()};
    {
        // Options and breadcrumbs are copied under one lock, so the event shows a single moment.
        // The mutex is not recursive: a hook that called addBreadcrumb with it held would
        // deadlock, and what the hook adds shows up only in later events.
        QMutexLocker locker(&m_lock);
        event.environment = m_options.environment;
        event.breadcrumbs = m_breadcrumbs;
        hook = m_options.beforeSend;
    }
    // The hook runs unlocked: it may leave breadcrumbs of its own.
    if (hook)
        event = hook(std::move(event));
    QMutexLocker locker(&m_lock);
    if (m_events.size() >= kKeptEvents)
        m_events.removeFirst();
    m_events.append(std::move(event));
}

QList<CrashEvent> CrashReporter::preparedEvents() const
{
    QMutexLocker locker(&m_lock);
    return m_events;
}

// The terminate handler installed by runGuarded stays in place.
void CrashReporter::reset()
{
    QMutexLocker locker(&m_lock);
    m_started = false;
    m_options = CrashReporterOptions();
    m_breadcrumbs.clear();
    m_events.clear();
}

int runGuarded(CrashReporterOptions options, const std::function<int()> &body)
{
    CrashReporter::instance().start(std::move(options));
    // The static makes this happen once per process. A second installation would save onTerminate
    // as the previous handler, and it would then call itself without end.
    static const bool installed = [] {
        previousTerminate = std::set_terminate(onTerminate);
        return true;
    }();
    Q_UNUSED(installed);
    try {
        return body();
    } catch (...) {
        const auto error = std::current_exception();
        CrashReporter::instance().captureException(error);
        const auto [type, message] = describeException(error);
        std::fprintf(stderr, "[crash] start-up failed with %s: %s\n", qPrintable(type), qPrintable(message));
        return EXIT_FAILURE;
    }
}

}  // namespace ostrel::platform
