/*
 * Converts a compose draft to and from the map that travels with a route. Writing leaves out unset
 * fields and reading turns a missing key back into an unset one, so a draft comes back equal to
 * what was sent.
 */
#include "features/mail/application/mail_compose_draft.h"

#include <QJSValue>

namespace ostrel::mail {

namespace {

const QString kFromAlias = QStringLiteral("fromAlias");
const QString kTo = QStringLiteral("to");
const QString kSubject = QStringLiteral("subject");

std::optional<QString> textAt(const QVariantMap &map, const QString &key)
{
    // An absent key yields an invalid QVariant, which fails the type test too. Numbers are not
    // converted, while an empty string counts as a set value.
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

}  // namespace

QVariantMap MailComposeDraft::toVariant() const
{
    QVariantMap map;
    if (fromAlias)
        map.insert(kFromAlias, *fromAlias);
    if (to)
        map.insert(kTo, *to);
    if (subject)
        map.insert(kSubject, *subject);
    return map;
}

std::optional<MailComposeDraft> MailComposeDraft::fromVariant(const QVariant &value)
{
    // From QML the map may arrive as a script value.
    const QVariant plain = value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
    if (plain.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = plain.toMap();
    // Positional, so the order must follow the struct's fields.
    return MailComposeDraft{textAt(map, kFromAlias), textAt(map, kTo), textAt(map, kSubject)};
}

}  // namespace ostrel::mail
