#pragma once

#include <QString>

#include <optional>

namespace ostrel::api {

// Fixed forms for values that must never reach a log in the clear.

// "<redacted scheme=vmess stage=base64>": only the detected scheme of a server link (or
// bare scheme word) shows; the stage only when given and not empty.
QString redactUri(const QString &text, const QString &stage = {});

// "••••" and the last four characters of an eSIM card number; "••••" alone when shorter.
QString redactIccid(const QString &iccid);

// "<redacted 12 bytes>": the length of a binary payload, 0 when absent.
QString redactBytes(const std::optional<QString> &payload);

}  // namespace ostrel::api
