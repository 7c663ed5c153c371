/*
 * Draws the settings feature's outline pictures with plain QPainter strokes: single device icons,
 * a computer beside a phone, and a viewfinder with a scan line. The property setters of the items
 * drop a value equal to the stored one; otherwise they store it, emit changed and ask for a
 * repaint, and paint later reads the stored fields. strokePen gives the device outlines their
 * common line style, while the viewfinder builds pens of its own.
 */
#include "features/settings/presentation/device_painters.h"

#include <QImage>
#include <QPainterPath>

namespace ostrel::settings {

namespace {

const QColor kAccent(0xFF, 0x42, 0x00);

QPen strokePen(const QColor &color, qreal width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

}  // namespace

void paintDeviceIcon(QPainter &painter, DeviceIcon icon, qreal size, const QColor &color, qreal strokeWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale acts on the pen as well, so strokeWidth is in grid units: at size 18 the factor is
    // 0.75 and a stroke of 1.8 comes out 1.35 px wide.
    painter.scale(size / 24.0, size / 24.0);
    painter.setPen(strokePen(color, strokeWidth));
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case DeviceIcon::Television:
        painter.drawRoundedRect(QRectF(3, 5, 18, 12), 1.5, 1.5);
        painter.drawLine(QPointF(8, 20), QPointF(16, 20));
        painter.drawLine(QPointF(12, 17), QPointF(12, 20));
        break;
    case DeviceIcon::Tablet:
        painter.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
        painter.drawLine(QPointF(11, 18), QPointF(13, 18));
        break;
    case DeviceIcon::Smartphone:
        painter.drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
        painter.drawLine(QPointF(11, 18), QPointF(13, 18));
        break;
    case DeviceIcon::Laptop:
        painter.drawRoundedRect(QRectF(4, 5, 16, 10), 1, 1);
        painter.drawLine(QPointF(2, 19), QPointF(22, 19));
        break;
    }
    painter.restore();
}

DeviceIconItem::DeviceIconItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(m_size, m_size);
}

void DeviceIconItem::setIcon(int icon)
{
    // QML passes a plain int, so a value below 0 or above Laptop is ignored before the cast and
    // the old icon stays.
    if (icon < 0 || icon > int(DeviceIcon::Laptop) || icon == int(m_icon))
        return;
    m_icon = DeviceIcon(icon);
    emit changed();
    update();
}

void DeviceIconItem::setSize(qreal size)
{
    if (qFuzzyCompare(size, m_size))
        return;
    m_size = size;
    // The implicit size follows, so an item without an explicit width and height takes the new
    // size in a layout. paint uses m_size too, not the item's actual width.
    setImplicitSize(size, size);
    emit changed();
    update();
}

void DeviceIconItem::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit changed();
    update();
}

void DeviceIconItem::paint(QPainter *painter) { paintDeviceIcon(*painter, m_icon, m_size, m_color); }

LinkTipArt::LinkTipArt(QQuickItem *parent) : QQuickPaintedItem(parent) { setImplicitSize(98, 46); }

void LinkTipArt::setComputerColor(const QColor &color)
{
    if (color == m_computer)
        return;
    m_computer = color;
    emit changed();
    update();
}

void LinkTipArt::setPhoneColor(const QColor &color)
{
    if (color == m_phone)
        return;
    m_phone = color;
    emit changed();
    update();
}

void LinkTipArt::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The computer, 46 px wide on its 24-unit grid.
    const qreal computerScale = 46.0 / 24.0;
    painter->save();
    painter->scale(computerScale, computerScale);
    // Dividing by the scale keeps the stroke at 1.8 px on screen, unlike paintDeviceIcon, so both
    // figures get equally thick lines despite their different scales.
    painter->setPen(strokePen(m_computer, 1.8 / computerScale));
    painter->drawRoundedRect(QRectF(4, 5, 16, 10), 1, 1);
    painter->drawLine(QPointF(2, 19), QPointF(22, 19));
    painter->restore();
    // The phone, 64 px to the right, centred vertically.
    const qreal phoneScale = 34.0 / 24.0;
    painter->save();
    // The shift must come before the scale to count in item pixels: 64 across and (46 - 34) / 2 =
    // 6 down. After the scale, 64 would become about 91.
    painter->translate(64, (46 - 34) / 2.0);
    painter->scale(phoneScale, phoneScale);
    painter->setPen(strokePen(m_phone, 1.8 / phoneScale));
    painter->drawRoundedRect(QRectF(7, 3, 10, 18), 2, 2);
    painter->drawLine(QPointF(11, 18), QPointF(13, 18));
    painter->restore();
}

LinkViewfinder::LinkViewfinder(QQuickItem *parent) : QQuickPaintedItem(parent) { setImplicitSize(236, 236); }

void LinkViewfinder::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal w = width();
    const qreal h = height();
    // 34 px at the default width of 236. The upright arms use it too, so the brackets stay
    // symmetrical when the height differs from the width.
    const qreal arm = w * 34.0 / 236.0;
    QPen bracket(kAccent, 3);
    bracket.setCapStyle(Qt::SquareCap);
    painter->setPen(bracket);
    // Half of the 3 px pen: a stroke centred here covers 0 to 3 and is not cut off at the item's
    // edge.
    const qreal e = 1.5;
    painter->drawPolyline(QPolygonF({QPointF(e, arm), QPointF(e, e), QPointF(arm, e)}));
    painter->drawPolyline(QPolygonF({QPointF(w - arm, e), QPointF(w - e, e), QPointF(w - e, arm)}));
    painter->drawPolyline(QPolygonF({QPointF(e, h - arm), QPointF(e, h - e), QPointF(arm, h - e)}));
    painter->drawPolyline(QPolygonF({QPointF(w - arm, h - e), QPointF(w - e, h - e), QPointF(w - e, h - arm)}));
    // The glow: the line at 60 % spread a few pixels each way, then the sharp line.
    const qreal y = h * 0.46;
    // The widest and faintest layer goes first: 14 px at alpha 0.018, down to 4 px at 0.108. The
    // overlap makes the glow grow towards the middle.
    for (int spread = 6; spread >= 1; --spread) {
        QColor glow = kAccent;
        glow.setAlphaF(0.6 * 0.18 * (7 - spread) / 6.0);
        painter->setPen(QPen(glow, 2 + 2 * spread));
        painter->drawLine(QPointF(10, y), QPointF(w - 10, y));
    }
    painter->setPen(QPen(kAccent, 2));
    painter->drawLine(QPointF(10, y), QPointF(w - 10, y));
}

}  // namespace ostrel::settings
