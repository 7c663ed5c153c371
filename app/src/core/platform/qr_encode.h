#pragma once

#include <QByteArray>

#include <qrencode.h>

#include <memory>

namespace ostrel::platform {

using QrCodePtr = std::unique_ptr<QRcode, void (*)(QRcode *)>;

// The QR code of the bytes (8-bit mode, the smallest version that holds them), from libqrencode
// loaded on the first code drawn. Null when it cannot be made.
QrCodePtr encodeQrData(const QByteArray &bytes, QRecLevel level);

}  // namespace ostrel::platform
