/*
 * Paints two small Qt Quick items, a call direction icon and a row of bars, from their properties
 * alone. A setter that gets a new value stores it and emits changed, which the constructor has
 * tied to update(), so that signal is what schedules the repaint; an equal value causes neither.
 */
#include "features/call/presentation/call_painters.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ostrel::call {

CallDirIcon::CallDirIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(13, 13);
    connect(this, &CallDirIcon::changed, this, [this] { update(); });
}

void CallDirIcon::setDirection(const QString &direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    emit changed();
}

void CallDirIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit changed();
}

void CallDirIcon::paint(QPainter *painter)
{
    // The scale comes from the width alone, so the drawing keeps its proportions and the height
    // does not stretch it. At the implicit width of 13 one grid unit is about 0.54.
    const qreal unit = width() / 24.0;
    painter->setBrush(Qt::NoBrush);
    painter->scale(unit, unit);
    // The width is in grid units and scales with the drawing: 2.52 units come to about 1.37 at
    // width 13.
    painter->setPen(QPen(m_color, 1.8 * 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The points form one path, so that corners get the pen's round join instead of two separate
    // line ends.
    auto polyline = [painter](std::initializer_list<QPointF> points) {
        QPainterPath path;
        bool first = true;
        for (const QPointF &p : points) {
            if (first)
                path.moveTo(p);
            else
                path.lineTo(p);
            first = false;
        }
        painter->drawPath(path);
    };
    if (m_direction == QLatin1String("blocked")) {
        painter->drawEllipse(QPointF(12, 12), 8, 8);
        polyline({{6, 6}, {18, 18}});
    } else if (m_direction == QLatin1String("incoming")) {
        polyline({{17, 7}, {7, 17}});
        polyline({{7, 9}, {7, 17}, {15, 17}});
    } else if (m_direction == QLatin1String("missed")) {
        polyline({{4, 7}, {10, 13}, {14, 9}, {20, 15}});
    } else {
        // Any other word, an unknown one included, is drawn as the outgoing arrow.
        polyline({{7, 17}, {17, 7}});
        polyline({{9, 7}, {17, 7}, {17, 15}});
    }
}

CallWaveform::CallWaveform(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    connect(this, &CallWaveform::changed, this, [this] { update(); });
}

void CallWaveform::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit changed();
}

qreal CallWaveform::barHeight(int index, qreal height)
{
    // Stays between 0.35 and 0.90 of the height. Bar 0 gets 0.35, and bar 1 about 0.99 × 0.55 +
    // 0.35 = 0.90.
    return (std::abs(std::sin(1.7 * index)) * 0.55 + 0.35) * height;
}

void CallWaveform::paint(QPainter *painter)
{
    constexpr int kBars = 40;
    const qreal share = width() / kBars;
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    for (int i = 0; i < kBars; ++i) {
        const qreal h = barHeight(i, height());
        // A bar is 3 wide and centred in its share: at width 240 the share is 6, and bar 1 starts
        // at 6 + 1.5 = 7.5. Below a width of 120 the share is under 3 and neighbouring bars
        // overlap.
        painter->drawRect(QRectF(i * share + (share - 3) / 2, (height() - h) / 2, 3, h));
    }
}

}  // namespace ostrel::call
