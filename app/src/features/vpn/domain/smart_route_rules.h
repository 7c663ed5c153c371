#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::vpn {

// The outcome of checking a smart-route rule text: every line trimmed (the whole without
// blank lines at either end), the number of valid rules, one error per faulty line and the
// no-rule error last.
struct VpnSmartRouteValidationResult {
    QString normalizedRules;
    int ruleCount = 0;
    QStringList errors;

    bool isValid() const { return errors.isEmpty(); }
};

// Checks a whole rule text in the core's rule-line form ("TYPE,value,POLICY[,options]");
// never fails. Runs on every keystroke of the rules editor.
VpnSmartRouteValidationResult validateVpnSmartRouteRules(const QString &text);

// The error text of one trimmed rule line, or none when it is valid.
std::optional<QString> validateSmartRouteRuleLine(const QString &line);

// Whether `value` reads as an IPv4 (or, with isIpv6, an IPv6) CIDR block.
bool looksLikeCidr(const QString &value, bool isIpv6);

// "DIRECT" or "PROXY" in any case.
bool isValidRulePolicy(const QString &text);

// The one stored form of a blocked destination (lower case, no trailing dots, IPv6 written
// compressed), or none when the text is no host name or IP literal.
std::optional<QString> normalizeVpnBlockedDomain(const QString &text);

// Exactly four dot-separated parts of one to three ASCII digits, each 0..255.
bool isIpv4Literal(const QString &text);

// An IPv4 literal or anything holding ":".
bool isVpnBlockedIp(const QString &text);

// The rules the app ships, shown and put back when the user has no rules of their own.
const QString &builtinSmartRouteRules();

}  // namespace ostrel::vpn
