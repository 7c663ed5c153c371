#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

// OstrelFlagImage { source: ":/assets/flags/gb.png"; clipRadius: 3 }: the image filling the item
// (cut at the sides rather than squeezed when the item's shape differs, as round badges do),
// clipped to a rounded box of that corner radius.
class OstrelFlagImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // A resource path or "qrc:" address; empty draws nothing.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(qreal clipRadius READ clipRadius WRITE setClipRadius NOTIFY clipRadiusChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY sourceChanged)

public:
    explicit OstrelFlagImage(QQuickItem *parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString &source);
    qreal clipRadius() const { return m_clipRadius; }
    void setClipRadius(qreal radius);
    bool loaded() const { return !m_image.isNull(); }

    void paint(QPainter *painter) override;

signals:
    void sourceChanged();
    void clipRadiusChanged();

private:
    QString m_source;
    QImage m_image;
    qreal m_clipRadius = 0;
};

}  // namespace ostrel::ui
