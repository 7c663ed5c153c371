/*
 * Decides whether a chosen mail alias is acceptable and, if not, names the first broken rule by a
 * short code. Since customAliasProblem stops at the first failure, the order of its checks decides
 * which code is returned, and later checks build on earlier ones. It does not normalize: without
 * normalizeCustomAlias first, "Maple" is refused as "charset".
 */
#include "custom_alias_rules.h"

#include <QRegularExpression>
#include <QStringList>

namespace ostrel::mail {

namespace {

// Compiled once for the run; the whole-text ones are anchored with \A and \z, so a final line
// break never slips past the end.
struct AliasPatterns {
    QRegularExpression charset{QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9._-]+"))};
    QRegularExpression edges{QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9](.*[a-z0-9])?"))};
    QRegularExpression doubleSymbol{QStringLiteral("[._-]{2}")};
    QRegularExpression letter{QStringLiteral("[a-z]")};
    // Matches "maple-river07", "maple-river-07" and "maple07-river", but not "maple-river17": the
    // first of the two closing characters must be 0.
    QRegularExpression generated{QRegularExpression::anchoredPattern(
        QStringLiteral("(?:[a-z]{4,8}[._-][a-z]{4,8}[._-]?0[a-z0-9]|[a-z]{4,8}0[a-z0-9][._-][a-z]{4,8})"))};
};

const AliasPatterns &patterns()
{
    static const AliasPatterns compiled;
    return compiled;
}

}  // namespace

QString normalizeCustomAlias(const QString &text) { return text.trimmed().toLower(); }

bool isAgentAlias(const QString &name)
{
    if (name.endsWith(QStringLiteral(".agent")))
        return true;
    // Also counts four parts with "agent" as the third: "a.b.agent.c" does, "a.agent.c" does not.
    const QStringList parts = name.split(QLatin1Char('.'));
    return parts.size() == 4 && parts[2] == QStringLiteral("agent");
}

bool looksGeneratedAlias(const QString &name) { return patterns().generated.match(name).hasMatch(); }

std::optional<QString> customAliasProblem(const QString &name, const api::MailCustomNameRules &rules)
{
    const AliasPatterns &p = patterns();
    if (name.isEmpty())
        return QStringLiteral("required");
    if (!p.charset.match(name).hasMatch())
        return QStringLiteral("charset");
    // Past the charset check the name is plain ASCII, so size() equals the number of characters.
    if (name.size() < rules.minLength)
        return QStringLiteral("too_short");
    if (name.size() > rules.maxLength)
        return QStringLiteral("too_long");
    if (!p.edges.match(name).hasMatch())
        return QStringLiteral("edge");
    if (p.doubleSymbol.match(name).hasMatch())
        return QStringLiteral("double_symbol");
    if (!p.letter.match(name).hasMatch())
        return QStringLiteral("no_letter");
    // Symbols cannot hide a reserved name: "ad.min" is compared as "admin". Entries of both lists
    // therefore match only if written in lower case and without these symbols.
    QString stripped = name;
    stripped.remove(QLatin1Char('.')).remove(QLatin1Char('_')).remove(QLatin1Char('-'));
    if (rules.reservedNames.contains(stripped))
        return QStringLiteral("reserved");
    for (const QString &part : rules.reservedSubstrings) {
        if (stripped.contains(part))
            return QStringLiteral("reserved");
    }
    if (isAgentAlias(name))
        return QStringLiteral("agent_suffix");
    if (looksGeneratedAlias(name))
        return QStringLiteral("looks_generated");
    return std::nullopt;
}

}  // namespace ostrel::mail
