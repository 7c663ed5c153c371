// Renders the design system's control gallery offscreen to one PNG per part, the light set on
// the left and the dark set on the right, for review (scripts/render-gallery). Exits 1 when
// QML printed a warning.
#include "qml_harness.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QT_QUICK_BACKEND").isEmpty())
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    QDir().mkpath(out);

    int failures = 0;
    for (const char *section : {"frame", "controls", "lists", "icons", "brand", "feedback", "graph"}) {
        QmlHarness harness;
        QQuickItem *gallery = harness.showFile(QStringLiteral("qrc:/qt/qml/Ostrel/Ui/gallery/OstrelGallery.qml"),
                                               {{QStringLiteral("section"), QString::fromLatin1(section)}});
        const QString file = QDir(out).filePath(QStringLiteral("gallery-%1.png").arg(QString::fromLatin1(section)));
        if (gallery && harness.grab().save(file))
            std::printf("%s\n", qPrintable(file));
        else
            ++failures;
        for (const QString &warning : harness.warnings()) {
            std::fprintf(stderr, "%s: %s\n", section, qPrintable(warning));
            ++failures;
        }
    }
    QmlHarness::shutdownEngine();
    return failures == 0 ? 0 : 1;
}
