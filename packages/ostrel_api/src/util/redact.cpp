#include "redact.h"

#include <QStringList>

namespace ostrel::api {

namespace {
const QStringList kKnownSchemes = {
    QStringLiteral("vless"), QStringLiteral("vmess"), QStringLiteral("trojan"),
    QStringLiteral("hysteria2"), QStringLiteral("hy2"),
};

// Case-sensitive on purpose: the link parsers accept the schemes only in lower case.
QString detectScheme(const QString &text)
{
    if (text.isEmpty())
        return QStringLiteral("unknown");
    for (const auto &scheme : kKnownSchemes) {
        // The "://" is part of the test, so "vmessx" does not pass as "vmess".
        if (text.startsWith(scheme + QStringLiteral("://")))
            return scheme;
    }
    for (const auto &scheme : kKnownSchemes) {
        if (text == scheme)
            return scheme;
    }
    return QStringLiteral("unknown");
}

const QString kBullets = QStringLiteral("\u2022\u2022\u2022\u2022");
}  // namespace

QString redactUri(const QString &text, const QString &stage)
{
    QString out = QStringLiteral("<redacted scheme=") + detectScheme(text);
    if (!stage.isEmpty())
        out += QStringLiteral(" stage=") + stage;
    return out + QLatin1Char('>');
}

QString redactIccid(const QString &iccid)
{
    // With fewer than four characters, right(4) would return the whole value.
    if (iccid.size() < 4)
        return kBullets;
    return kBullets + iccid.right(4);
}

QString redactBytes(const std::optional<QString> &payload)
{
    return QStringLiteral("<redacted %1 bytes>").arg(payload ? payload->size() : 0);
}

}  // namespace ostrel::api
