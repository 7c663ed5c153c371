#pragma once

#include <models/mail_models.h>

#include <QString>

#include <optional>

namespace ostrel::mail {

// The naming rules of a custom alias (the local part the user picks). The check gives the
// code of the first rule that fails, or none: "required", "charset", "too_short", "too_long",
// "edge", "double_symbol", "no_letter", "reserved", "agent_suffix", "looks_generated". The
// server answers with the same codes, or "taken".

// Blanks at both ends removed, then lower case: what the checks and the server get.
QString normalizeCustomAlias(const QString &text);

// Expects a normalised name: an upper-case letter fails the character set.
std::optional<QString> customAliasProblem(const QString &name, const api::MailCustomNameRules &rules);

// Ends in ".agent", or has exactly four dot-separated parts of which the third is "agent".
bool isAgentAlias(const QString &name);

// The shape of the server's random local parts ("maple.harbor0k").
bool looksGeneratedAlias(const QString &name);

}  // namespace ostrel::mail
