/*
 * Draws a live graph of two rate series, downlink above a centre line and uplink mirrored below
 * it, sharing one scale. New samples or a changed connection choose a unit and a target maximum,
 * and a timer eases the shown maximum towards it. Everything that stands still is painted into one
 * image, repainted only when marked dirty; the halos, the glow and the no-signal text are child
 * items that each tick merely moves, scales or fades. The timer runs only while the graph can be
 * seen in an active window.
 */
#include "ui/ostrel/widgets/ostrel_network_graph.h"

#include "ui/ostrel/primitives/ostrel_text.h"
#include "ui/ostrel/primitives/ostrel_theme.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel::ui {

namespace graph {

// Takes a value already in `unit`, adds 15 % headroom and returns the smallest rung that holds it:
// 85 becomes 97.75 and gives 100, while 90 becomes 103.5 and gives 200. Above the ladder it rounds
// up to the next hundred, so 900 becomes 1035 and gives 1100. Bytes start at 100.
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

// The peak is in bytes per second and picks the unit before the maximum. A connected graph with no
// traffic has a peak of 0 and so shows bytes up to 100; a disconnected one has a fixed scale,
// whatever its samples.
Scale scale(bool connected, qreal peakValue)
{
    if (!connected)
        return {kMegabytes, 2};
    const Unit unit = peakValue >= 1000000 ? kMegabytes : peakValue >= 1000 ? kKilobytes : kBytes;
    return {unit, pickYMax(unit, peakValue / unit.divisor)};
}

// Starting from 0 makes empty series give 0 and lets no negative sample lower the result.
qreal peak(std::span<const qreal> down, std::span<const qreal> up)
{
    qreal highest = 0;
    for (qreal v : down)
        highest = std::max(highest, v);
    for (qreal v : up)
        highest = std::max(highest, v);
    return highest;
}

// Covers 12 % of the gap per step, so from 20 towards 10 it goes 18.8, then 17.656. Under a gap of
// 0.1 it lands on the target itself; without that it would creep on and the still picture would be
// repainted on every tick.
qreal easeYMax(qreal yMax, qreal target)
{
    const qreal d = target - yMax;
    if (d != 0 && std::abs(d) >= 0.1)
        return yMax + 0.12 * d;
    return target;
}

// One decimal below 100 and none from there on: 12.34 reads "12.3" and 250.4 reads "250".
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

// Counts back from the newest sample, taking one sample per second: with 60 samples, mark 0 reads
// "-59s", mark 1 is 44.25 and reads "-44s", and mark 4 reads "now". No samples count as one, so
// every mark then reads "now".
QString timeLabel(int i, int n)
{
    const int k = int(std::round((1 - i / 4.0) * (std::max(n, 1) - 1)));
    return k == 0 ? QStringLiteral("now") : QStringLiteral("-%1s").arg(k);
}

// The distance from the centre line in pixels, from 0 to `halfHeight`: a value of 5 on a maximum
// of 10 and a half height of 60 gives 30. A sample above the maximum, as happens while the scale
// is still easing up, stays on the edge.
qreal sampleOffset(qreal sample, const Unit &unit, qreal yMax, qreal halfHeight)
{
    // Besides the division, this guards the clamp, whose upper bound must not lie below 0.
    if (yMax <= 0)
        return 0;
    const qreal v = std::clamp<qreal>(sample / unit.divisor, 0, yMax);
    return v / yMax * halfHeight;
}

}  // namespace graph

// The unit changes at once, but `yMax` is left alone: tick eases it, or the caller sets it to the
// target.
void GraphAnimationState::retarget(bool connected, std::span<const qreal> down, std::span<const qreal> up)
{
    const graph::Scale s = graph::scale(connected, graph::peak(down, up));
    unit = s.unit;
    targetYMax = s.target;
}

// At the ticker's 50 ms a call makes 3 steps and leaves about 68 % of the gap (0.88 cubed). At
// least one step is made even if no time has passed, and at most 60 after a long gap.
void GraphAnimationState::tick(qreal seconds)
{
    // One easing step per sixtieth of a second since the last tick, so that the scale eases as
    // fast whatever the ticker's rate; a long gap (an inactive window) has snapped it already.
    const int steps = std::clamp(int(std::lround((seconds - t) * 60)), 1, 60);
    t = seconds;
    for (int i = 0; i < steps; ++i)
        yMax = graph::easeYMax(yMax, targetYMax);
}

namespace {

// The pulses move slowly (periods of 2 to 3 s): 20 frames a second show them smoothly, and on
// a display without a graphics processor each frame re-renders the whole window.
constexpr int kTickMs = 50;

// Multiplies the alpha the colour already has instead of replacing it: 0.4 on a colour of alpha
// 0.5 gives 0.2.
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

// Letter spacing is in pixels, hence the products of size and ratio: 9 * 0.18 is 1.62 px. Layout
// and painting both build their fonts here, so measured and drawn widths agree.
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
    // drawText takes the baseline, so the ascent is added to make `at` the top of the text.
    p.drawText(QPointF(x, at.y() + m.ascent()), text);
}

void dashedLine(QPainter &p, QPointF from, QPointF to, qreal dash, qreal every, const QPen &pen)
{
    // One stroke with a dash pattern, which counts in pen widths: the graph is drawn on every
    // frame while it shows, and a line per dash made hundreds of strokes.
    QPen dashed = pen;
    // A pen of width 0 counts as 1, which avoids a division by zero. A dash of 1 every 3 with a
    // 0.8 pen becomes the pattern 1.25 on, 2.5 off.
    const qreal width = pen.widthF() > 0 ? pen.widthF() : 1;
    dashed.setDashPattern({dash / width, (every - dash) / width});
    p.setPen(dashed);
    p.drawLine(from, to);
}

// The plot rectangle and its centre line, for a box of that size.
struct Plot {
    QRectF rect;
    qreal c = 0;  // the centre line
    qreal h = 0;  // half the plot's height

    // The margins leave room for the grid labels on the left, the readouts above and the time
    // labels below. A box of 300 by 156 gives a plot from (28, 40) to (292, 140), with `c` at 90
    // and `h` at 50. A box smaller than the margins gives a negative size, which empty() reports.
    explicit Plot(QSizeF box) : rect(QPointF(28, 40), QPointF(box.width() - 8, box.height() - 16))
    {
        c = rect.center().y();
        h = rect.height() / 2;
    }
    bool empty() const { return rect.width() <= 0 || rect.height() <= 0; }
};

QColor lineBase(const OstrelTokens &tk) { return tk.isDark() ? QColor(255, 255, 255) : QColor::fromRgba(0xFF0A0A0A); }

// The largest halo a pulse draws: radius times 1.4.
constexpr qreal kDownHalo = 4 * 1.4;
constexpr qreal kUpHalo = 3 * 1.4;

// The side, in logical pixels, of the image of a disc of `radius`: a pixel to spare on each side.
qreal discSide(qreal radius, qreal dpr) { return std::ceil((2 * radius + 2) * dpr) / dpr; }

// A filled, antialiased disc of `radius` in the middle of its image.
QImage discImage(qreal radius, const QColor &color, qreal dpr)
{
    // A whole number of device pixels, so the image is not resampled at full size: radius 5.6 at a
    // ratio of 1.5 needs 13.2 * 1.5 = 19.8, rounded up to 20 pixels.
    const qreal side = discSide(radius, dpr);
    QImage image(int(std::lround(side * dpr)), int(std::lround(side * dpr)), QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that it draws in logical pixels.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QPointF(side / 2, side / 2), radius, radius);
    return image;
}

// The glow at full strength: the accent over the newest 15 % of the plot; the frame sets its
// opacity.
QImage glowImage()
{
    // A single row is enough, since the gradient runs sideways only; the layer stretches it over
    // the plot.
    QImage image(200, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient glow(QPointF(0, 0), QPointF(image.width(), 0));
    const QColor accent = QColor::fromRgba(kAccent);
    glow.setColorAt(0, withAlpha(accent, 0));
    glow.setColorAt(0.85, withAlpha(accent, 0));
    glow.setColorAt(1, withAlpha(accent, 0.22));
    p.fillRect(image.rect(), glow);
    return image;
}

QString noSignalText() { return QStringLiteral("NO SIGNAL"); }

// Where "NO SIGNAL" stands: centred in the plot both ways.
QRectF noSignalRect(const Plot &plot, const QFont &font)
{
    const QFontMetricsF m(font);
    const qreal w = m.horizontalAdvance(noSignalText());
    // The size is rounded up with 2 pixels to spare, so that the image does not cut the edges of
    // the glyphs.
    return QRectF(plot.rect.center().x() - w / 2, plot.c - m.height() / 2, std::ceil(w) + 2, std::ceil(m.height()) + 2);
}

QImage noSignalImage(const QRectF &at, const QFont &font, const QColor &danger, qreal dpr)
{
    QImage image((at.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawAt(p, font, danger, noSignalText(), QPointF(0, 0));
    return image;
}

// Gives `old`, or a new node when there is none, a texture made from `image`. Call it from
// updatePaintNode, where scene graph nodes and textures may be created.
QSGImageNode *imageNode(QQuickWindow &window, const QImage &image, QSGImageNode *old)
{
    QSGImageNode *node = old ? old : window.createImageNode();
    node->setTexture(window.createTextureFromImage(image));
    // The node frees the texture, so nobody else has to keep track of it when the image is
    // replaced.
    node->setOwnsTexture(true);
    node->setFiltering(QSGTexture::Linear);
    return node;
}

// Where the image of a disc of `maxRadius` stands so that its disc has `radius` at `centre`.
QRectF around(QPointF centre, qreal radius, qreal maxRadius, qreal dpr)
{
    // The whole image is scaled, spare pixels included. At a ratio of 1 the 5.6 disc has a side of
    // 14; for radius 4 the half side is 7 * 4 / 5.6 = 5, and the disc in that 10 px square has
    // radius 4.
    const qreal half = discSide(maxRadius, dpr) / 2 * radius / maxRadius;
    return QRectF(centre.x() - half, centre.y() - half, 2 * half, 2 * half);
}

}  // namespace

// A picture over the graph that a frame only moves, scales or fades: an item of its own, so
// that the scene graph moves and fades it as any item.
class GraphLayer : public QQuickItem {
public:
    explicit GraphLayer(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

    // The image is kept after its upload, so a node lost with the scene graph can be built again
    // from it.
    void setImage(QImage image)
    {
        m_image = std::move(image);
        m_changed = true;
        update();
    }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = static_cast<QSGImageNode *>(old);
        if (m_image.isNull() || !window()) {
            delete node;
            return nullptr;
        }
        // Moving, scaling or fading the layer does not touch the image, so the texture is made
        // again just for a new image or a new node.
        if (!node || m_changed)
            node = imageNode(*window(), m_image, node);
        m_changed = false;
        node->setRect(boundingRect());
        return node;
    }

private:
    QImage m_image;
    bool m_changed = false;
};

// The layers are child items, so they draw over the graph's own picture. They have no image or
// size until layersChanged gives them one.
OstrelNetworkGraph::OstrelNetworkGraph(QQuickItem *parent)
    : QQuickItem(parent),
      m_downHalo(new GraphLayer(this)),
      m_upHalo(new GraphLayer(this)),
      m_glow(new GraphLayer(this)),
      m_noSignal(new GraphLayer(this))
{
    setFlag(ItemHasContents);
    m_ticker.setInterval(kTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &OstrelNetworkGraph::onTick);
}

void OstrelNetworkGraph::componentComplete()
{
    QQuickItem::componentComplete();
    m_theme = qobject_cast<OstrelTheme *>(qmlAttachedPropertiesObject<OstrelTheme>(this, true));
    if (m_theme)
        connect(m_theme, &OstrelTheme::tokensChanged, this, &OstrelNetworkGraph::layersChanged);
    retarget();
    // Needs the target that retarget has just set.
    m_state.yMax = m_state.targetYMax;  // no easing on first show
    // Opens the way for the ticker: itemChange can call updateTicker before this point, when the
    // scale is not set up yet.
    m_initialised = true;
    watchWindow(window());
    layersChanged();
    updateTicker();
}

void OstrelNetworkGraph::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    // Comes before updateTicker, which asks the new window's cover watch. On leaving a window
    // `data.window` is null, and the old one is let go.
    if (change == ItemSceneChange)
        watchWindow(data.window);
    // The layers' images are made for one device pixel ratio, and another window may have a
    // different one.
    if (change == ItemDevicePixelRatioHasChanged || (change == ItemSceneChange && data.window))
        layersChanged();
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        updateTicker();
}

void OstrelNetworkGraph::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A mere move keeps every image valid.
    if (newGeometry.size() != oldGeometry.size())
        layersChanged();
}

void OstrelNetworkGraph::watchWindow(QQuickWindow *window)
{
    // itemChange and componentComplete may both report the same window; it must get one filter and
    // one set of connections.
    if (window == m_window)
        return;
    if (m_window) {
        // The old window can outlive its link to this item, so the filter and both connections are
        // undone by hand.
        m_window->removeEventFilter(this);
        disconnect(m_windowActive);
        disconnect(m_windowVisibility);
        m_windowCover.reset();
    }
    m_window = window;
    if (!window)
        return;
    // Exposure has no signal of its own: its event comes when the window is mapped or unmapped
    // and, where the platform tells, covered whole.
    window->installEventFilter(this);
    m_windowActive = connect(window, &QWindow::activeChanged, this, &OstrelNetworkGraph::updateTicker);
    m_windowVisibility = connect(window, &QWindow::visibilityChanged, this, &OstrelNetworkGraph::updateTicker);
    m_windowCover = std::make_unique<platform::WindowCoverWatch>(window, [this] { updateTicker(); });
}

bool OstrelNetworkGraph::eventFilter(QObject *watchedObject, QEvent *event)
{
    if (watchedObject == m_window && event->type() == QEvent::Expose) {
        if (m_windowCover)
            m_windowCover->windowCreated();
        updateTicker();  // the window has taken its new state when its event comes
    }
    return QQuickItem::eventFilter(watchedObject, event);
}

// All of these have to hold, so a window that is in plain view but not active counts as unwatched
// and its pulses stand still.
bool OstrelNetworkGraph::watched() const
{
    const QQuickWindow *w = window();
    return w && w->isExposed() && !(m_windowCover && m_windowCover->coveredWhole()) && w->isActive()
        && w->visibility() != QWindow::Minimized && w->visibility() != QWindow::Hidden;
}

// Call it after a change to anything `run` depends on; when the outcome is the same it does
// nothing and emits nothing.
void OstrelNetworkGraph::updateTicker()
{
    const bool run = m_initialised && isVisible() && m_frozenTime < 0 && watched();
    if (run == m_ticker.isActive())
        return;
    if (run) {
        // The clock is started once and runs on through pauses, so after one the next tick sees
        // the whole gap.
        if (!m_clock.isValid())
            m_clock.start();
        m_ticker.start();
    } else {
        m_ticker.stop();
        // With no frames to ease over, the scale shows its target at once.
        if (m_state.yMax != m_state.targetYMax) {
            m_state.yMax = m_state.targetYMax;
            stillChanged();
        }
    }
    emit tickingChanged();
}

// The full picture is repainted only while the scale is moving; once it has settled, a tick just
// places the layers.
void OstrelNetworkGraph::onTick()
{
    const qreal before = m_state.yMax;
    m_state.tick(m_clock.elapsed() / 1000.0);
    if (m_state.yMax != before)
        stillChanged();
    else
        placePulses();
}

void OstrelNetworkGraph::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    retarget();
    layersChanged();
    emit connectedChanged();
}

void OstrelNetworkGraph::setDown(const QList<qreal> &down)
{
    m_down = down;
    // The scale comes first, since the markers and the picture are laid out with its unit and
    // maximum.
    retarget();
    stillChanged();
    emit downChanged();
}

void OstrelNetworkGraph::setUp(const QList<qreal> &up)
{
    m_up = up;
    retarget();
    stillChanged();
    emit upChanged();
}

// A value of 0 or more stops the ticker and holds the animation at that second, with the scale at
// its target; 0 itself gives halos of their middle size. A negative value lets it run again.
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
    stillChanged();
    emit frozenTimeChanged();
}

void OstrelNetworkGraph::retarget()
{
    m_state.retarget(m_connected, m_down, m_up);
    // Without ticks nothing would ease the scale, so it jumps to its target.
    if (m_frozenTime >= 0 || !m_ticker.isActive())
        m_state.yMax = m_state.targetYMax;
}

// For changes to the data or the scale. The halos are placed again as well, because their height
// follows the same values as the marker cores in the picture.
void OstrelNetworkGraph::stillChanged()
{
    m_stillDirty = true;
    placePulses();
    update();
}

// For changes to the size, theme, pixel ratio or connection: rebuilds the layers' images, then has
// the still picture repainted, as it depends on the same things. Too costly to run on every tick.
void OstrelNetworkGraph::layersChanged()
{
    const Plot plot(size());
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
    const OstrelTokens &tk = tokens();
    // The halo is drawn at its largest, so that placePulses only ever scales it down and it stays
    // sharp.
    m_downHalo->setImage(discImage(kDownHalo, withAlpha(QColor::fromRgba(kAccent), 0.30), dpr));
    m_upHalo->setImage(discImage(kUpHalo, withAlpha(QColor::fromRgba(tk.ok), 0.25), dpr));
    m_glow->setImage(glowImage());
    m_glow->setPosition(plot.rect.topLeft());
    m_glow->setSize(plot.rect.size());
    const GraphFaces faces;
    const QRectF caption = noSignalRect(plot, faces.noSignal);
    m_noSignal->setImage(noSignalImage(caption, faces.noSignal, QColor::fromRgba(tk.danger), dpr));
    m_noSignal->setPosition(caption.topLeft());
    m_noSignal->setSize(caption.size());
    stillChanged();
}

void OstrelNetworkGraph::placePulses()
{
    const Plot plot(size());
    // Both series need a sample, since last() below must not be called on an empty list.
    const bool markers = m_connected && !m_down.isEmpty() && !m_up.isEmpty() && !plot.empty();
    const qreal t = m_state.t;
    m_downHalo->setVisible(markers);
    m_upHalo->setVisible(markers);
    m_glow->setVisible(m_connected && !plot.empty());
    m_noSignal->setVisible(!m_connected && !plot.empty());
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1;
    if (markers) {
        // Swings between 0.6 and 1.4 about every 2.1 s, so the downlink halo's radius runs from
        // 2.4 to 5.6, the size its image was made for.
        const qreal pulse = 1 + 0.4 * std::sin(3 * t);
        // Both points must match the marker cores in paintStill, or the halos would drift off
        // them.
        const QPointF downAt(plot.rect.right(), plot.c - graph::sampleOffset(m_down.last(), m_state.unit, m_state.yMax, plot.h));
        const QPointF upAt(plot.rect.right(), plot.c + graph::sampleOffset(m_up.last(), m_state.unit, m_state.yMax, plot.h));
        const QRectF down = around(downAt, 4 * pulse, kDownHalo, dpr);
        const QRectF up = around(upAt, 3 * pulse, kUpHalo, dpr);
        m_downHalo->setPosition(down.topLeft());
        m_downHalo->setSize(down.size());
        m_upHalo->setPosition(up.topLeft());
        m_upHalo->setSize(up.size());
    }
    // The glow's opacity runs from 0.3 to 0.8 and the text's from 0.35 to 0.65, each at a pace of
    // its own.
    m_glow->setOpacity(std::clamp<qreal>(0.55 + 0.25 * std::sin(2 * t), 0, 1));
    m_noSignal->setOpacity(std::clamp<qreal>(0.5 + 0.15 * std::sin(2.5 * t), 0, 1));
}

const OstrelTokens &OstrelNetworkGraph::tokens() const
{
    // Without an attached theme, as before componentComplete, the toolkit's current one supplies
    // the colours.
    return m_theme ? m_theme->tokens() : OstrelToolkitTheme::instance()->current();
}

QList<QFont> OstrelNetworkGraph::faces()
{
    const GraphFaces faces;
    return {faces.caption, faces.value, faces.unit, faces.grid, faces.unitLabel, faces.noSignal};
}

void OstrelNetworkGraph::releaseResources()
{
    // The node goes with the scene graph; the next one paints the still layer anew.
    m_stillDirty = true;
}

QSGNode *OstrelNetworkGraph::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    QQuickWindow *w = window();
    if (!w || Plot(size()).empty()) {
        delete node;
        return nullptr;
    }
    // A clean node is returned as it is, rectangle included; that holds because a change of size
    // also marks the picture dirty.
    if (node && !m_stillDirty)
        return node;
    m_stillDirty = false;
    const qreal dpr = w->effectiveDevicePixelRatio();
    QImage image((size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The painter ends with this block, before the image is turned into a texture.
        QPainter p(&image);
        paintStill(&p);
    }
    node = imageNode(*w, image, node);
    node->setRect(QRectF(QPointF(0, 0), size()));
    return node;
}

void OstrelNetworkGraph::paintStill(QPainter *painter) const
{
    QPainter &p = *painter;
    p.setRenderHint(QPainter::Antialiasing);
    const OstrelTokens &tk = tokens();
    const qreal W = width();
    const Plot layout(size());
    if (layout.empty())
        return;
    const QRectF &plot = layout.rect;
    const qreal c = layout.c;
    const qreal h = layout.h;
    const QColor base = lineBase(tk);
    const QColor strong = withAlpha(base, 0.18);
    const QColor faint = withAlpha(base, 0.06);
    const QColor tint = withAlpha(base, 0.015);
    const QColor accent = QColor::fromRgba(kAccent);
    const QColor ok = QColor::fromRgba(tk.ok);
    const QColor ink50 = QColor::fromRgba(tk.ink50);
    const QColor danger = QColor::fromRgba(tk.danger);
    const graph::Unit unit = m_state.unit;
    const qreal yMax = m_state.yMax;
    // 1. Corner readouts.
    const GraphFaces faces;
    const QFont &caption = faces.caption;
    const QFont &value = faces.value;
    const QFont &unitFont = faces.unit;
    // Without a rate it shows a dash and the megabyte label in muted ink. The number and its
    // smaller unit share one baseline, and their joint width is measured first so that the
    // right-hand readout ends 8 px from the edge.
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
    // Connected but without samples reads as a rate of 0, not as the dash of a lost connection.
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
            // QPen's default square cap would lengthen each dash by the pen's width, turning 2 on
            // and 3 off into 3 on and 2 off.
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
        // The outer labels are aligned inwards so that they do not stick out past the plot.
        const Qt::Alignment align = i == 0 ? Qt::AlignLeft : i == 4 ? Qt::AlignRight : Qt::AlignHCenter;
        drawAt(p, gridFont, ink50, graph::timeLabel(i, n), QPointF(x, plot.bottom() + 4), align);
    }

    // A disconnected graph may still hold samples; they are not drawn, and the flat line and the
    // no-signal layer take their place.
    if (m_connected) {
        // 5. The series and the now markers.
        auto pointsOf = [&](const QList<qreal> &series, bool downwards) {
            QList<QPointF> points;
            // Each series fills the whole width whatever its length: 61 samples over 240 px stand
            // 4 px apart. A single sample gets a step of 0, which avoids a division by zero, and
            // lies at the left edge.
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
            // Closes the area along the centre line, from below the newest sample back to the
            // oldest.
            fill.lineTo(points.last().x(), c);
            fill.lineTo(points.first().x(), c);
            fill.closeSubpath();
            // Runs from the plot's outer edge to the centre line, so the tint depends on the
            // height in the plot and a low series stays faint.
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
        // Keeps the thick strokes inside the plot. The clip is lifted again before the markers,
        // which sit on the right edge and would lose their outer half.
        p.setClipRect(plot);
        drawSeries(m_up, ok, 1.5, true);
        drawSeries(m_down, accent, 1.8, false);
        p.restore();

        // The now line and the markers' cores; their halos pulse over them, in their own colours.
        if (!m_down.isEmpty() && !m_up.isEmpty()) {
            dashedLine(p, QPointF(plot.right(), plot.top()), QPointF(plot.right(), plot.bottom()), 1, 3,
                       QPen(withAlpha(accent, 0.35), 0.8, Qt::SolidLine, Qt::FlatCap));
            const QPointF downAt(plot.right(), c - graph::sampleOffset(m_down.last(), unit, yMax, h));
            const QPointF upAt(plot.right(), c + graph::sampleOffset(m_up.last(), unit, yMax, h));
            p.setPen(Qt::NoPen);
            p.setBrush(accent);
            p.drawEllipse(downAt, 2.6, 2.6);
            p.setBrush(ok);
            p.drawEllipse(upAt, 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }
    } else {
        // 6. No tunnel: the flat line.
        dashedLine(p, QPointF(plot.left(), plot.bottom() - 1), QPointF(plot.right(), plot.bottom() - 1), 3, 7,
                   QPen(withAlpha(danger, 0.5), 1.2, Qt::SolidLine, Qt::FlatCap));
    }
}

}  // namespace ostrel::ui
