/*
 * Encodes a text into an image with one pixel per module and scales that image up when painting.
 * The image is made once per text change and kept, so a resize only repaints it.
 */
#include "features/auth/presentation/qr_code_item.h"

#include "core/platform/qr_encode.h"

#include <QPainter>
#include <QtMath>

namespace ostrel::auth {

QImage qrCodeImage(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const platform::QrCodePtr code = platform::encodeQrData(bytes, QR_ECLEVEL_M);
    if (!code || code->width <= 0)
        return {};
    const int width = code->width;
    QImage image(width, width, QImage::Format_RGB32);
    // The encoder's data is row by row, one byte per module; only the lowest bit tells dark from
    // light, the others carry the module's role.
    for (int y = 0; y < width; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = (code->data[y * width + x] & 1) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    return image;
}

QrCodeItem::QrCodeItem(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void QrCodeItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    // Set before textChanged, because `modules` is read from the image and announced by the same
    // signal.
    m_image = text.isEmpty() ? QImage() : qrCodeImage(text);
    emit textChanged();
    update();
}

void QrCodeItem::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    // Whole pixels per module where the item allows it, centred, so that no module blurs.
    const qreal side = qMin(width(), height());
    const int modules = m_image.width();
    // For 33 modules in a 200 by 240 item, the scale is 6, the code 198 wide, and its corner at
    // (1, 21). With a side below 33 the scale is a fraction, so the code still fits.
    const qreal scale = side >= modules ? qFloor(side / modules) : side / modules;
    const qreal drawn = scale * modules;
    const QRectF target((width() - drawn) / 2, (height() - drawn) / 2, drawn, drawn);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(target, m_image);
}

}  // namespace ostrel::auth
