#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace ostrel::testing {

// Keeps the QML warnings and errors, and the log lines that name a QML file, while it is
// installed; every message still reaches the handler that was there before.
class QmlMessageLog {
public:
    static void install()
    {
        clear();
        previous() = qInstallMessageHandler(keep);
    }
    static void uninstall() { qInstallMessageHandler(previous()); }
    static QStringList messages()
    {
        QMutexLocker locker(&lock());
        return kept();
    }
    static void clear()
    {
        QMutexLocker locker(&lock());
        kept().clear();
    }

private:
    static void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        const QLatin1String category(context.category ? context.category : "");
        if (type != QtDebugMsg && type != QtInfoMsg &&
            (category.startsWith(QLatin1String("qml")) || category.startsWith(QLatin1String("js")) ||
             message.contains(QLatin1String(".qml")))) {
            QMutexLocker locker(&lock());
            kept().append(message);
        }
        if (previous())
            previous()(type, context, message);
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QStringList &kept()
    {
        static QStringList messages;
        return messages;
    }
    static QMutex &lock()
    {
        static QMutex mutex;
        return mutex;
    }
};

}  // namespace ostrel::testing
