#pragma once

#include "core/providers/providers.h"

#include <QObject>
#include <QQuickPaintedItem>
#include <QString>
#include <QVariantList>

#include <vector>

namespace ostrel::network {

// The runs of an explanatory hint, one per word with its trailing blank: the pieces between
// "**" markers, every second one bold. Cut from our own texts; no markup is interpreted.
QVariantList emptyHintRuns(const QString &text);
// The first word of a summary value and the rest ("12", "ms"); the rest is empty without a blank.
QVariantMap summaryValueParts(const QString &value);
// The dashes along one edge: 4 px drawn every 7 px from its start, the last cut at the end.
// Each pair is (from, to) along the edge.
std::vector<std::pair<double, double>> dashedEdge(double length);

// What the ping and trace tabs share: the host field, the running flag and whether the
// tunnel is connected (which changes their texts).
class PathPanelModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY changed)
    Q_PROPERTY(bool running READ running NOTIFY changed)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString hostCaption READ hostCaption CONSTANT)
    Q_PROPERTY(QString hostHint READ hostHint CONSTANT)
    Q_PROPERTY(QString privateNote READ privateNote CONSTANT)

public:
    PathPanelModel(core::ProviderContainer &container, QObject *parent = nullptr);

    QString host() const { return m_host; }
    void setHost(const QString &host);
    bool running() const { return m_running; }
    bool connected() const { return m_connected; }
    QString hostCaption() const;
    QString hostHint() const;
    QString privateNote() const;

signals:
    void changed();

protected:
    QString m_host = QStringLiteral("1.1.1.1");
    bool m_running = false;

private:
    core::Subscription m_engineWatch;
    bool m_connected = false;
};

// The ping tab. This build sends no probe: a run clears the panel and ends at once.
class PingPanelModel : public PathPanelModel {
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString busyLabel READ busyLabel CONSTANT)
    Q_PROPERTY(QVariantList hintRuns READ hintRuns NOTIFY changed)
    Q_PROPERTY(QVariantList results READ results NOTIFY changed)

public:
    using PathPanelModel::PathPanelModel;

    QString label() const;
    QString busyLabel() const;
    QVariantList hintRuns() const;
    QVariantList results() const { return {}; }
    Q_INVOKABLE void runPing();
};

// The trace tab. This build cannot trace: a run shows that it is not available.
class TraceroutePanelModel : public PathPanelModel {
    Q_OBJECT
    Q_PROPERTY(bool notSupported READ notSupported NOTIFY changed)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString busyLabel READ busyLabel CONSTANT)
    Q_PROPERTY(QString vpnNote READ vpnNote CONSTANT)
    Q_PROPERTY(QVariantList hintRuns READ hintRuns NOTIFY changed)
    Q_PROPERTY(QVariantList hops READ hops NOTIFY changed)

public:
    using PathPanelModel::PathPanelModel;

    bool notSupported() const { return m_notSupported; }
    QString label() const;
    QString busyLabel() const;
    QString vpnNote() const;
    QVariantList hintRuns() const;
    QVariantList hops() const { return {}; }
    Q_INVOKABLE void runTrace();

private:
    bool m_notSupported = false;
};

// The dashed hairline of a hint box, clockwise from the top-left corner.
class MonitorDashedBorder : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit MonitorDashedBorder(QQuickItem *parent = nullptr);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void colorChanged();

private:
    QColor m_color = Qt::gray;
};

}  // namespace ostrel::network
