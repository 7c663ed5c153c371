/*
 * Reads the install texts of an eSIM into an LPA text fit for use, the codes to type by hand, or
 * the bytes of a QR picture. The readers work apart from one another and keep no state. Text that
 * does not fit gives none or an empty field.
 */
#include "features/esim/domain/esim_install_codes.h"

#include <QStringList>

namespace ostrel::esim {

namespace {

std::optional<QString> qualifyingLpa(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (!trimmed.startsWith(QLatin1String("LPA:1$")))
        return std::nullopt;
    // The prefix already holds one "$", so "LPA:1$host$CODE" splits into "LPA:1", "host" and
    // "CODE", while a bare "LPA:1$" leaves an empty second part.
    const QStringList parts = trimmed.split(QLatin1Char('$'));
    if (parts.size() < 2 || parts[1].trimmed().isEmpty())
        return std::nullopt;
    return trimmed;
}

}  // namespace

std::optional<QString> esimValidLpaText(const std::optional<QString> &lpa, const std::optional<QString> &activationCode)
{
    if (auto valid = qualifyingLpa(lpa))
        return valid;
    return qualifyingLpa(activationCode);
}

EsimManualCodes esimManualCodesOf(const std::optional<QString> &lpa, const std::optional<QString> &activationCode,
                                  const std::optional<QString> &smdpAddress)
{
    EsimManualCodes codes{std::nullopt, smdpAddress};
    // A present LPA text is the one read, even when blank; the activation code counts only when
    // there is none.
    const QString source = (lpa ? *lpa : activationCode.value_or(QString())).trimmed();
    if (source.isEmpty())
        return codes;
    if (!source.startsWith(QLatin1String("LPA:"))) {
        codes.code = source;
        return codes;
    }
    const QStringList parts = source.split(QLatin1Char('$'));
    // With only two fields there is no code to type, and neither field is filled from the text. An
    // address passed in wins over the one in the text.
    if (parts.size() >= 3) {
        codes.code = parts[2];
        if (!codes.smdpAddress)
            codes.smdpAddress = parts[1];
    }
    return codes;
}

std::optional<QByteArray> esimQrPictureOf(const QString &source, const std::optional<QString> &src)
{
    if (source != QLatin1String("base64") || !src || src->isEmpty())
        return std::nullopt;
    QString text = *src;
    // Without a comma the index is -1, so mid(0) keeps the whole text and its ":" then fails the
    // strict decoding.
    if (text.startsWith(QLatin1String("data:")))
        text = text.mid(text.lastIndexOf(QLatin1Char(',')) + 1);
    // Refused before decoding: Base64 of more than 1 MiB is longer than this.
    if (text.size() > (kEsimQrPictureMaxBytes / 3 + 1) * 4 + 64)
        return std::nullopt;
    // The length test above leaves some slack, so the decoded size is checked again against the
    // exact limit.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > kEsimQrPictureMaxBytes)
        return std::nullopt;
    return decoded.decoded;
}

}  // namespace ostrel::esim
