#include "ui/ostrel/widgets/ostrel_network_graph.h"

#include "ui/ostrel/primitives/ostrel_text.h"
#include "ui/ostrel/primitives/ostrel_theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::ui {

namespace graph {

qreal pickYMax(const Unit &unit, qreal value)
{
    const qreal x = value * 1.15;
    if (x > 1000)
        return std::ceil(x / 100) * 100;
    static constexpr qreal ladder[] = {2, 4, 10, 20, 40, 60, 100, 200, 400, 600, 1000};
    for (qreal rung : ladder) {
        if (unit == kBytes && rung < 100)
            continue;
        if (rung >= x)
            return rung;
    }
    return 1000;  // only for a value that is not a number
}

Scale scale(bool connected, qreal peakValue)
{
    if (!connected)
        return {kMegabytes, 2};
    const Unit unit = peakValue >= 1000000 ? kMegabytes : peakValue >= 1000 ? kKilobytes : kBytes;
    return {unit, pickYMax(unit, peakValue / unit.divisor)};
}

qreal peak(std::span<const qreal> down, std::span<const qreal> up)
{
    qreal highest = 0;
    for (qreal v : down)
        highest = std::max(highest, v);
    for (qreal v : up)
        highest = std::max(highest, v);
    return highest;
}

qreal easeYMax(qreal yMax, qreal target)
{
    const qreal d = target - yMax;
    if (d != 0 && std::abs(d) >= 0.1)
        return yMax + 0.12 * d;
    return target;
}

QString formatRate(qreal bytesPerSecond, const Unit &unit)
{
    const qreal v = bytesPerSecond / unit.divisor;
    return QString::number(v, 'f', v < 100 ? 1 : 0);
}

QString gridLabel(qreal yMax, int i)
{
    const qreal v = yMax * i / 4;
    if (std::abs(v - std::round(v)) < 1e-9)
        return QString::number(qint64(std::round(v)));
    return QString::number(v, 'f', 1);
}

QString timeLabel(int i, int n)
{
    const int k = int(std::round((1 - i / 4.0) * (std::max(n, 1) - 1)));
    return k == 0 ? QStringLiteral("now") : QStringLiteral("-%1s").arg(k);
}

qreal sampleOffset(qreal sample, const Unit &unit, qreal yMax, qreal halfHeight)
{
    if (yMax <= 0)
        return 0;
    const qreal v = std::clamp<qreal>(sample / unit.divisor, 0, yMax);
    return v / yMax * halfHeight;
}

}  // namespace graph

void GraphAnimationState::retarget(bool connected, std::span<const qreal> down, std::span<const qreal> up)
{
    const graph::Scale s = graph::scale(connected, graph::peak(down, up));
    unit = s.unit;
    targetYMax = s.target;
}

void GraphAnimationState::tick(qreal seconds)
{
    t = seconds;
    yMax = graph::easeYMax(yMax, targetYMax);
}

namespace {

constexpr qreal kFrameMs = 1000.0 / 60;

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(std::clamp<qreal>(alpha, 0, 1) * c.alphaF());
    return c;
}

QFont monoFont(qreal size, qreal letterPx, int weight = 400)
{
    OstrelTextStyle style = OstrelText::mono(Qt::black, size, std::nullopt, 0, weight);
    style.letterSpacing = letterPx;
    return style.font();
}

struct GraphFaces {
    QFont caption = monoFont(9, 9 * 0.18);
    QFont value = monoFont(14, 14 * 0.04, 600);
    QFont unit = monoFont(9, 9 * 0.1);
    QFont grid = monoFont(8, 0.64);
    QFont unitLabel = monoFont(7, 7 * 0.16);
    QFont noSignal = monoFont(10, 10 * 0.24, 600);
};

qreal textWidth(const QFont &font, const QString &text) { return QFontMetricsF(font).horizontalAdvance(text); }

// Text whose top-left (or top-right, or top-centre) lies at a point.
void drawAt(QPainter &p, const QFont &font, const QColor &color, const QString &text, QPointF at,
            Qt::Alignment align = Qt::AlignLeft)
{
    const QFontMetricsF m(font);
    const qreal w = m.horizontalAdvance(text);
    qreal x = at.x();
    if (align & Qt::AlignRight)
        x -= w;
    else if (align & Qt::AlignHCenter)
        x -= w / 2;
    p.setFont(font);
    p.setPen(color);
    p.drawText(QPointF(x, at.y() + m.ascent()), text);
}

void dashedLine(QPainter &p, QPointF from, QPointF to, qreal dash, qreal every, const QPen &pen)
{
    // One stroke with a dash pattern, which counts in pen widths: the graph is drawn on every
    // frame while it shows, and a line per dash made hundreds of strokes.
    QPen dashed = pen;
    const qreal width = pen.widthF() > 0 ? pen.widthF() : 1;
    dashed.setDashPattern({dash / width, (every - dash) / width});
    p.setPen(dashed);
    p.drawLine(from, to);
}

}  // namespace

OstrelNetworkGraph::OstrelNetworkGraph(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    m_ticker.setInterval(int(kFrameMs));
    connect(&m_ticker, &QTimer::timeout, this, &OstrelNetworkGraph::onTick);
}

void OstrelNetworkGraph::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    m_theme = qobject_cast<OstrelTheme *>(qmlAttachedPropertiesObject<OstrelTheme>(this, true));
    if (m_theme)
        connect(m_theme, &OstrelTheme::tokensChanged, this, [this] { update(); });
    retarget();
    m_state.yMax = m_state.targetYMax;  // no easing on first show
    m_initialised = true;
    updateTicker();
}

void OstrelNetworkGraph::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickPaintedItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateTicker();
}

void OstrelNetworkGraph::updateTicker()
{
    const bool run = m_initialised && isVisible() && window() && m_frozenTime < 0;
    if (run == m_ticker.isActive())
        return;
    if (run) {
        if (!m_clock.isValid())
            m_clock.start();
        m_ticker.start();
    } else {
        m_ticker.stop();
    }
    emit tickingChanged();
}

void OstrelNetworkGraph::onTick()
{
    m_state.tick(m_clockOffset + m_clock.elapsed() / 1000.0);
    update();
}

void OstrelNetworkGraph::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    retarget();
    update();
    emit connectedChanged();
}

void OstrelNetworkGraph::setDown(const QList<qreal> &down)
{
    m_down = down;
    retarget();
    update();
    emit downChanged();
}

void OstrelNetworkGraph::setUp(const QList<qreal> &up)
{
    m_up = up;
    retarget();
    update();
    emit upChanged();
}

void OstrelNetworkGraph::setFrozenTime(qreal seconds)
{
    if (seconds == m_frozenTime)
        return;
    m_frozenTime = seconds;
    if (seconds >= 0) {
        m_state.t = seconds;
        m_state.yMax = m_state.targetYMax;
    }
    updateTicker();
    update();
    emit frozenTimeChanged();
}

void OstrelNetworkGraph::retarget()
{
    m_state.retarget(m_connected, m_down, m_up);
    if (m_frozenTime >= 0)
        m_state.yMax = m_state.targetYMax;
}

const OstrelTokens &OstrelNetworkGraph::tokens() const
{
    return m_theme ? m_theme->tokens() : OstrelToolkitTheme::instance()->current();
}

QList<QFont> OstrelNetworkGraph::faces()
{
    const GraphFaces faces;
    return {faces.caption, faces.value, faces.unit, faces.grid, faces.unitLabel, faces.noSignal};
}

void OstrelNetworkGraph::paint(QPainter *painter)
{
    QPainter &p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const OstrelTokens &tk = tokens();
    const qreal W = width();
    const qreal H = height();
    const QRectF plot(QPointF(28, 40), QPointF(W - 8, H - 16));
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    const qreal c = plot.center().y();
    const qreal h = plot.height() / 2;
    const QColor base = tk.isDark() ? QColor(255, 255, 255) : QColor::fromRgba(0xFF0A0A0A);
    const QColor strong = withAlpha(base, 0.18);
    const QColor faint = withAlpha(base, 0.06);
    const QColor tint = withAlpha(base, 0.015);
    const QColor accent = QColor::fromRgba(kAccent);
    const QColor ok = QColor::fromRgba(tk.ok);
    const QColor ink50 = QColor::fromRgba(tk.ink50);
    const QColor danger = QColor::fromRgba(tk.danger);
    const qreal t = m_state.t;
    const graph::Unit unit = m_state.unit;
    const qreal yMax = m_state.yMax;

    // 1. Corner readouts.
    const GraphFaces faces;
    const QFont &caption = faces.caption;
    const QFont &value = faces.value;
    const QFont &unitFont = faces.unit;
    auto readout = [&](const QString &label, std::optional<qreal> rate, const QColor &color, bool rightAligned) {
        const QString number = rate ? graph::formatRate(*rate, unit) : QStringLiteral("\u2014");
        const QString unitLabel = rate ? QString::fromLatin1(unit.label) : QString::fromLatin1(graph::kMegabytes.label);
        const QColor numberColor = rate ? color : ink50;
        const qreal lineWidth = textWidth(value, number + QLatin1Char(' ')) + textWidth(unitFont, unitLabel);
        const qreal x = rightAligned ? W - 8 - lineWidth : 28;
        drawAt(p, caption, ink50, label, QPointF(rightAligned ? W - 8 : 28, 4),
               rightAligned ? Qt::AlignRight : Qt::AlignLeft);
        const qreal baseline = 17 + QFontMetricsF(value).ascent();
        p.setFont(value);
        p.setPen(numberColor);
        p.drawText(QPointF(x, baseline), number + QLatin1Char(' '));
        p.setFont(unitFont);
        p.setPen(ink50);
        p.drawText(QPointF(x + textWidth(value, number + QLatin1Char(' ')), baseline), unitLabel);
    };
    const auto last = [](const QList<qreal> &s) { return s.isEmpty() ? 0.0 : s.last(); };
    readout(QStringLiteral("DOWNLINK"), m_connected ? std::optional<qreal>(last(m_down)) : std::nullopt, accent, false);
    readout(QStringLiteral("UPLINK"), m_connected ? std::optional<qreal>(last(m_up)) : std::nullopt, ok, true);

    // 2. Plot background.
    p.fillRect(plot, tint);

    // 3. Grid and its labels.
    const QFont &gridFont = faces.grid;
    for (int i = 0; i <= 4; ++i) {
        const qreal b = i / 4.0 * h;
        if (i == 0) {
            p.setPen(QPen(strong, 1));
            p.drawLine(QPointF(plot.left(), c), QPointF(plot.right(), c));
        } else {
            const QPen pen(faint, 1, Qt::SolidLine, Qt::FlatCap);
            dashedLine(p, QPointF(plot.left(), c - b), QPointF(plot.right(), c - b), 2, 5, pen);
            dashedLine(p, QPointF(plot.left(), c + b), QPointF(plot.right(), c + b), 2, 5, pen);
        }
        drawAt(p, gridFont, ink50, graph::gridLabel(yMax, i), QPointF(22, c - b - 4), Qt::AlignRight);
    }
    drawAt(p, faces.unitLabel, ink50, QString::fromLatin1(unit.label).toUpper(), QPointF(22, 28), Qt::AlignRight);

    // 4. Time axis.
    const int n = int(std::max(m_down.size(), m_up.size()));
    for (int i = 0; i <= 4; ++i) {
        const qreal x = plot.left() + i / 4.0 * plot.width();
        p.setPen(QPen(strong, 1));
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 3));
        const Qt::Alignment align = i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter;
        drawAt(p, gridFont, ink50, graph::timeLabel(i, n), QPointF(x, plot.bottom() + 4), align);
    }

    if (m_connected) {
        // 5. The series, the now markers and the scan-line glow.
        auto pointsOf = [&](const QList<qreal> &series, bool downwards) {
            QList<QPointF> points;
            const qreal step = series.size() > 1 ? plot.width() / (series.size() - 1) : 0;
            for (int i = 0; i < series.size(); ++i) {
                const qreal offset = graph::sampleOffset(series[i], unit, yMax, h);
                points.append(QPointF(plot.left() + i * step, downwards ? c + offset : c - offset));
            }
            return points;
        };
        auto drawSeries = [&](const QList<qreal> &series, const QColor &color, qreal width, bool downwards) {
            if (series.isEmpty())
                return;
            const QList<QPointF> points = pointsOf(series, downwards);
            QPainterPath fill;
            fill.moveTo(points.first());
            for (const QPointF &pt : points)
                fill.lineTo(pt);
            fill.lineTo(points.last().x(), c);
            fill.lineTo(points.first().x(), c);
            fill.closeSubpath();
            QLinearGradient gradient(QPointF(0, downwards ? plot.bottom() : plot.top()), QPointF(0, c));
            gradient.setColorAt(0, withAlpha(color, 0.38));
            gradient.setColorAt(1, withAlpha(color, 0));
            p.fillPath(fill, gradient);
            QPainterPath line;
            line.moveTo(points.first());
            for (const QPointF &pt : points)
                line.lineTo(pt);
            p.strokePath(line, QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        };
        p.save();
        p.setClipRect(plot);
        drawSeries(m_up, ok, 1.5, true);
        drawSeries(m_down, accent, 1.8, false);
        p.restore();

        if (!m_down.isEmpty() && !m_up.isEmpty()) {
            dashedLine(p, QPointF(plot.right(), plot.top()), QPointF(plot.right(), plot.bottom()), 1, 3,
                       QPen(withAlpha(accent, 0.35), 0.8, Qt::SolidLine, Qt::FlatCap));
            const qreal pulse = 1 + 0.4 * std::sin(3 * t);
            const QPointF downAt(plot.right(), c - graph::sampleOffset(m_down.last(), unit, yMax, h));
            const QPointF upAt(plot.right(), c + graph::sampleOffset(m_up.last(), unit, yMax, h));
            p.setPen(Qt::NoPen);
            p.setBrush(withAlpha(accent, 0.30));
            p.drawEllipse(downAt, 4 * pulse, 4 * pulse);
            p.setBrush(accent);
            p.drawEllipse(downAt, 2.6, 2.6);
            p.setBrush(withAlpha(ok, 0.25));
            p.drawEllipse(upAt, 3 * pulse, 3 * pulse);
            p.setBrush(ok);
            p.drawEllipse(upAt, 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }

        QLinearGradient glow(plot.topLeft(), plot.topRight());
        glow.setColorAt(0, withAlpha(accent, 0));
        glow.setColorAt(0.85, withAlpha(accent, 0));
        glow.setColorAt(1, withAlpha(accent, (0.55 + 0.25 * std::sin(2 * t)) * 0.22));
        p.fillRect(plot, glow);
    } else {
        // 6. No tunnel: the flat line and the pulsing caption.
        dashedLine(p, QPointF(plot.left(), plot.bottom() - 1), QPointF(plot.right(), plot.bottom() - 1), 3, 7,
                   QPen(withAlpha(danger, 0.5), 1.2, Qt::SolidLine, Qt::FlatCap));
        const QFont &noSignal = faces.noSignal;
        const QString text = QStringLiteral("NO SIGNAL");
        const QFontMetricsF m(noSignal);
        const QColor color = withAlpha(danger, 0.5 + 0.15 * std::sin(2.5 * t));
        drawAt(p, noSignal, color, text, QPointF(plot.center().x(), c - m.height() / 2), Qt::AlignHCenter);
    }
}

}  // namespace ostrel::ui
