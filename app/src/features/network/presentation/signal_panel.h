#pragma once

#include "features/network/data/wifi_info_service.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QTimer>
#include <QVariantList>

#include <memory>
#include <optional>

namespace ostrel::network {

// "Excellent · typical for same-room" down to "Poor · move closer to the AP".
QString signalBand(int rssi);
// 4 from -50 dBm, 3 from -60, 2 from -70, 1 from -80, else 0.
int signalBars(int rssi);
// 40 samples: the first RSSI fills them all, each later one moves the line on; off Wi-Fi
// empties it, a reading without RSSI keeps it.
QList<int> nextSignalHistory(const QList<int> &history, const WifiSnapshot &snapshot);
// The history line's points in a box of the given size, -90 dBm at the bottom, -30 at the top.
QList<QPointF> sparklinePoints(const QList<int> &samples, double width, double height);

// "/settings/developer/signal": polls the Wi-Fi reader every second (polls may overlap; a
// result that comes after the panel went is dropped). Its texts and rows for QML.
class SignalPanelModel : public QObject {
    Q_OBJECT
    // "loading", "off" or "wifi"
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString loadingText READ loadingText CONSTANT)
    Q_PROPERTY(QVariantMap offTexts READ offTexts CONSTANT)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(QString liveText READ liveText CONSTANT)
    Q_PROPERTY(bool hasRssi READ hasRssi NOTIFY changed)
    Q_PROPERTY(QString rssiText READ rssiText NOTIFY changed)
    Q_PROPERTY(QString unitText READ unitText CONSTANT)
    Q_PROPERTY(int bars READ bars NOTIFY changed)
    Q_PROPERTY(QString bandText READ bandText NOTIFY changed)
    Q_PROPERTY(QString unavailableTitle READ unavailableTitle CONSTANT)
    Q_PROPERTY(QString unavailableBody READ unavailableBody CONSTANT)
    Q_PROPERTY(QString historyLabel READ historyLabel CONSTANT)
    Q_PROPERTY(QVariantList history READ historyList NOTIFY changed)
    // {label, value}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

public:
    // Without `poll`, nothing runs until poll() is called (tests).
    SignalPanelModel(std::shared_ptr<WifiInfoService> service, bool poll = true, QObject *parent = nullptr);

    QString state() const;
    QString loadingText() const;
    QVariantMap offTexts() const;
    QString headerText() const;
    QString liveText() const;
    bool hasRssi() const { return m_snapshot && m_snapshot->rssi.has_value(); }
    QString rssiText() const { return hasRssi() ? QString::number(*m_snapshot->rssi) : QString(); }
    QString unitText() const;
    int bars() const { return hasRssi() ? signalBars(*m_snapshot->rssi) : 0; }
    QString bandText() const { return hasRssi() ? signalBand(*m_snapshot->rssi) : QString(); }
    QString unavailableTitle() const;
    QString unavailableBody() const;
    QString historyLabel() const;
    const QList<int> &history() const { return m_history; }
    QVariantList historyList() const;
    QVariantList rows() const;

    QCoro::Task<> poll();

signals:
    void changed();

private:
    std::shared_ptr<WifiInfoService> m_service;
    QTimer m_timer;
    std::optional<WifiSnapshot> m_snapshot;
    QList<int> m_history;
};

// The 40-second history line; repaints when its samples or colour change.
class MonitorSparkline : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QVariantList samples READ samples WRITE setSamples NOTIFY samplesChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit MonitorSparkline(QQuickItem *parent = nullptr);
    QVariantList samples() const { return m_samples; }
    void setSamples(const QVariantList &samples);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void samplesChanged();
    void colorChanged();

private:
    QVariantList m_samples;
    QColor m_color = Qt::green;
};

}  // namespace ostrel::network
