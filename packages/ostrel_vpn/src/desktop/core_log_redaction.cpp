/*
 * Masks sensitive parts of a log line with a fixed sequence of pattern replacements, each working
 * on the result of the one before.
 */
#include "core_log_redaction.h"

#include <QRegularExpression>

namespace ostrel::vpn {

namespace {
struct Patterns {
    QRegularExpression uuid{QStringLiteral(
        "[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}")};
    QRegularExpression keyValue{
        QStringLiteral("\\b(password|passwd|secret|uuid|token|private[-_]?key|psk)(\\s*[=:]\\s*)(\"[^\"]*\"|\\S+)"),
        QRegularExpression::CaseInsensitiveOption};
    QRegularExpression fullIpv6{QStringLiteral("\\[?\\b(?:[0-9a-fA-F]{1,4}:){7}[0-9a-fA-F]{1,4}\\b\\]?")};
    QRegularExpression compressedIpv6{QStringLiteral(
        "\\[?\\b(?:[0-9a-fA-F]{1,4}:){0,6}[0-9a-fA-F]{0,4}::(?:[0-9a-fA-F]{1,4}:){0,6}[0-9a-fA-F]{0,4}\\b\\]?")};
    QRegularExpression ipv4{QStringLiteral("\\b(?:[0-9]{1,3}\\.){3}[0-9]{1,3}\\b")};
    QRegularExpression hostName{QStringLiteral("\\b(?:[a-zA-Z0-9-]+\\.)+[a-zA-Z]{2,}\\b")};
};

const Patterns &patterns()
{
    static const Patterns compiled;  // compiled once, at first use
    return compiled;
}
}  // namespace

QString redactCoreLogLine(const QString &line)
{
    const Patterns &p = patterns();
    QString text = line.trimmed();
    text.replace(p.uuid, QStringLiteral("<uuid>"));
    // Key and separator stay, so "token=abc" becomes "token=<redacted>". A quoted value is
    // replaced up to its closing quote, spaces included.
    text.replace(p.keyValue, QStringLiteral("\\1\\2<redacted>"));
    text.replace(p.fullIpv6, QStringLiteral("<ip>"));
    text.replace(p.compressedIpv6, QStringLiteral("<ip>"));
    text.replace(p.ipv4, QStringLiteral("<ip>"));
    text.replace(p.hostName, QStringLiteral("<host>"));
    // Cutting comes last: a cut made earlier could split an id or address, and the remaining piece
    // would no longer match its pattern.
    return text.left(200);
}

}  // namespace ostrel::vpn
