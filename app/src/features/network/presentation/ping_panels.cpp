/*
 * Holds the logic of the ping and trace tabs, the text splitting they share and the dashed border
 * item. The base model tracks the host and the tunnel's connected state, and the two tabs add
 * their texts and their run. State changes go out through the one signal changed(), after which
 * QML reads the dependent properties again.
 */
#include "features/network/presentation/ping_panels.h"

#include "features/vpn/application/vpn_engine_providers.h"
#include "l10n/translations.h"

#include <QPainter>

#include <algorithm>

namespace ostrel::network {

// "Use **Ping** now" splits into "Use ", "Ping" and " now", which gives the runs "Use ", "Ping" in
// bold, " " and "now".
QVariantList emptyHintRuns(const QString &text)
{
    QVariantList out;
    // Empty pieces are kept, so a text that starts with "**" has an empty piece 0 and the odd
    // pieces are still the bold ones. An unclosed marker leaves the rest of the text bold.
    const QStringList pieces = text.split(QStringLiteral("**"));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        qsizetype from = 0;
        const QString &piece = pieces[i];
        while (from < piece.size()) {
            qsizetype blank = piece.indexOf(QLatin1Char(' '), from);
            // The end lies past the blank, so each pass moves on by at least one character and the
            // loop ends even on repeated blanks.
            const qsizetype end = blank < 0 ? piece.size() : blank + 1;
            out.append(QVariantMap{{QStringLiteral("text"), piece.mid(from, end - from)}, {QStringLiteral("bold"), i % 2 == 1}});
            from = end;
        }
    }
    return out;
}

QVariantMap summaryValueParts(const QString &value)
{
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return {{QStringLiteral("head"), value}, {QStringLiteral("rest"), QString()}};
    return {{QStringLiteral("head"), value.left(blank)}, {QStringLiteral("rest"), value.mid(blank + 1)}};
}

std::vector<std::pair<double, double>> dashedEdge(double length)
{
    std::vector<std::pair<double, double>> out;
    // A length of 16 gives (0, 4), (7, 11) and (14, 16); a length of 0 or less gives no dashes.
    for (double start = 0; start < length; start += 7.0)
        out.emplace_back(start, std::min(start + 4.0, length));
    return out;
}

PathPanelModel::PathPanelModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_connected(container.read(vpn::engineSnapshotProvider).stage == vpn::EngineStage::connected)
{
    m_engineWatch = container.listen(vpn::engineSnapshotProvider, [this](const vpn::EngineSnapshot &snapshot) {
        const bool connected = snapshot.stage == vpn::EngineStage::connected;
        // Only a flip of the flag is passed on; a move between two stages that are both not
        // connected leaves QML alone.
        if (connected != m_connected) {
            m_connected = connected;
            emit changed();
        }
    });
}

void PathPanelModel::setHost(const QString &host)
{
    // An unchanged host stops here, which keeps a text field bound both ways from looping.
    if (host == m_host)
        return;
    m_host = host;
    emit changed();
}

QString PathPanelModel::hostCaption() const { return l10n::tr().network().hostLabelV4V6(); }
QString PathPanelModel::hostHint() const { return l10n::tr().network().hostHint(); }
QString PathPanelModel::privateNote() const { return l10n::tr().network().privateNote(); }

QString PingPanelModel::label() const { return l10n::tr().network().ping().cta(); }
QString PingPanelModel::busyLabel() const { return l10n::tr().network().ping().pinging(); }

// The text depends on connected(), so it is read again when the tunnel comes up or goes down.
QVariantList PingPanelModel::hintRuns() const
{
    const auto texts = l10n::tr().network().ping();
    return emptyHintRuns(connected() ? texts.emptyHintVpn() : texts.emptyHint());
}

void PingPanelModel::runPing()
{
    if (m_running)
        return;
    // No probe exists on this build: the run resets the panel within this one step.
    m_running = true;
    static_cast<void>(m_host.trimmed());
    m_running = false;
    emit changed();
}

QString TraceroutePanelModel::label() const { return l10n::tr().network().trace().cta(); }
QString TraceroutePanelModel::busyLabel() const { return l10n::tr().network().trace().tracing(); }
QString TraceroutePanelModel::vpnNote() const { return l10n::tr().network().trace().vpnNote(); }

QVariantList TraceroutePanelModel::hintRuns() const
{
    const auto texts = l10n::tr().network().trace();
    return emptyHintRuns(m_notSupported ? texts.notSupported() : texts.emptyHint());
}

// Both flags change within one call and changed() is emitted once at the end, so QML sees only the
// final state: not running, not supported. From then on hintRuns() shows the not-supported text.
void TraceroutePanelModel::runTrace()
{
    if (m_running)
        return;
    m_running = true;
    m_notSupported = false;
    static_cast<void>(m_host.trimmed());
    m_notSupported = true;
    m_running = false;
    emit changed();
}

MonitorDashedBorder::MonitorDashedBorder(QQuickItem *parent) : QQuickPaintedItem(parent) { setAntialiasing(true); }

void MonitorDashedBorder::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void MonitorDashedBorder::paint(QPainter *painter)
{
    QPen pen(m_color);
    pen.setWidthF(1.0);
    // Flat caps end exactly at the dash's end; square or round ones would lengthen it and narrow
    // the gaps.
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    // A 1 px pen is centred on its line, so half a pixel of inset keeps it inside the item: a
    // width of 100 runs from 0.5 to 99.5.
    const QRectF r = QRectF(0, 0, width(), height()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPointF corners[] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    for (int edge = 0; edge < 4; ++edge) {
        const QPointF from = corners[edge];
        // The modulo joins the last corner back to the first and closes the frame.
        const QPointF to = corners[(edge + 1) % 4];
        const QLineF line(from, to);
        const double length = line.length();
        if (length <= 0)
            continue;
        // pointAt() takes a fraction of the line, hence the division by length. The pattern starts
        // anew at each corner.
        for (const auto &[a, b] : dashedEdge(length))
            painter->drawLine(line.pointAt(a / length), line.pointAt(b / length));
    }
}

}  // namespace ostrel::network
