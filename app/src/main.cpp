#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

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

    // OSTREL_FIRST_FRAME_EXIT=1: report the first frame on stdout and quit; the start-up
    // benchmark reads it.
    if (qEnvironmentVariableIntValue("OSTREL_FIRST_FRAME_EXIT") == 1) {
        if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first())) {
            QObject::connect(window, &QQuickWindow::frameSwapped, &app, [] {
                std::printf("first-frame\n");
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }, Qt::SingleShotConnection);
        }
    }
    return app.exec();
}
