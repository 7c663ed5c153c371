#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

namespace ostrel::call {

// The direction of a call drawn as strokes on a 24-unit grid: "incoming" (arrow to the lower
// left), "outgoing" (arrow to the upper right), "missed" (a zigzag) or "blocked" (a barred circle).
class CallDirIcon : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString direction READ direction WRITE setDirection NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit CallDirIcon(QQuickItem *parent = nullptr);

    QString direction() const { return m_direction; }
    void setDirection(const QString &direction);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QString m_direction = QStringLiteral("outgoing");
    QColor m_color = Qt::black;
};

// Static decoration: 40 bars in equal shares, bar i (|sin(1.7 i)| × 0.55 + 0.35) × height high.
class CallWaveform : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit CallWaveform(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;
    static qreal barHeight(int index, qreal height);

signals:
    void changed();

private:
    QColor m_color = Qt::gray;
};

}  // namespace ostrel::call
