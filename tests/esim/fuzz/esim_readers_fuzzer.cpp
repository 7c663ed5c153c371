// libFuzzer target of the eSIM readers that take outside text: the offline trim of an owned
// answer, the catalogue check, the LPA and manual-code readers, the Base64 QR picture, the
// usage snapshot times and the identity-check link.
#include "features/esim/data/esim_offline_trim.h"
#include "features/esim/domain/esim_install_codes.h"
#include "features/esim/domain/esim_usage.h"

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
    // A readable time has a real date and a time of day; its key and clock text follow from it.
    if (const auto at = esimReadUsageTime(text)) {
        if (!QDate(at->year, at->month, at->day).isValid() || at->hour < 0 || at->hour > 23 || at->minute < 0 ||
            at->minute > 59)
            __builtin_trap();
        if (esimUsageDateKey(text) == kEsimUsageUnknownDate || esimUsageTimeOnly(text)->size() != 5)
            __builtin_trap();
    }
    esimUsageDaysAgo(text, QDate(2025, 3, 14));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<std::optional<QString>> times(lines.begin(), lines.end());
    qsizetype rows = 0;
    for (const EsimUsageDateGroup &group : esimUsageDateGroups(times))
        rows += group.rows.size();
    if (rows != times.size())
        __builtin_trap();
    // A link that passes is https on the domain, without user information or another port.
    const QString domain = QStringLiteral("nimbus.example.net");
    if (const auto uri = esimSafeKycUri(text, domain)) {
        const QString host = uri->host(QUrl::FullyEncoded).toLower();
        if (uri->scheme() != QLatin1String("https") || !uri->userInfo().isEmpty() || (uri->port() != -1 && uri->port() != 443) ||
            !(host == domain || host.endsWith(QLatin1Char('.') + domain)))
            __builtin_trap();
    }
    esimOfflineKey(QUrl(text));
    esimCatalogOfflineKey(QUrl(text));
    return 0;
}
