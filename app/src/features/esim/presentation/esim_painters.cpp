/*
 * Draws the landmark scene, the dashed outline and the usage sparkline on a QPainter, and wraps
 * each in a Qt Quick item. The paint functions work out their geometry afresh from the size they
 * are given and keep no state between calls. An item stores what QML sets, asks for a repaint when
 * a property changes, and converts its QVariant data just before it calls the paint function.
 * Landmark shapes arrive as maps, become an EsimLandmark and are drawn in list order, later ones
 * over earlier ones.
 */
#include "features/esim/presentation/esim_painters.h"

#include <QPainterPath>

#include <cmath>

namespace ostrel::esim {

namespace {

constexpr double kCanvasWidth = 334;
constexpr double kCanvasHeight = 150;
// A fixed accent for rings and for shapes with the accent ink. The sun and an accented landmark
// take EsimSceneColors::accent instead.
const QColor kAccent(0xFF, 0x42, 0x00);

// Scales the alpha the colour already has instead of replacing it: alpha 0.5 with factor 0.9 gives
// 0.45.
QColor withOpacity(QColor color, double factor)
{
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

// What x, y, w, h and r mean depends on the kind. A rect has its corner at (x, y) and rounds its
// corners by r; circle and ring have their centre there and the radius w; an oval has the radii w
// and h. A line runs from (x, y) to (w, h). Line, oval and curve take r as the pen width.
void drawShape(QPainter &painter, const EsimArtShape &shape, const QColor &color, const QColor &accent)
{
    QPainterPath path;
    // Pair n is points[2n] and points[2n + 1]. QList::value() gives 0 past the end, so a short
    // list is not read out of bounds.
    auto point = [&shape](int pair) { return QPointF(shape.points.value(2 * pair), shape.points.value(2 * pair + 1)); };
    auto stroke = [&](double width) {
        QPen pen(color, width);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    };
    auto fill = [&] {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
    };
    switch (shape.kind) {
    case EsimArtKind::rect:
        fill();
        if (shape.r > 0)
            painter.drawRoundedRect(QRectF(shape.x, shape.y, shape.w, shape.h), shape.r, shape.r);
        else
            painter.drawRect(QRectF(shape.x, shape.y, shape.w, shape.h));
        break;
    case EsimArtKind::poly:
        if (shape.points.size() < 2)
            break;
        path.moveTo(point(0));
        // Counts whole pairs, so an odd trailing number is dropped: 7 numbers make 3 corners.
        for (int i = 1; i < shape.points.size() / 2; ++i)
            path.lineTo(point(i));
        path.closeSubpath();
        fill();
        painter.drawPath(path);
        break;
    case EsimArtKind::circle:
    case EsimArtKind::ring:
        fill();
        painter.drawEllipse(QPointF(shape.x, shape.y), shape.w, shape.w);
        // The outline is 2 wide and centred on the disc's edge, so it reaches 1 beyond the radius.
        if (shape.kind == EsimArtKind::ring) {
            painter.setPen(QPen(accent, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(QPointF(shape.x, shape.y), shape.w, shape.w);
        }
        break;
    case EsimArtKind::line:
        stroke(shape.r);
        painter.drawLine(QPointF(shape.x, shape.y), QPointF(shape.w, shape.h));
        break;
    case EsimArtKind::oval:
        stroke(shape.r);
        painter.drawEllipse(QPointF(shape.x, shape.y), shape.w, shape.h);
        break;
    case EsimArtKind::quad:
    case EsimArtKind::curve:
        // Three points are needed: start, control point and end. A quad is closed with a straight
        // edge and filled, a curve stays open and is stroked.
        if (shape.points.size() < 6)
            break;
        path.moveTo(point(0));
        path.quadTo(point(1), point(2));
        if (shape.kind == EsimArtKind::quad) {
            path.closeSubpath();
            fill();
        } else {
            stroke(shape.r);
        }
        painter.drawPath(path);
        break;
    }
}

}  // namespace

QTransform esimSceneSkew(double skew)
{
    // x' = x - skew * (y - 118): points above the horizon move right for a positive skew.
    QTransform transform;
    // The calls act on a point from last to first: it is moved so that (167, 118) is the origin,
    // sheared, and moved back. With skew 0.1 a point at y 18 goes 10 to the right, while one at y
    // 118 stays.
    transform.translate(167, 118);
    transform.shear(-skew, 0);
    transform.translate(-167, -118);
    return transform;
}

void paintEsimScene(QPainter &painter, const QSizeF &size, const EsimSceneColors &colors, const EsimLandmark &landmark)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on coordinates are design units. The axes scale separately, so a size with another
    // ratio than 334 to 150 stretches the scene.
    painter.scale(size.width() / kCanvasWidth, size.height() / kCanvasHeight);
    painter.fillRect(QRectF(0, 0, kCanvasWidth, kCanvasHeight), colors.surface);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(colors.accent, 0.9));
    painter.drawEllipse(QPointF(262, 46), 22, 22);
    const QColor cloud = withOpacity(colors.muted, 0.5);
    painter.fillRect(QRectF(QPointF(38, 18), QPointF(84, 21)), cloud);
    painter.fillRect(QRectF(QPointF(52, 30), QPointF(90, 33)), cloud);
    painter.fillRect(QRectF(QPointF(66, 42), QPointF(96, 45)), cloud);
    painter.fillRect(QRectF(QPointF(0, 118), QPointF(334, 150)), colors.surface2);
    painter.fillRect(QRectF(QPointF(20, 128), QPointF(310, 130)), withOpacity(colors.success, 0.55));
    painter.fillRect(QRectF(QPointF(60, 138), QPointF(270, 140)), withOpacity(colors.success, 0.35));

    painter.save();
    // The `true` combines the skew with the scale set above, so it works in design units; without
    // it the scale would be lost.
    if (landmark.skew != 0)
        painter.setTransform(esimSceneSkew(landmark.skew), true);
    const QColor base = landmark.accent ? colors.accent : colors.ink;
    for (const EsimArtShape &shape : landmark.shapes) {
        QColor color = base;
        switch (shape.ink) {
        case EsimArtInk::main:
            break;
        // A hole is painted in the sky colour, not cut out, so it must come after the shape it
        // opens in the list.
        case EsimArtInk::hole:
            color = colors.surface;
            break;
        case EsimArtInk::accent:
            color = kAccent;
            break;
        case EsimArtInk::dim:
            color = colors.muted;
            break;
        }
        drawShape(painter, shape, color, kAccent);
    }
    // Ends the skew before the horizon is drawn, so the band stays in place. Drawn after the
    // landmark, it covers what the shapes have between y 118 and 120.
    painter.restore();
    painter.fillRect(QRectF(QPointF(0, 118), QPointF(334, 120)), withOpacity(colors.ink, 0.9));
    painter.restore();
}

QList<QPair<double, double>> esimDashes(double length)
{
    QList<QPair<double, double>> dashes;
    // A length of 10 gives 0 to 4 and 7 to 10, the second dash cut short. Zero or less gives no
    // dash.
    for (double start = 0; start < length; start += 7)
        dashes.append({start, std::min(start + 4, length)});
    return dashes;
}

void paintEsimDashedBox(QPainter &painter, const QSizeF &size, const QColor &color)
{
    painter.save();
    // The 0.5 insets below keep the 1 wide pen inside `size`, where a line on the very edge would
    // lose half its width. Each edge starts with a new dash at its own corner, clockwise from the
    // top left.
    painter.setPen(QPen(color, 1));
    const double w = size.width();
    const double h = size.height();
    for (const auto &[from, to] : esimDashes(w))
        painter.drawLine(QPointF(from, 0.5), QPointF(to, 0.5));  // top, left to right
    for (const auto &[from, to] : esimDashes(h))
        painter.drawLine(QPointF(w - 0.5, from), QPointF(w - 0.5, to));  // right, top to bottom
    for (const auto &[from, to] : esimDashes(w))
        painter.drawLine(QPointF(w - from, h - 0.5), QPointF(w - to, h - 0.5));  // bottom, right to left
    for (const auto &[from, to] : esimDashes(h))
        painter.drawLine(QPointF(0.5, h - from), QPointF(0.5, h - to));  // left, bottom to top
    painter.restore();
}

QList<QPointF> esimSparklinePoints(const QList<double> &values, const QSizeF &size)
{
    QList<QPointF> points;
    if (values.isEmpty())
        return points;
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    double span = *high - *low;
    // Equal values would divide by zero. With a span of 1 they form a flat line at h - 1.
    if (span == 0 || std::abs(span) < 1e-9)
        span = 1;
    const double w = size.width();
    const double h = size.height();
    const qsizetype n = values.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A lone value has no step, as n - 1 is 0, so it goes to the middle of the width.
        const double x = n == 1 ? w / 2 : double(i) / double(n - 1) * w;
        // Keeps 1 free above and below for the line's width: at height 20 the values 0, 5 and 10
        // land at y 19, 10 and 1.
        points.append(QPointF(x, h - (values[i] - *low) / span * (h - 2) - 1));
    }
    return points;
}

void paintEsimSparkline(QPainter &painter, const QSizeF &size, const QList<double> &values, const QColor &line,
                        const QColor &fill, const QColor &baseline)
{
    const QList<QPointF> points = esimSparklinePoints(values, size);
    if (points.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath stroke;
    stroke.moveTo(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        stroke.lineTo(points[i]);
    // The area is the line carried on to both bottom corners. It is filled before the line is
    // stroked, or it would cover the line's lower half.
    QPainterPath area = stroke;
    area.lineTo(size.width(), size.height());
    area.lineTo(0, size.height());
    area.closeSubpath();
    painter.fillPath(area, fill);
    QPen pen(line, 1.5);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.strokePath(stroke, pen);
    painter.setPen(QPen(baseline, 0.5));
    painter.drawLine(QPointF(0, size.height() - 0.5), QPointF(size.width(), size.height() - 0.5));
    painter.restore();
}

EsimLandmark esimLandmarkFromVariant(const QVariantList &shapes, bool accent, double skew)
{
    // Both lists must keep the order of their enum, because the index found is cast straight to
    // it: "line" is index 4, which is EsimArtKind::line.
    static const QStringList kinds{"rect", "poly", "circle", "ring", "line", "oval", "quad", "curve"};
    static const QStringList inks{"main", "hole", "accent", "dim"};
    EsimLandmark landmark{{}, accent, skew};
    for (const QVariant &entry : shapes) {
        const QVariantMap map = entry.toMap();
        EsimArtShape shape;
        // An unknown or missing name gives -1, raised to 0, so it draws as a rect; an unknown ink
        // becomes main in the same way. Missing numbers read as 0.
        shape.kind = EsimArtKind(std::max<qsizetype>(0, kinds.indexOf(map.value(QStringLiteral("kind")).toString())));
        shape.x = map.value(QStringLiteral("x")).toDouble();
        shape.y = map.value(QStringLiteral("y")).toDouble();
        shape.w = map.value(QStringLiteral("w")).toDouble();
        shape.h = map.value(QStringLiteral("h")).toDouble();
        shape.r = map.value(QStringLiteral("r")).toDouble();
        for (const QVariant &value : map.value(QStringLiteral("points")).toList())
            shape.points.append(value.toDouble());
        shape.ink = EsimArtInk(std::max<qsizetype>(0, inks.indexOf(map.value(QStringLiteral("ink")).toString())));
        landmark.shapes.append(shape);
    }
    return landmark;
}

EsimScenePainterItem::EsimScenePainterItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // MEMBER properties write the field directly, without a setter, so changed() is where the
    // repaint is asked for. update() schedules it and does not paint at once.
    connect(this, &EsimScenePainterItem::changed, this, [this] { update(); });
}

void EsimScenePainterItem::paint(QPainter *painter)
{
    // The colours go by position and must follow the field order of EsimSceneColors.
    paintEsimScene(*painter, size(), {m_surface, m_surface2, m_ink, m_muted, m_accentColor, m_success},
                   esimLandmarkFromVariant(m_shapes, m_accent, m_skew));
}

EsimDashedBoxItem::EsimDashedBoxItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &EsimDashedBoxItem::changed, this, [this] { update(); });
}

void EsimDashedBoxItem::paint(QPainter *painter) { paintEsimDashedBox(*painter, size(), m_color); }

EsimSparklineItem::EsimSparklineItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    connect(this, &EsimSparklineItem::changed, this, [this] { update(); });
}

void EsimSparklineItem::paint(QPainter *painter)
{
    QList<double> values;
    // An entry that is not a number counts as 0, which can move the lowest point of the curve.
    for (const QVariant &value : m_values)
        values.append(value.toDouble());
    paintEsimSparkline(*painter, size(), values, m_line, m_fill, m_baseline);
}

}  // namespace ostrel::esim
