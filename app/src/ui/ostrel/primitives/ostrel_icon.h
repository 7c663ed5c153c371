#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QPainter;

namespace ostrel::ui {

namespace icon_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelIconName)
// The app's line icons, in their fixed order (the index is part of the set).
enum class OstrelIconName {
    Shield, Sim, Key, Mask, Bot, Globe, Settings, ChevRight, ChevLeft, ChevDown,
    Check, Plus, X, Copy, Search, Dot, Eye, EyeOff, Lock, User,
    Mail, Phone, Card, Zap, Refresh, Signal, Share, Invite, More, Keypad,
    Message, Backspace, Video, Mic, Speaker, Pause, Play, Download, Trash, Send,
};
Q_ENUM_NS(OstrelIconName)
}  // namespace icon_ns
using icon_ns::OstrelIconName;

inline constexpr int kOstrelIconCount = 40;

// "shield", "chevRight", ...
QString iconName(OstrelIconName name);
std::optional<OstrelIconName> iconFromName(const QString &name);

// Paints a glyph of the 24-unit grid into a box at the origin, scaled by the box's shorter
// side / 24 and anchored at its top-left corner; strokeWidth is in grid units.
void paintOstrelIcon(QPainter &painter, OstrelIconName name, const QSizeF &box, const QColor &color,
                     qreal strokeWidth = 1.8);

// OstrelIcon { name: OstrelIconName.Shield; size: 20; color: tokens.ink }
class OstrelIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ui::OstrelIconName name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(qreal size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal strokeWidth READ strokeWidth WRITE setStrokeWidth NOTIFY strokeWidthChanged)

public:
    explicit OstrelIcon(QQuickItem *parent = nullptr);

    OstrelIconName name() const { return m_name; }
    void setName(OstrelIconName name);
    qreal size() const { return m_size; }
    void setSize(qreal size);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(qreal width);

    void paint(QPainter *painter) override;

signals:
    void nameChanged();
    void sizeChanged();
    void colorChanged();
    void strokeWidthChanged();

private:
    OstrelIconName m_name = OstrelIconName::Dot;
    qreal m_size = 24;
    QColor m_color = Qt::black;
    qreal m_strokeWidth = 1.8;
};

}  // namespace ostrel::ui
