#include "ui/ostrel/shown_faces.h"

#include "ui/ostrel/widgets/ostrel_network_graph.h"

#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QVariant>

#include <algorithm>

namespace ostrel::ui {

namespace {

constexpr int kMostFaces = 32;
// QFont::toString() writes 16 fields or more; fromString() would take a lone family name.
constexpr qsizetype kLeastFaceFields = 10;

// The spacing of letters and words is laid out over the engine, not in it.
QString faceOf(QFont font)
{
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    font.setWordSpacing(0);
    return font.toString();
}

// Hidden and empty text items count: their size is laid out in their face all the same.
void collectFaces(const QQuickItem &item, QSet<QString> &faces)
{
    if (qobject_cast<const OstrelNetworkGraph *>(&item)) {
        for (const QFont &font : OstrelNetworkGraph::faces())
            faces.insert(faceOf(font));
    } else {
        const QVariant font = item.property("font");
        if (font.metaType() == QMetaType::fromType<QFont>())
            faces.insert(faceOf(font.value<QFont>()));
    }
    for (const QQuickItem *child : item.childItems())
        collectFaces(*child, faces);
}

}  // namespace

QStringList shownFaces(QQuickWindow &window)
{
    QSet<QString> faces;
    collectFaces(*window.contentItem(), faces);
    QStringList sorted(faces.begin(), faces.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

int prepareFaces(const QStringList &faces, const std::function<void()> &between)
{
    int built = 0;
    for (const QString &face : faces) {
        if (built == kMostFaces)
            break;
        QFont font;
        if (face.count(QLatin1Char(',')) + 1 < kLeastFaceFields || !font.fromString(face))
            continue;
        // Latin and common text share the engine that the metrics load.
        static_cast<void>(QFontMetricsF(font).height());
        ++built;
        if (between)
            between();
    }
    return built;
}

}  // namespace ostrel::ui
