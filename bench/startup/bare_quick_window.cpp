/*
 * Opens one bare QML window with the first-frame probe installed on it, and exits with 1 when the
 * QML gives no root object.
 */
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "core/platform/first_frame_probe.h"

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/BareWindow/BareWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    ostrel::platform::installFirstFrameProbe(qobject_cast<QQuickWindow *>(engine.rootObjects().first()));
    return app.exec();
}
