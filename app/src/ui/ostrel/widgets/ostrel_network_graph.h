#pragma once

#include "core/platform/window_cover_watch.h"
#include "ui/ostrel/primitives/ostrel_tokens.h"

#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QQuickWindow>
#include <QQuickItem>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <span>

namespace ostrel::ui {

class OstrelTheme;
class GraphLayer;

// The graph's scale maths, apart from the painting.
namespace graph {

struct Unit {
    const char *label;
    qreal divisor;
    friend bool operator==(const Unit &a, const Unit &b) { return a.divisor == b.divisor; }
};
inline constexpr Unit kBytes{"B/s", 1};
inline constexpr Unit kKilobytes{"KB/s", 1000};
inline constexpr Unit kMegabytes{"MB/s", 1000000};

struct Scale {
    Unit unit;
    qreal target;
};

// The rounded maximum for a value in `unit`: 15 % headroom, then hundreds above 1000, else
// the ladder 2 ... 1000 (in B/s never below 100).
qreal pickYMax(const Unit &unit, qreal value);
// Down, not connected: MB/s and 2.
Scale scale(bool connected, qreal peak);
qreal peak(std::span<const qreal> down, std::span<const qreal> up);
// One frame of easing: 12 % of the gap, snapping when closer than 0.1.
qreal easeYMax(qreal yMax, qreal target);
// A corner readout: one decimal below 100, none from 100 on.
QString formatRate(qreal bytesPerSecond, const Unit &unit);
// The label of the grid line i (0..4) of the upper half.
QString gridLabel(qreal yMax, int i);
// The label under tick i (0..4) of a series of n samples: "-59s" ... "now".
QString timeLabel(int i, int n);
// How far a sample lies from the centre line, at most halfHeight.
qreal sampleOffset(qreal sample, const Unit &unit, qreal yMax, qreal halfHeight);

}  // namespace graph

// The graph's animated state: seconds since its ticker started, the displayed maximum easing
// towards the target, and the unit.
struct GraphAnimationState {
    qreal t = 0;
    qreal yMax = 100;
    qreal targetYMax = 100;
    graph::Unit unit = graph::kBytes;

    void retarget(bool connected, std::span<const qreal> down, std::span<const qreal> up);
    // The clock at `seconds`: eases the maximum once per sixtieth of a second since the last.
    void tick(qreal seconds);
};

// The live throughput graph: downlink up from the centre line in the accent colour, uplink
// down in ok, or a dashed flat line and "NO SIGNAL" while the tunnel is down. Its frame loop
// runs only while the user can watch it: shown (not in a hidden tab) in a window that is
// exposed, not covered whole by another (where the platform tells it) and active. Elsewhere it draws each new sample once and the pulses rest. A frame
// moves only the pulses (small cached pictures, each an item of its own); the still layer is
// painted again only for a new sample, a new scale step, size or theme.
class OstrelNetworkGraph : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected WRITE setConnected NOTIFY connectedChanged)
    Q_PROPERTY(QList<qreal> down READ down WRITE setDown NOTIFY downChanged)
    Q_PROPERTY(QList<qreal> up READ up WRITE setUp NOTIFY upChanged)
    Q_PROPERTY(bool ticking READ ticking NOTIFY tickingChanged)
    // Fixes the animation clock (seconds) and stops the ticker, for renders that must not move.
    Q_PROPERTY(qreal frozenTime READ frozenTime WRITE setFrozenTime NOTIFY frozenTimeChanged)

public:
    explicit OstrelNetworkGraph(QQuickItem *parent = nullptr);

    bool connected() const { return m_connected; }
    void setConnected(bool connected);
    QList<qreal> down() const { return m_down; }
    void setDown(const QList<qreal> &down);
    QList<qreal> up() const { return m_up; }
    void setUp(const QList<qreal> &up);
    bool ticking() const { return m_ticker.isActive(); }
    qreal frozenTime() const { return m_frozenTime; }
    void setFrozenTime(qreal seconds);
    const GraphAnimationState &animation() const { return m_state; }

    // The layer that stays still between samples: everything but the pulsing halos, the
    // scan-line glow and the "NO SIGNAL" caption.
    void paintStill(QPainter *painter) const;
    // The faces the graph draws its readouts and labels in.
    static QList<QFont> faces();

signals:
    void connectedChanged();
    void downChanged();
    void upChanged();
    void tickingChanged();
    void frozenTimeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void releaseResources() override;

private:
    void retarget();
    void onTick();
    void updateTicker();
    void watchWindow(QQuickWindow *window);
    bool watched() const;
    void stillChanged();
    void layersChanged();
    // The halos, the glow and the caption as the clock and the newest samples place them.
    void placePulses();
    const OstrelTokens &tokens() const;

    bool m_connected = false;
    QList<qreal> m_down;
    QList<qreal> m_up;
    qreal m_frozenTime = -1;
    bool m_initialised = false;
    GraphAnimationState m_state;
    QTimer m_ticker;
    QElapsedTimer m_clock;
    QPointer<OstrelTheme> m_theme;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_windowActive, m_windowVisibility;
    std::unique_ptr<platform::WindowCoverWatch> m_windowCover;
    // Whether the render thread must paint the still layer again at its next sync.
    bool m_stillDirty = true;
    // Over the still layer, in this order.
    GraphLayer *m_downHalo;
    GraphLayer *m_upHalo;
    GraphLayer *m_glow;
    GraphLayer *m_noSignal;
};

}  // namespace ostrel::ui
