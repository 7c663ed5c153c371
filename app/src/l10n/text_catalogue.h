#pragma once

#include "l10n/app_locale.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

namespace ostrel::l10n {

enum class TextKind : std::uint8_t { Plain, Params, Plural, List };

// A piece of an English template: a literal run of the template's text, or the placeholder
// of the parameter at index `param` (template order).
struct TemplatePiece {
    std::uint16_t begin;
    std::uint16_t length;
    std::int16_t param;  // -1 for a literal
};

// One English text. A text without placeholders has no pieces and is used as it stands.
struct TextTemplate {
    QStringView text;  // null for a plural form the entry does not have
    const TemplatePiece *pieces;
    std::uint16_t pieceCount;
};

// One text of the catalogue, generated from the base-texts data file.
struct TextEntry {
    QStringView keyPath;
    TextKind kind;
    bool hasAccessor;
    std::uint8_t paramCount;
    const QStringView *params;  // in template order (first appearance), then the rest
    std::uint8_t formCount;     // 1 for a text, the items of a list, 6 for a plural
    const TextTemplate *forms;

    std::span<const QStringView> parameters() const { return {params, paramCount}; }
    int parameterIndex(QStringView name) const;
};

// What a key path names: an entry, or the item of a list entry.
struct KeyRef {
    int entry = 0;
    int item = -1;  // list item index, -1 for the entry itself
};

// The generated table of texts of one tree, with an index by key path built on first use.
class TextCatalogue {
public:
    TextCatalogue(const TextEntry *entries, std::size_t count) : entries_(entries, count) {}

    std::span<const TextEntry> entries() const { return entries_; }
    const TextEntry &entry(int id) const { return entries_[std::size_t(id)]; }
    int size() const { return int(entries_.size()); }

    // Exact, case-sensitive match of a text's or a list item's key path.
    std::optional<KeyRef> find(QStringView keyPath) const;

private:
    void buildIndex() const;

    std::span<const TextEntry> entries_;
    mutable std::once_flag indexed_;
    mutable std::vector<QString> itemPaths_;  // owns the key paths of list items
    mutable QHash<QStringView, KeyRef> index_;
};

}  // namespace ostrel::l10n
