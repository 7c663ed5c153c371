#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace ostrel::esim {

// The readers of an eSIM's install data, on plain texts (Qt Core alone, so that the fuzzer
// builds them apart).

// The LPA text, else the activation code, trimmed, when it starts with "LPA:1$" and its
// second "$" field (the SM-DP+ address) is not blank; else none.
std::optional<QString> esimValidLpaText(const std::optional<QString> &lpa, const std::optional<QString> &activationCode);

struct EsimManualCodes {
    std::optional<QString> code;
    std::optional<QString> smdpAddress;
    friend bool operator==(const EsimManualCodes &, const EsimManualCodes &) = default;
};
// The activation code and SM-DP+ address to type by hand, from the LPA text (else the
// activation code) and the eSIM's own SM-DP+ address.
EsimManualCodes esimManualCodesOf(const std::optional<QString> &lpa, const std::optional<QString> &activationCode,
                                  const std::optional<QString> &smdpAddress);

// The back end's own QR picture (source "base64"; a data address keeps only what follows its
// last ","), when it decodes and is at most 1 MiB; else none.
inline constexpr qsizetype kEsimQrPictureMaxBytes = 1024 * 1024;
std::optional<QByteArray> esimQrPictureOf(const QString &source, const std::optional<QString> &src);

}  // namespace ostrel::esim
