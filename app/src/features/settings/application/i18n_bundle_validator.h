#pragma once

#include <util/json_read.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

namespace ostrel::settings {

// Which downloaded texts may stand in for the English base texts: every English key path
// with the placeholder names its text uses.
class I18nBundleValidator {
public:
    // From the English texts nested by key-path segment; throws on malformed JSON.
    static I18nBundleValidator fromEnglishJson(const QByteArray &json);
    // The names in braces: a letter or "_", then letters, digits or "_".
    static QSet<QString> placeholdersOf(const QString &text);

    // The entries whose key path is English, whose value is a text that is not blank and uses
    // no placeholder the English text lacks; in the bundle's order, values as received.
    QList<QPair<QString, QString>> filter(const api::Json &bundle) const;
    qsizetype size() const { return m_table.size(); }

private:
    QHash<QString, QSet<QString>> m_table;
};

}  // namespace ostrel::settings
