/*
 * Polls the Wi-Fi service once a second and shows the reading as texts, table rows and a
 * sparkline. Each poll stores the snapshot, derives the next history from it and emits changed(),
 * from which QML refreshes. The free functions hold the pure rules for bands, bars, history and
 * points; the sparkline item only paints the samples it is given.
 */
#include "features/network/presentation/signal_panel.h"

#include "l10n/translations.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace ostrel::network {

namespace {

// At one sample a second this covers the last 40 seconds.
constexpr int kHistoryLength = 40;
// The sparkline's vertical range: -90 and below lie on the bottom edge, -30 and above on the top
// edge.
constexpr double kFloor = -90;
constexpr double kCeiling = -30;

auto signalTexts() { return l10n::tr().network().signal(); }

}  // namespace

// Bounds are inclusive and tested from the strongest down, so the order matters: -60 is still
// "Good", -61 is "Fair".
QString signalBand(int rssi)
{
    if (rssi >= -50)
        return QStringLiteral("Excellent · typical for same-room");
    if (rssi >= -60)
        return QStringLiteral("Good · same-floor reach");
    if (rssi >= -67)
        return QStringLiteral("Fair · walls between you and the AP");
    if (rssi >= -75)
        return QStringLiteral("Weak · expect packet loss");
    return QStringLiteral("Poor · move closer to the AP");
}

// The steps are 10 apart and differ from those of signalBand(): -68 gives two bars, while its text
// already says "Weak".
int signalBars(int rssi)
{
    if (rssi >= -50)
        return 4;
    if (rssi >= -60)
        return 3;
    if (rssi >= -70)
        return 2;
    if (rssi >= -80)
        return 1;
    return 0;
}

QList<int> nextSignalHistory(const QList<int> &history, const WifiSnapshot &snapshot)
{
    // Leaving Wi-Fi clears the history, so the next connection does not continue the old line.
    if (!snapshot.onWifi)
        return {};
    // On Wi-Fi but without a reading, the history stays as it is; the line pauses instead of
    // dropping.
    if (!snapshot.rssi)
        return history;
    // The first reading fills all the places, so the line starts flat across the full width and
    // the length stays the same from then on.
    if (history.isEmpty())
        return QList<int>(kHistoryLength, *snapshot.rssi);
    // The oldest sample drops out at the front and the newest joins at the end.
    QList<int> next = history.mid(1);
    next.append(*snapshot.rssi);
    return next;
}

// Samples -90, -60 and -30 in a 100 by 20 area give (0, 20), (50, 10) and (100, 0); y grows
// downwards, so a stronger signal is higher up.
QList<QPointF> sparklinePoints(const QList<int> &samples, double width, double height)
{
    QList<QPointF> points;
    const qsizetype n = samples.size();
    // One sample makes no line, and the division by n - 1 below needs at least two.
    if (n < 2)
        return points;
    for (qsizetype i = 0; i < n; ++i) {
        const double level = std::clamp((samples[i] - kFloor) / (kCeiling - kFloor), 0.0, 1.0);
        points.append(QPointF(double(i) * width / double(n - 1), height - level * height));
    }
    return points;
}

SignalPanelModel::SignalPanelModel(std::shared_ptr<WifiInfoService> service, bool poll, QObject *parent)
    : QObject(parent), m_service(std::move(service))
{
    // Without polling the model stays in the state "loading" until someone calls poll().
    if (!poll)
        return;
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { this->poll(); });
    m_timer.start();
    // The first read starts now rather than after the timer's first second. The parameter hides
    // the method's name, hence this->.
    this->poll();
}

QCoro::Task<> SignalPanelModel::poll()
{
    QPointer<SignalPanelModel> self(this);
    // This copy of the shared pointer keeps the service alive until the read ends, even if the
    // panel is deleted before that.
    const auto service = m_service;
    QCoro::Task<WifiSnapshot> reading = service->read();
    const WifiSnapshot snapshot = co_await std::move(reading);
    if (!self)
        co_return;  // the panel went while the read ran
    // Snapshot and history are both set before the signal, so QML never reads a new state with an
    // old line.
    m_snapshot = snapshot;
    m_history = nextSignalHistory(m_history, snapshot);
    emit changed();
}

// No snapshot yet means "loading"; after the first read the answer is "wifi" or "off" for good,
// unless the connection changes.
QString SignalPanelModel::state() const
{
    if (!m_snapshot)
        return QStringLiteral("loading");
    return m_snapshot->onWifi ? QStringLiteral("wifi") : QStringLiteral("off");
}

QString SignalPanelModel::loadingText() const { return signalTexts().reading(); }

QVariantMap SignalPanelModel::offTexts() const
{
    const auto texts = l10n::tr().network().wifiOff();
    return {{QStringLiteral("badge"), texts.badge()},
            {QStringLiteral("title"), texts.title()},
            {QStringLiteral("body"), texts.body()},
            {QStringLiteral("footer"), texts.footer()}};
}

QString SignalPanelModel::headerText() const
{
    const auto name = m_snapshot ? m_snapshot->networkName : std::nullopt;
    // Only a real network name is put in capitals; the fallback text is used as translated.
    return signalTexts().wifiSsid(name ? name->toUpper() : signalTexts().unknownSsid());
}

QString SignalPanelModel::liveText() const { return signalTexts().live(); }
QString SignalPanelModel::unitText() const { return signalTexts().dbmUnit(); }
QString SignalPanelModel::unavailableTitle() const { return signalTexts().unavailableTitle(); }
QString SignalPanelModel::unavailableBody() const { return signalTexts().unavailableOther(); }
QString SignalPanelModel::historyLabel() const { return signalTexts().historyLabel(); }

QVariantList SignalPanelModel::historyList() const
{
    QVariantList out;
    for (const int sample : m_history)
        out.append(sample);
    return out;
}

QVariantList SignalPanelModel::rows() const
{
    // Before the first reading there are no rows, which also protects the dereferences below.
    if (!m_snapshot)
        return {};
    const auto texts = signalTexts();
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    const QString none = QStringLiteral("—");
    // A missing name shows a text about location being off, while the other missing details show a
    // dash.
    return {row(texts.ssid(), m_snapshot->networkName.value_or(texts.unknownLocationOff())),
            row(texts.bssid(), m_snapshot->bssid.value_or(none)),
            row(texts.localIp(), m_snapshot->localIp.value_or(none)),
            row(texts.gateway(), m_snapshot->gateway.value_or(none)),
            row(texts.signalLabel(), hasRssi() ? texts.signalValue(*m_snapshot->rssi, bars()) : texts.unavailable())};
}

MonitorSparkline::MonitorSparkline(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

// Unlike setColor() this does not compare first, so each assignment repaints.
void MonitorSparkline::setSamples(const QVariantList &samples)
{
    m_samples = samples;
    emit samplesChanged();
    update();
}

void MonitorSparkline::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void MonitorSparkline::paint(QPainter *painter)
{
    QList<int> samples;
    for (const QVariant &sample : m_samples)
        samples.append(sample.toInt());
    const QList<QPointF> points = sparklinePoints(samples, width(), height());
    // With fewer than two samples nothing is drawn, not even the middle line.
    if (points.isEmpty())
        return;
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    QPen pen(m_color, 1.2);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    painter->drawPath(path);
    QColor faint = m_color;
    faint.setAlphaF(0.15f);
    painter->setPen(QPen(faint, 1));
    const double middle = height() / 2;
    // The middle line has 4 px dashes every 8 px, the last cut at the edge: a width of 18 gives 0
    // to 4, 8 to 12 and 16 to 18.
    for (double x = 0; x < width(); x += 8)
        painter->drawLine(QPointF(x, middle), QPointF(std::min(x + 4, width()), middle));
}

}  // namespace ostrel::network
