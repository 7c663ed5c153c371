/*
 * Returns each code paired with libqrencode's own free function, looked up once along with the
 * encoder; if either is missing, the result is null with a deleter that does nothing.
 */
#include "core/platform/qr_encode.h"

#include "core/platform/app_module.h"

namespace ostrel::platform {

QrCodePtr encodeQrData(const QByteArray &bytes, QRecLevel level)
{
    static const auto encode = systemFunction<decltype(&QRcode_encodeData)>("qrencode", 4, "QRcode_encodeData");
    static const auto release = systemFunction<decltype(&QRcode_free)>("qrencode", 4, "QRcode_free");
    if (!encode || !release)
        return {nullptr, [](QRcode *) {}};
    return {encode(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.constData()), 0, level), release};
}

}  // namespace ostrel::platform
