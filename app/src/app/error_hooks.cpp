/*
 * Sends failures to two sinks in a fixed order, the crash reporter and then product analytics. QML
 * engine warnings arrive through a signal and are reported as type, text and location. Exceptions
 * escaping an event handler are caught in the application's notify and reported as an exception
 * pointer.
 */
#include "app/error_hooks.h"

#include "core/platform/analytics.h"
#include "core/platform/crash_reporter.h"

#include <QDebug>
#include <QQmlEngine>

namespace ostrel::app {

void reportError(const std::exception_ptr &error, const QString &stackTrace)
{
    platform::CrashReporter::instance().captureException(error, stackTrace);
    platform::ProductAnalytics::instance().captureException(error, stackTrace);
}

void reportError(const QString &type, const QString &message, const QString &stackTrace)
{
    platform::CrashReporter::instance().captureException(type, message, stackTrace);
    platform::ProductAnalytics::instance().captureException(type, message, stackTrace);
}

void installQmlErrorHook(QQmlEngine &engine)
{
    QObject::connect(&engine, &QQmlEngine::warnings, &engine, [](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            reportError(QStringLiteral("QmlError"), error.description(), error.url().toString() + QLatin1Char(':') +
                                                                             QString::number(error.line()));
    });
}

OstrelApplication::OstrelApplication(int &argc, char **argv) : QGuiApplication(argc, argv) {}

bool OstrelApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QGuiApplication::notify(receiver, event);
    } catch (...) {
        // Must be taken inside the catch block; outside it there is no current exception and the
        // pointer would be null.
        const auto error = std::current_exception();
        const auto [type, message] = platform::describeException(error);
        qWarning().noquote() << QStringLiteral("[app] an event handler threw %1: %2").arg(type, message);
        reportError(error);
        // Swallowed here because Qt's event loop does not support exceptions unwinding through it.
        return true;
    }
}

}  // namespace ostrel::app
