#pragma once

#include <QGuiApplication>
#include <QList>
#include <QQmlError>
#include <QString>

#include <exception>

class QQmlEngine;

namespace ostrel::app {

// Hands an error to the crash reporter's exception capture, then to the product analytics'
// one. Neither sends anything in this build; the crash reporter redacts breadcrumbs first.
void reportError(const std::exception_ptr &error, const QString &stackTrace = {});
void reportError(const QString &type, const QString &message, const QString &stackTrace = {});

// The toolkit's error handler: the QML engine prints its errors and warnings to the console
// as it does anyway, and each one is reported as well.
void installQmlErrorHook(QQmlEngine &engine);

// The application of the app. An exception that an event handler lets escape is reported and
// counts as handled, so that the app keeps running.
class OstrelApplication : public QGuiApplication {
    Q_OBJECT

public:
    OstrelApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

}  // namespace ostrel::app
