#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

namespace ostrel::auth {

// The QR code of a text, one pixel per module, black on white, without a quiet zone; a null
// image when the text does not fit in a QR code.
QImage qrCodeImage(const QString &text);

// Draws the QR code of `text` filling the item, modules kept sharp.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int modules READ modules NOTIFY textChanged)

public:
    explicit QrCodeItem(QQuickItem *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int modules() const { return m_image.width(); }

    void paint(QPainter *painter) override;

signals:
    void textChanged();

private:
    QString m_text;
    QImage m_image;
};

}  // namespace ostrel::auth
