/*
 * Flattens the nested English texts into a table from dotted key path to placeholder names, then
 * tests a flat downloaded bundle against it. A replacement may leave placeholders out but not add
 * any, so it cannot ask for a value the English text does not use.
 */
#include "features/settings/application/i18n_bundle_validator.h"

#include <QRegularExpression>

namespace ostrel::settings {

namespace {

// Descends depth first: {"home":{"title":"Hi {name}"}} yields "home.title" with the set {name}.
// Arrays, numbers and nulls get no entry, so a bundle cannot replace them.
void walk(const api::Json &node, const QString &prefix, QHash<QString, QSet<QString>> &table)
{
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it) {
            const QString name = QString::fromStdString(it.key());
            walk(it.value(), prefix.isEmpty() ? name : prefix + QLatin1Char('.') + name, table);
        }
    } else if (node.is_string()) {
        table.insert(prefix, I18nBundleValidator::placeholdersOf(QString::fromStdString(node.get<std::string>())));
    }
}

}  // namespace

I18nBundleValidator I18nBundleValidator::fromEnglishJson(const QByteArray &json)
{
    I18nBundleValidator validator;
    walk(api::Json::parse(json.constData(), json.constData() + json.size()), QString(), validator.m_table);
    return validator;
}

QSet<QString> I18nBundleValidator::placeholdersOf(const QString &text)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
    QSet<QString> names;
    // Group 1 leaves out the braces and the set drops repeats: "{a} of {b}, {a}" gives a and b,
    // while "{1}" gives nothing.
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        names.insert(it.next().captured(1));
    return names;
}

QList<QPair<QString, QString>> I18nBundleValidator::filter(const api::Json &bundle) const
{
    QList<QPair<QString, QString>> accepted;
    if (!bundle.is_object())
        return accepted;
    for (auto it = bundle.begin(); it != bundle.end(); ++it) {
        const auto known = m_table.constFind(QString::fromStdString(it.key()));
        if (known == m_table.constEnd() || !it.value().is_string())
            continue;
        const QString text = QString::fromStdString(it.value().get<std::string>());
        // This contains() is a subset test: English {name, count} accepts {name} or no
        // placeholder, and refuses {name, total}.
        if (text.trimmed().isEmpty() || !known->contains(placeholdersOf(text)))
            continue;
        accepted.append({known.key(), text});
    }
    return accepted;
}

}  // namespace ostrel::settings
