#pragma once

#include <QString>

namespace ostrel::vpn {

// A server link as the proxy core's JSON client configuration (a local SOCKS inbound and the
// server as the "proxy" outbound), pretty-printed with a two-space indent and without nulls.
// Throws FormatError for a link that does not parse or a kind the core's config cannot carry.
QString xrayClientConfigFromLink(const QString &link);

// The developer panels' form of a secret: 25 characters or more keep their first and last
// four around "…", a shorter non-empty text is "…" alone, so a copied text never carries a
// usable credential.
QString redactedSecret(const QString &secret);

// The configuration with each credential (user ids, passwords, private and pre-shared keys)
// in its redacted form.
QString redactXrayCredentials(const QString &configJson);

}  // namespace ostrel::vpn
