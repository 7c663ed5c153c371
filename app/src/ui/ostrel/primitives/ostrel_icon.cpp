/*
 * Draws the icon set as vector paths on a 24-unit grid and maps icons to and from their names.
 * glyphOf builds a stroke path and a fill path for an icon, and paintOstrelIcon scales them to the
 * box and paints both in one colour. OstrelIcon holds the icon, size, colour and stroke width and
 * repaints through that function. The paths are rebuilt at each paint, with nothing cached.
 */
#include "ui/ostrel/primitives/ostrel_icon.h"

#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace ostrel::ui {

namespace {

using P = QPointF;

constexpr qreal kDegrees = 180.0 / std::numbers::pi;

// A glyph as two paths on the 24-unit grid: what is stroked and what is filled.
struct Glyph {
    QPainterPath stroke;
    QPainterPath fill;

    void line(P a, P b)
    {
        stroke.moveTo(a);
        stroke.lineTo(b);
    }
    // Needs at least one point, as the first is read unchecked. `closed` adds the edge back to the
    // start: the five points of Backspace give five edges.
    void polyline(std::initializer_list<P> points, bool closed = false)
    {
        auto it = points.begin();
        stroke.moveTo(*it);
        for (++it; it != points.end(); ++it)
            stroke.lineTo(*it);
        if (closed)
            stroke.closeSubpath();
    }
    void circle(P c, qreal r) { stroke.addEllipse(c, r, r); }
    void dot(P c, qreal r) { fill.addEllipse(c, r, r); }
    void roundedRect(qreal l, qreal t, qreal r, qreal b, qreal radius)
    {
        stroke.addRoundedRect(QRectF(P(l, t), P(r, b)), radius, radius);
    }
    // The arc of the oval inscribed in a rectangle, from `start` sweeping `sweep` radians
    // clockwise (y grows downwards), not joined to anything before it.
    void ovalArc(qreal l, qreal t, qreal r, qreal b, qreal start, qreal sweep)
    {
        const QRectF rect(P(l, t), P(r, b));
        // Qt measures arc angles in degrees, counter-clockwise, so both the start and the sweep
        // change sign. The move comes first because arcTo would otherwise draw a line from the
        // current point to the start of the arc.
        stroke.arcMoveTo(rect, -start * kDegrees);
        stroke.arcTo(rect, -start * kDegrees, -sweep * kDegrees);
    }
};

// A circular arc of radius r from the path's current point to `to`; clockwise on screen, the
// shorter way unless `large`.
void arcTo(QPainterPath &path, qreal r, P to, bool large = false)
{
    const P from = path.currentPosition();
    const qreal x1 = (from.x() - to.x()) / 2;
    const qreal y1 = (from.y() - to.y()) / 2;
    const qreal d2 = x1 * x1 + y1 * y1;
    // Both ends coincide: no arc is defined, and d2 is a divisor below.
    if (d2 == 0)
        return;
    // The ends are further apart than the diameter, so the radius grows to half the chord and the
    // arc becomes a half circle.
    if (d2 > r * r)
        r = std::sqrt(d2);
    const qreal sign = large ? -1.0 : 1.0;  // clockwise: the centre lies right of the chord for a short arc
    // The lower bound of 0 catches a slightly negative difference from rounding when r was just
    // set to the square root of d2.
    const qreal coef = sign * std::sqrt(std::max<qreal>(0, (r * r - d2) / d2));
    const qreal cx1 = coef * y1;
    const qreal cy1 = -coef * x1;
    const P centre(cx1 + (from.x() + to.x()) / 2, cy1 + (from.y() + to.y()) / 2);
    const qreal theta1 = std::atan2(y1 - cy1, x1 - cx1);
    qreal delta = std::atan2(-y1 - cy1, -x1 - cx1) - theta1;
    // The angles come from atan2, so their difference can be negative; a full turn is added to
    // keep the sweep clockwise. Refresh gets about -48 degrees here, which becomes 312.
    if (delta < 0)
        delta += 2 * std::numbers::pi;
    const QRectF rect(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    path.arcTo(rect, -theta1 * kDegrees, -delta * kDegrees);
}

// Each case adds separate strokes to g.stroke, either through the helpers or directly through `s`,
// which is the same path. A helper leaves the current point at the end of its own shape, so direct
// drawing after one must begin with moveTo. A value without a case gives two empty paths, and
// nothing is painted.
Glyph glyphOf(OstrelIconName name)
{
    Glyph g;
    QPainterPath &s = g.stroke;
    switch (name) {
    case OstrelIconName::Shield:
        s.moveTo(12, 3);
        s.lineTo(20, 6);
        s.lineTo(20, 12);
        s.cubicTo(20, 17, 16.5, 20, 12, 21);
        s.cubicTo(7.5, 20, 4, 17, 4, 12);
        s.lineTo(4, 6);
        s.closeSubpath();
        break;
    case OstrelIconName::Sim:
        // Drawn clockwise, because arcTo turns only that way. Each straight edge stops 2.5 short
        // of the corner, where the arc of that radius takes over; the upper right corner is a
        // plain diagonal cut.
        s.moveTo(7.5, 4);
        s.lineTo(14.5, 4);
        s.lineTo(19, 8.5);
        s.lineTo(19, 17.5);
        arcTo(s, 2.5, P(16.5, 20));
        s.lineTo(7.5, 20);
        arcTo(s, 2.5, P(5, 17.5));
        s.lineTo(5, 6.5);
        arcTo(s, 2.5, P(7.5, 4));
        s.closeSubpath();
        g.roundedRect(8.5, 9, 15.5, 16, 1.5);
        g.line(P(12, 9), P(12, 16));
        g.line(P(8.5, 12.5), P(15.5, 12.5));
        break;
    case OstrelIconName::Key:
        g.circle(P(8, 15), 4);
        g.line(P(11, 12), P(20, 3));
        g.line(P(17, 6), P(20, 9));
        g.line(P(14, 9), P(17, 12));
        break;
    case OstrelIconName::Mask:
        s.moveTo(4, 10);
        s.cubicTo(4, 15, 7.5, 19, 12, 19);
        s.cubicTo(16.5, 19, 20, 15, 20, 10);
        s.cubicTo(20, 8, 18, 7, 16, 7);
        s.lineTo(8, 7);
        s.cubicTo(6, 7, 4, 8, 4, 10);
        s.closeSubpath();
        g.dot(P(9, 12), 1.3);
        g.dot(P(15, 12), 1.3);
        break;
    case OstrelIconName::Bot:
        g.roundedRect(4, 8, 20, 20, 2);
        g.line(P(12, 4), P(12, 8));
        g.line(P(8, 2), P(8, 4));
        g.line(P(16, 2), P(16, 4));
        g.dot(P(9, 14), 1.2);
        g.dot(P(15, 14), 1.2);
        break;
    case OstrelIconName::Globe:
        g.circle(P(12, 12), 9);
        g.line(P(3, 12), P(21, 12));
        // Two meridians from pole to pole. The control points at x 15 and 9 pull the curves only
        // three quarters of the way, to 14.25 and 9.75.
        s.moveTo(12, 3);
        s.cubicTo(15, 6, 15, 18, 12, 21);
        s.moveTo(12, 3);
        s.cubicTo(9, 6, 9, 18, 12, 21);
        break;
    case OstrelIconName::Settings:
        g.circle(P(12, 12), 3);
        g.line(P(12, 2), P(12, 5));
        g.line(P(12, 19), P(12, 22));
        g.line(P(2, 12), P(5, 12));
        g.line(P(19, 12), P(22, 12));
        // The diagonal rays run 2.1 units each way, which makes them about 3 long, like the
        // straight ones.
        g.line(P(4.2, 4.2), P(6.3, 6.3));
        g.line(P(17.7, 17.7), P(19.8, 19.8));
        g.line(P(4.2, 19.8), P(6.3, 17.7));
        g.line(P(17.7, 6.3), P(19.8, 4.2));
        break;
    case OstrelIconName::ChevRight:
        g.polyline({P(9, 5), P(16, 12), P(9, 19)});
        break;
    case OstrelIconName::ChevLeft:
        g.polyline({P(15, 5), P(8, 12), P(15, 19)});
        break;
    case OstrelIconName::ChevDown:
        g.polyline({P(5, 9), P(12, 16), P(19, 9)});
        break;
    case OstrelIconName::Check:
        g.polyline({P(4, 12), P(9, 17), P(20, 5)});
        break;
    case OstrelIconName::Plus:
        g.line(P(12, 5), P(12, 19));
        g.line(P(5, 12), P(19, 12));
        break;
    case OstrelIconName::X:
        g.line(P(5, 5), P(19, 19));
        g.line(P(19, 5), P(5, 19));
        break;
    case OstrelIconName::Copy:
        g.roundedRect(9, 9, 21, 21, 2);
        // The sheet behind is left open where the front one overlaps it: the shapes are only
        // stroked, so nothing would hide its lines.
        s.moveTo(5, 15);
        s.lineTo(5, 5);
        s.cubicTo(5, 4, 6, 3, 7, 3);
        s.lineTo(17, 3);
        break;
    case OstrelIconName::Search:
        g.circle(P(11, 11), 7);
        g.line(P(20, 20), P(16, 16));
        break;
    case OstrelIconName::Dot:
        g.dot(P(12, 12), 5);
        break;
    case OstrelIconName::Eye:
        s.moveTo(2, 12);
        s.cubicTo(5.5, 5, 12, 5, 12, 5);
        s.cubicTo(12, 5, 22, 5, 22, 12);
        s.cubicTo(18.5, 19, 12, 19, 12, 19);
        s.cubicTo(12, 19, 2, 19, 2, 12);
        s.closeSubpath();
        g.circle(P(12, 12), 3);
        break;
    case OstrelIconName::EyeOff:
        g.line(P(2, 2), P(22, 22));
        // The outline is in two pieces, with gaps beside the slash instead of lines running across
        // it.
        s.moveTo(6, 6);
        s.cubicTo(3.5, 8, 2, 12, 2, 12);
        s.cubicTo(2, 12, 5.5, 19, 12, 19);
        s.cubicTo(14, 19, 15.8, 18.4, 17.3, 17.5);
        s.moveTo(9.5, 4.5);
        s.cubicTo(10.3, 4.2, 11.1, 4, 12, 4);
        s.cubicTo(18.5, 4, 22, 11, 22, 11);
        s.cubicTo(21.4, 12, 20.7, 13, 19.8, 14);
        // Both ends of the pupil's arc lie on the slash. Going clockwise from (9, 9) it bulges to
        // the upper right, over about 141 degrees.
        s.moveTo(9, 9);
        arcTo(s, 3, P(13, 13));
        break;
    case OstrelIconName::Lock:
        g.roundedRect(4, 11, 20, 21, 2);
        s.moveTo(8, 11);
        s.lineTo(8, 7);
        // The ends are 8 apart, twice the radius, so the shackle is an exact half circle around
        // (12, 7) that meets both uprights without a kink.
        arcTo(s, 4, P(16, 7));
        s.lineTo(16, 11);
        break;
    case OstrelIconName::User:
        g.circle(P(12, 8), 4);
        s.moveTo(4, 21);
        s.cubicTo(5, 17, 8, 15, 12, 15);
        s.cubicTo(16, 15, 19, 17, 20, 21);
        break;
    case OstrelIconName::Mail:
        g.roundedRect(3, 5, 21, 19, 2);
        g.polyline({P(3, 7), P(12, 13), P(21, 7)});
        break;
    case OstrelIconName::Phone:
        s.moveTo(5, 4);
        s.lineTo(9, 4);
        s.lineTo(11, 9);
        s.lineTo(8, 11);
        s.cubicTo(9, 14, 11, 16, 14, 17);
        s.lineTo(16, 14);
        s.lineTo(21, 16);
        s.lineTo(21, 20);
        s.cubicTo(21, 21, 20, 22, 19, 22);
        s.cubicTo(11, 22, 3, 14, 3, 6);
        s.cubicTo(3, 5, 4, 4, 5, 4);
        s.closeSubpath();
        break;
    case OstrelIconName::Card:
        g.roundedRect(3, 5, 21, 19, 2);
        g.line(P(3, 10), P(21, 10));
        g.line(P(7, 15), P(10, 15));
        break;
    case OstrelIconName::Zap:
        g.polyline({P(13, 2), P(4, 14), P(11, 14), P(10, 22), P(19, 10), P(12, 10), P(13, 2)}, true);
        break;
    case OstrelIconName::Refresh:
        s.moveTo(21, 12);
        // The long way round: the centre falls at about (12, 12), and the sweep leaves a gap at
        // the upper right for the arrow head.
        arcTo(s, 9, P(18, 5.3), true);
        g.line(P(21, 3), P(21, 9));
        g.line(P(21, 9), P(15, 9));
        break;
    case OstrelIconName::Signal:
        for (const P &c : {P(4, 18), P(8, 14), P(12, 10), P(16, 6), P(20, 2)})
            g.dot(c, 1);
        break;
    case OstrelIconName::Share:
        g.circle(P(7, 12), 2.6);
        g.circle(P(17, 6), 2.6);
        g.circle(P(17, 18), 2.6);
        // The links begin and end on the circles, not at their centres: 2.6 units from (7, 12)
        // towards (17, 6) is (9.23, 10.66).
        g.line(P(9.23, 10.66), P(14.77, 7.34));
        g.line(P(9.23, 13.34), P(14.77, 16.66));
        break;
    case OstrelIconName::Invite:
        g.circle(P(9, 8), 3.5);
        s.moveTo(2.5, 20);
        s.cubicTo(3.3, 16.8, 5.8, 15, 9, 15);
        s.cubicTo(12.2, 15, 14.7, 16.8, 15.5, 20);
        g.line(P(18, 7), P(18, 13));
        g.line(P(15, 10), P(21, 10));
        break;
    case OstrelIconName::More:
        for (const P &c : {P(5, 12), P(12, 12), P(19, 12)})
            g.dot(c, 1.2);
        break;
    case OstrelIconName::Keypad:
        // Nine dots in rows 5 apart, with a tenth centred one row below.
        for (qreal y : {5.0, 10.0, 15.0}) {
            for (qreal x : {7.0, 12.0, 17.0})
                g.dot(P(x, y), 1.3);
        }
        g.dot(P(12, 20), 1.3);
        break;
    case OstrelIconName::Message:
        g.polyline({P(4, 5), P(20, 5), P(20, 16), P(10, 16), P(6, 20), P(6, 16), P(4, 16)}, true);
        break;
    case OstrelIconName::Backspace:
        g.polyline({P(8, 5), P(21, 5), P(21, 19), P(8, 19), P(2, 12)}, true);
        g.line(P(11, 9), P(17, 15));
        g.line(P(17, 9), P(11, 15));
        break;
    case OstrelIconName::Video:
        g.roundedRect(2, 6, 16, 18, 2);
        g.polyline({P(16, 10), P(22, 7), P(22, 17), P(16, 14)});
        break;
    case OstrelIconName::Mic:
        g.roundedRect(9, 3, 15, 14, 3);
        // From 0.15 radians, just below the right end, through the bottom to 2.99, its mirror
        // image on the left.
        g.ovalArc(5, 5, 19, 18, 0.15, 2.84);
        g.line(P(12, 18), P(12, 21));
        break;
    case OstrelIconName::Speaker:
        g.polyline({P(4, 9), P(8, 9), P(13, 5), P(13, 19), P(8, 15), P(4, 15), P(4, 9)});
        // Both sound waves span 1.1 radians, about 63 degrees, above and below the horizontal,
        // opening to the right.
        g.ovalArc(12, 8, 18, 16, -1.1, 2.2);
        g.ovalArc(12, 5, 22, 19, -1.1, 2.2);
        break;
    case OstrelIconName::Pause:
        g.line(P(9, 6), P(9, 18));
        g.line(P(15, 6), P(15, 18));
        break;
    case OstrelIconName::Play:
        // Filled only, so the stroke width has no effect on this icon.
        g.fill.moveTo(8, 5);
        g.fill.lineTo(19, 12);
        g.fill.lineTo(8, 19);
        g.fill.closeSubpath();
        break;
    case OstrelIconName::Download:
        g.line(P(12, 4), P(12, 15));
        g.polyline({P(7, 10), P(12, 15), P(17, 10)});
        g.line(P(5, 20), P(19, 20));
        break;
    case OstrelIconName::Trash:
        g.line(P(4, 7), P(20, 7));
        g.polyline({P(9, 7), P(9, 4), P(15, 4), P(15, 7)});
        g.polyline({P(6, 7), P(7, 20), P(17, 20), P(18, 7)});
        break;
    case OstrelIconName::Send:
        g.line(P(4, 12), P(20, 12));
        g.polyline({P(14, 6), P(20, 12), P(14, 18)});
        break;
    }
    return g;
}

}  // namespace

// The enumerator's own name with its first letter in lower case: ChevRight gives "chevRight". A
// value the enum does not know gives an empty string, which has no first letter to change.
QString iconName(OstrelIconName name)
{
    QString key = QString::fromLatin1(QMetaEnum::fromType<OstrelIconName>().valueToKey(static_cast<int>(name)));
    if (!key.isEmpty())
        key[0] = key[0].toLower();
    return key;
}

// Tries the values from 0 to kOstrelIconCount - 1, so an icon numbered outside that range is not
// found. The comparison is case-sensitive: "chevRight" matches, "ChevRight" does not.
std::optional<OstrelIconName> iconFromName(const QString &name)
{
    for (int i = 0; i < kOstrelIconCount; ++i) {
        if (iconName(static_cast<OstrelIconName>(i)) == name)
            return static_cast<OstrelIconName>(i);
    }
    return std::nullopt;
}

void paintOstrelIcon(QPainter &painter, OstrelIconName name, const QSizeF &box, const QColor &color, qreal strokeWidth)
{
    // The shorter side sets the scale, so the icon keeps its shape. It is drawn from the painter's
    // origin: in a 48x24 box it takes up the left half.
    const qreal scale = std::min(box.width(), box.height()) / 24.0;
    if (scale <= 0)
        return;
    const Glyph glyph = glyphOf(name);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    if (!glyph.fill.isEmpty())
        painter.fillPath(glyph.fill, color);
    if (!glyph.stroke.isEmpty()) {
        // The width is in grid units and scales with the icon: 2 on a 12-pixel icon comes out 1
        // pixel wide.
        QPen pen(color, strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.strokePath(glyph.stroke, pen);
    }
    painter.restore();
}

OstrelIcon::OstrelIcon(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Needed here because setSize returns early for the default value and would not set the
    // implicit size.
    setImplicitSize(m_size, m_size);
}

void OstrelIcon::setName(OstrelIconName name)
{
    if (name == m_name)
        return;
    m_name = name;
    update();
    emit nameChanged();
}

void OstrelIcon::setSize(qreal size)
{
    if (size == m_size)
        return;
    m_size = size;
    // No update() here: m_size plays no part in painting. It only sets the implicit size, and the
    // icon is redrawn when the item's real size follows.
    setImplicitSize(size, size);
    emit sizeChanged();
}

void OstrelIcon::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void OstrelIcon::setStrokeWidth(qreal width)
{
    if (width == m_strokeWidth)
        return;
    m_strokeWidth = width;
    update();
    emit strokeWidthChanged();
}

// Uses the item's laid-out size rather than m_size, so an icon given an explicit width and height
// is drawn to fit them.
void OstrelIcon::paint(QPainter *painter) { paintOstrelIcon(*painter, m_name, QQuickItem::size(), m_color, m_strokeWidth); }

}  // namespace ostrel::ui
