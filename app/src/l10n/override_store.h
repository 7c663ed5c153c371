#pragma once

#include "l10n/app_locale.h"
#include "l10n/text_catalogue.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ostrel::l10n {

// A malformed map of downloaded texts (gaps in list indices, a text and a group under one
// key path, an empty key segment).
class OverrideMapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A downloaded text, cut into literal runs, placeholders ({name}) and references to other
// texts (@:key.path or @:{key.path}).
struct OverrideTemplate {
    enum class PieceKind { Literal, Param, Reference };
    struct Piece {
        PieceKind kind;
        QString text;  // the literal, the parameter name or the referenced key path
        QString asWritten;  // how the placeholder or reference stood in the text
    };
    std::vector<Piece> pieces;

    static OverrideTemplate parse(const QString &text);
};

// One parsed override: a text, a list (kept whole under the list's key path) or a plural.
struct OverrideNode {
    enum class Kind { Text, List, Plural };
    Kind kind = Kind::Text;
    OverrideTemplate text;                    // Kind::Text
    std::vector<OverrideTemplate> items;      // Kind::List
    bool itemsArePlain = true;                // Kind::List: false when an item is a group or list
    std::array<std::optional<OverrideTemplate>, kPluralFormCount> forms;  // Kind::Plural, by PluralForm

    static OverrideNode makeText(const QString &text);
};

// The override store of one tree: key path to parsed override. Fixed once built.
class OverrideStore {
public:
    OverrideStore() = default;

    // Nests the flat map along ".", detects lists (whole-number segments, no gaps from 0) and
    // plurals (every key a plural form), and flattens it back to key path -> node.
    // Throws OverrideMapError on a malformed map. Given the catalogue, texts under item keys
    // of its lists that do not make up a whole list are kept as overrides of those items.
    static OverrideStore fromFlatMap(const QMap<QString, QString> &map, const TextCatalogue *catalogue = nullptr);

    void insert(const QString &keyPath, OverrideNode node) { nodes_.insert(keyPath, std::move(node)); }
    const OverrideNode *find(const QString &keyPath) const;
    const QHash<QString, OverrideNode> &nodes() const { return nodes_; }
    bool isEmpty() const { return nodes_.isEmpty(); }

private:
    QHash<QString, OverrideNode> nodes_;
};

}  // namespace ostrel::l10n
