#pragma once

#include <QColor>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QString>

namespace ostrel::settings {

// The settings home's own outline icons on the 24-unit grid, by name: "laptop", "monitor",
// "document", "cross", "sun", "moon" and "refresh"; an unknown name draws nothing.
void paintSettingsGlyph(QPainter &painter, const QString &name, qreal size, const QColor &color, qreal strokeWidth = 1.8);

// SettingsGlyph { name: "sun"; size: 16; color: tokens.ink }
class SettingsGlyph : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY changed)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY changed)

public:
    explicit SettingsGlyph(QQuickItem *parent = nullptr);
    QString name() const { return m_name; }
    void setName(const QString &name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void paint(QPainter *painter) override;

signals:
    void changed();

private:
    QString m_name;
    qreal m_size = 16;
    QColor m_color = Qt::black;
};

}  // namespace ostrel::settings
