#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "core/platform/first_frame_probe.h"

using namespace ostrel;

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ostrel"));

    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Ostrel/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    platform::installFirstFrameProbe(qobject_cast<QQuickWindow *>(engine.rootObjects().first()));
    return app.exec();
}
