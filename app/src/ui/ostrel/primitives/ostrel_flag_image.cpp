/*
 * Draws a flag picture scaled to cover the item, with optional rounded corners. setSource fetches
 * the image through a static cache keyed by the source string, and paint crops and draws whatever
 * image is held, or nothing when it is null.
 */
#include "ui/ostrel/primitives/ostrel_flag_image.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ostrel::ui {

namespace {

// Each flag image is read once: lists show the same flags on many rows.
QImage flagImage(const QString &source)
{
    static QHash<QString, QImage> images;
    const auto found = images.constFind(source);
    if (found != images.constEnd())
        return *found;
    QString path = source;
    // QImage reads resources by ":/" paths, so "qrc:/assets/flags/gb.png" becomes
    // ":/assets/flags/gb.png".
    if (path.startsWith(QLatin1String("qrc:")))
        path = path.mid(3);
    const QImage image(path);
    // A failed load is stored as well, as a null image, so that source is not tried again.
    images.insert(source, image);
    return image;
}

}  // namespace

OstrelFlagImage::OstrelFlagImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OstrelFlagImage::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    m_image = source.isEmpty() ? QImage() : flagImage(source);
    // Emitted once m_image is set, because `loaded` shares this signal.
    emit sourceChanged();
    update();
}

void OstrelFlagImage::setClipRadius(qreal radius)
{
    if (qFuzzyCompare(radius, m_clipRadius))
        return;
    m_clipRadius = radius;
    emit clipRadiusChanged();
    update();
}

void OstrelFlagImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    const QRectF box(0, 0, width(), height());
    // The part of the image with the box's shape, centred.
    const qreal scale = std::max(box.width() / m_image.width(), box.height() / m_image.height());
    // For a 60x40 image in a 20x20 box the scale is max(0.33, 0.5) = 0.5, so 40x40 image pixels
    // are shown and 10 are cut from each side.
    const QSizeF shown(box.width() / scale, box.height() / scale);
    const QRectF part((m_image.width() - shown.width()) / 2, (m_image.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_clipRadius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(box, m_clipRadius, m_clipRadius);
        painter->setClipPath(clip);
    }
    painter->drawImage(box, m_image, part);
}

}  // namespace ostrel::ui
