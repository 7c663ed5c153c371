/*
 * Recognises a text that is a single globe emoji and paints it as vector art: a coloured disc with
 * land shapes or grid lines, then a faint rim. Both public functions rest on globeOf, so they
 * agree on which texts count. All art is in 36-unit coordinates that paintGlobeEmoji scales to the
 * target square.
 */
#include "ui/ostrel/primitives/ostrel_globes.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <initializer_list>

namespace ostrel::ui {

namespace {

enum class Globe { none, europeAfrica, americas, asiaAustralia, meridians };

Globe globeOf(const QString &text)
{
    // Surrounding spaces are ignored, but what remains must be exactly one surrogate pair: a globe
    // followed by another character or a variation selector is left to the font.
    const QString t = text.trimmed();
    if (t.size() != 2 || !t.at(0).isHighSurrogate())
        return Globe::none;
    switch (QChar::surrogateToUcs4(t.at(0), t.at(1))) {
    case 0x1F30D:
        return Globe::europeAfrica;
    case 0x1F30E:
        return Globe::americas;
    case 0x1F30F:
        return Globe::asiaAustralia;
    case 0x1F310:
        return Globe::meridians;
    default:
        return Globe::none;
    }
}

// A land mass on the 36-unit grid of the art.
QPainterPath land(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

QPainterPath landOf(Globe globe)
{
    QPainterPath path;
    switch (globe) {
    case Globe::europeAfrica:
        path.addPath(land({{11, 5}, {17, 2.5}, {25, 3.5}, {28, 8}, {23, 10}, {20, 12.5}, {15, 11.5}, {10, 9}}));
        path.addPath(land({{10, 15}, {15, 13.5}, {21, 13.5}, {26, 17}, {28.5, 20}, {25.5, 25}, {22, 32.5},
                           {18.5, 33}, {16.5, 26}, {12.5, 22}, {8.5, 19}}));
        path.addEllipse(QPointF(27.5, 27), 1.4, 2.6);
        break;
    case Globe::americas:
        path.addPath(land({{3.5, 11}, {8, 4.5}, {15, 2}, {22, 3}, {24, 6}, {19.5, 9.5}, {17, 13}, {15.5, 17},
                           {17.5, 19.5}, {15, 20}, {12, 17.5}, {8.5, 16}, {5, 14.5}}));
        path.addPath(land({{16.5, 20.5}, {21.5, 20}, {27.5, 23.5}, {26, 28.5}, {21, 34}, {18.5, 33}, {18.5, 27},
                           {15.5, 23}}));
        break;
    case Globe::asiaAustralia:
        path.addPath(land({{5, 8}, {12, 3.5}, {22, 2.5}, {30, 6}, {33, 11}, {30, 15}, {25, 15.5}, {22.5, 19.5},
                           {18.5, 17.5}, {14.5, 16}, {9, 14}, {4.5, 12}}));
        path.addEllipse(QPointF(25, 21.5), 2.4, 1.1);
        path.addPath(land({{19.5, 26.5}, {24, 23.5}, {29.5, 24}, {31.5, 28.5}, {28, 32}, {22.5, 31.5}}));
        break;
    // The grid globe has no land; its lines are drawn in paintGlobeEmoji.
    case Globe::meridians:
    case Globe::none:
        break;
    }
    return path;
}

}  // namespace

bool isGlobeEmoji(const QString &text) { return globeOf(text) != Globe::none; }

bool paintGlobeEmoji(QPainter &painter, const QString &text, const QRectF &em)
{
    const Globe globe = globeOf(text);
    // A globe in an empty square still returns true: the text was recognised and there is nothing
    // to draw, so the caller must not go on to lay it out as text.
    if (globe == Globe::none || em.isEmpty())
        return globe != Globe::none;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving before scaling keeps the offset in the caller's units. An 18-pixel square then gives
    // a scale of 0.5 and a disc of radius 8.5.
    painter.translate(em.topLeft());
    painter.scale(em.width() / 36.0, em.height() / 36.0);

    QPainterPath disc;
    disc.addEllipse(QPointF(18, 18), 17, 17);
    const bool lined = globe == Globe::meridians;
    painter.fillPath(disc, lined ? QColor(0x3B, 0x88, 0xC3) : QColor(0x5D, 0xAD, 0xEC));
    // Some land points lie just outside the disc, such as (28, 32), about 17.2 from the centre;
    // the clip trims them and the ends of the grid lines.
    painter.setClipPath(disc);
    if (lined) {
        QPen pen(QColor(0xBB, 0xDD, 0xF5), 1.6);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QPointF(18, 18), 7, 17);
        painter.drawLine(QPointF(18, 1), QPointF(18, 35));
        painter.drawLine(QPointF(1, 18), QPointF(35, 18));
        // Ends on the rim: 15 across and 8 up from the centre is a distance of 17, the disc's
        // radius.
        painter.drawLine(QPointF(3, 10), QPointF(33, 10));
        painter.drawLine(QPointF(3, 26), QPointF(33, 26));
    } else {
        painter.fillPath(landOf(globe), QColor(0x77, 0xB2, 0x55));
    }
    painter.setClipping(false);
    // The one-unit pen straddles the disc's edge, from radius 16.5 to 17.5. With the disc's clip
    // still on, the outer half would be lost.
    painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(disc);
    painter.restore();
    return true;
}

}  // namespace ostrel::ui
