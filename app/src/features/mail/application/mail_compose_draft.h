#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace ostrel::mail {

// What the compose page starts from: the address of the alias to send from, the recipient
// and the subject. It travels as the route's extra object, a map with these three keys.
struct MailComposeDraft {
    std::optional<QString> fromAlias;
    std::optional<QString> to;
    std::optional<QString> subject;

    QVariantMap toVariant() const;
    // None unless the value is a map; keys that are missing or not texts stay empty.
    static std::optional<MailComposeDraft> fromVariant(const QVariant &value);

    friend bool operator==(const MailComposeDraft &, const MailComposeDraft &) = default;
};

}  // namespace ostrel::mail
