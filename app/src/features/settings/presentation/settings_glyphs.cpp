/*
 * Draws small line icons chosen by name and wraps them in a Qt Quick item. paintSettingsGlyph()
 * passes three names on to the shared icon painters and draws the others itself on a grid of 24 by
 * 24 units. SettingsGlyph holds name, size and colour; its setters announce a change and ask for a
 * repaint, which ends in that function.
 */
#include "features/settings/presentation/settings_glyphs.h"

#include "features/settings/presentation/device_painters.h"
#include "ui/ostrel/primitives/ostrel_icon.h"

#include <QPainterPath>

#include <cmath>

namespace ostrel::settings {

void paintSettingsGlyph(QPainter &painter, const QString &name, qreal size, const QColor &color, qreal strokeWidth)
{
    if (name == QLatin1String("laptop")) {
        paintDeviceIcon(painter, DeviceIcon::Laptop, size, color, strokeWidth);
        return;
    }
    if (name == QLatin1String("monitor")) {
        paintDeviceIcon(painter, DeviceIcon::Television, size, color, strokeWidth);
        return;
    }
    if (name == QLatin1String("refresh")) {
        ui::paintOstrelIcon(painter, ui::OstrelIconName::Refresh, QSizeF(size, size), color, strokeWidth);
        return;
    }
    // Scale, pen and brush are changed from here on, so the caller's state is saved and restored
    // at the end. An unknown name draws nothing but still gets there.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke scales along with the shape: at size 48 the factor is 2, the centre (12, 12)
    // lands on (24, 24), and a stroke of 1.5 comes out 3 wide.
    painter.scale(size / 24.0, size / 24.0);
    QPen pen(color, strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (name == QLatin1String("document")) {
        QPainterPath sheet;
        sheet.moveTo(14, 3);
        sheet.lineTo(6, 3);
        sheet.lineTo(6, 21);
        sheet.lineTo(18, 21);
        sheet.lineTo(18, 7);
        // Closing the path draws the slanted edge from (18, 7) back to (14, 3), the cut corner
        // that the polyline below completes to a fold.
        sheet.closeSubpath();
        painter.drawPath(sheet);
        painter.drawPolyline(QPolygonF{QPointF(14, 3), QPointF(14, 7), QPointF(18, 7)});
        painter.drawLine(QPointF(9, 12), QPointF(15, 12));
        painter.drawLine(QPointF(9, 16), QPointF(15, 16));
    } else if (name == QLatin1String("cross")) {
        painter.drawEllipse(QPointF(12, 12), 9, 9);
        painter.drawLine(QPointF(9, 9), QPointF(15, 15));
        painter.drawLine(QPointF(15, 9), QPointF(9, 15));
    } else if (name == QLatin1String("sun")) {
        painter.drawEllipse(QPointF(12, 12), 4, 4);
        for (int ray = 0; ray < 8; ++ray) {
            // Eight rays, 45 degrees apart, run from radius 7 to 9.5. Ray 2 points along y, from
            // (12, 19) to (12, 21.5), which is downwards, as y grows that way.
            const qreal angle = ray * M_PI / 4;
            painter.drawLine(QPointF(12 + 7 * std::cos(angle), 12 + 7 * std::sin(angle)),
                             QPointF(12 + 9.5 * std::cos(angle), 12 + 9.5 * std::sin(angle)));
        }
    } else if (name == QLatin1String("moon")) {
        QPainterPath full;
        full.addEllipse(QPointF(12, 12), 8, 8);
        QPainterPath bite;
        bite.addEllipse(QPointF(16, 8), 7, 7);
        // Taking the circle at the upper right out of the full disc leaves a crescent that opens
        // to that side.
        painter.drawPath(full.subtracted(bite));
    }
    painter.restore();
}

SettingsGlyph::SettingsGlyph(QQuickItem *parent) : QQuickPaintedItem(parent) { setImplicitSize(m_size, m_size); }

void SettingsGlyph::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
    update();
}

void SettingsGlyph::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    // The implicit size follows, so a layout that relies on it makes room for the new size.
    setImplicitSize(size, size);
    emit changed();
    update();
}

void SettingsGlyph::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit changed();
    update();
}

void SettingsGlyph::paint(QPainter *painter) { paintSettingsGlyph(*painter, m_name, m_size, m_color); }

}  // namespace ostrel::settings
