// libFuzzer target of the eSIM readers that take outside text: the offline trim of an owned
// answer, the catalogue check, the LPA and manual-code readers and the Base64 QR picture.
#include "features/esim/data/esim_offline_trim.h"
#include "features/esim/domain/esim_install_codes.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace ostrel::esim;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QString trimmed = esimOfflineTrim(text);
        // What is stored is an object again and holds no install member.
        if (!trimmed.startsWith(QLatin1Char('{')) || trimmed.contains(QLatin1String("\"lpa\":")))
            __builtin_trap();
    } catch (const std::exception &) {
    }
    try {
        esimCatalogOfflineCheck(text);
    } catch (const std::exception &) {
    }
    const auto lpa = esimValidLpaText(text, text);
    if (lpa && !lpa->startsWith(QLatin1String("LPA:1$")))
        __builtin_trap();
    esimManualCodesOf(text, std::nullopt, std::nullopt);
    esimManualCodesOf(std::nullopt, text, text);
    const auto picture = esimQrPictureOf(QStringLiteral("base64"), text);
    if (picture && picture->size() > kEsimQrPictureMaxBytes)
        __builtin_trap();
    esimOfflineKey(QUrl(text));
    esimCatalogOfflineKey(QUrl(text));
    return 0;
}
