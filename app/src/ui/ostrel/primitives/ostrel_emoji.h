#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

class QPainter;

namespace ostrel::ui {

// Draws text whose glyphs may be colour layers (the country-flag font is such a font). The
// toolkit's text engine on Linux draws no colour layers, so flags are painted from the
// font's layer table here; glyphs without layers are drawn as usual.
void paintColorText(QPainter &painter, const QString &text, qreal pixelSize, const QRectF &box);

// Whether the text holds a character that only a colour font draws (regional-indicator flags,
// pictographs, the emoji presentation selector): ordinary text controls show a blank for it, so
// such characters go to OstrelEmoji, a flag badge or a plain icon instead.
bool containsColorGlyph(QStringView text);

// OstrelEmoji { text: "🇬🇧"; pixelSize: 14 }: the text centred in the item.
class OstrelEmoji : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(qreal pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
    // Clips the drawing to a rounded box of this corner radius.
    Q_PROPERTY(qreal clipRadius READ clipRadius WRITE setClipRadius NOTIFY clipRadiusChanged)

public:
    explicit OstrelEmoji(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    qreal pixelSize() const { return m_pixelSize; }
    void setPixelSize(qreal size);
    qreal clipRadius() const { return m_clipRadius; }
    void setClipRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void textChanged();
    void pixelSizeChanged();
    void clipRadiusChanged();

private:
    void updateImplicitSize();

    QString m_text;
    qreal m_pixelSize = 14;
    qreal m_clipRadius = 0;
};

}  // namespace ostrel::ui
