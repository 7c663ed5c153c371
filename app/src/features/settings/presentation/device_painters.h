#pragma once

#include "features/settings/domain/device_labels.h"

#include <QColor>
#include <QPainter>
#include <QQuickPaintedItem>

namespace ostrel::settings {

// Our four outline device icons on the 24-unit grid, scaled to `size`.
void paintDeviceIcon(QPainter &painter, DeviceIcon icon, qreal size, const QColor &color, qreal strokeWidth = 1.8);

// DeviceIconItem { icon: row.icon; size: 18; color: tokens.ink }
class DeviceIconItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(int icon READ icon WRITE setIcon NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit DeviceIconItem(QQuickItem *parent = nullptr);
    int icon() const { return int(m_icon); }
    void setIcon(int icon);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    DeviceIcon m_icon = DeviceIcon::Laptop;
    qreal m_size = 18;
    QColor m_color = Qt::black;
};

// The scan tip's picture: a computer in one colour and, to its right, a phone in another.
class LinkTipArt : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QColor computerColor READ computerColor WRITE setComputerColor NOTIFY changed)
    Q_PROPERTY(QColor phoneColor READ phoneColor WRITE setPhoneColor NOTIFY changed)

public:
    explicit LinkTipArt(QQuickItem *parent = nullptr);
    QColor computerColor() const { return m_computer; }
    void setComputerColor(const QColor &color);
    QColor phoneColor() const { return m_phone; }
    void setPhoneColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QColor m_computer = Qt::gray;
    QColor m_phone = QColor(0xFF, 0x42, 0x00);
};

// The viewfinder: four accent corner brackets and a glowing scan line at 46 % of the height.
class LinkViewfinder : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit LinkViewfinder(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
};

}  // namespace ostrel::settings
