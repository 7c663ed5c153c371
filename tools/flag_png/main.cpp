// Renders each flag SVG to "<OUT_DIR>/<name>.png" at 64 x 48: twice the largest badge, so that
// badges on a 2x screen stay sharp.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char **argv)
{
    // Set before the QGuiApplication constructor, which picks the platform plugin; "offscreen"
    // lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: flag_png OUT_DIR FLAG.svg...\n");
        return 2;
    }
    const QDir out(arguments[1]);
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "flag_png: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    int failed = 0;
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &svg = arguments[i];
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "flag_png: %s is no SVG it can draw\n", qPrintable(svg));
            // A bad file is counted and skipped, so the rest are still drawn and the exit code
            // ends as 1.
            ++failed;
            continue;
        }
        QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels; without the fill, areas the SVG leaves open
        // would show noise.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image is saved.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
        }
        // completeBaseName drops only the last suffix: "a/gb.eng.svg" gives "gb.eng.png". Inputs
        // sharing a base name write the same file.
        const QString png = out.filePath(QFileInfo(svg).completeBaseName() + QStringLiteral(".png"));
        if (!image.save(png)) {
            std::fprintf(stderr, "flag_png: cannot write %s\n", qPrintable(png));
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}
