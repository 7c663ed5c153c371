#include "l10n/text_catalogue.h"

namespace ostrel::l10n {

void TextCatalogue::buildIndex() const
{
    std::size_t items = 0;
    for (const TextEntry &e : entries_) {
        if (e.kind == TextKind::List)
            items += e.formCount;
    }
    itemPaths_.reserve(items);  // the index points into these strings: no reallocation
    index_.reserve(qsizetype(entries_.size() + items));
    for (std::size_t id = 0; id < entries_.size(); ++id) {
        const TextEntry &e = entries_[id];
        index_.insert(e.keyPath, KeyRef{int(id)});
        if (e.kind != TextKind::List)
            continue;
        for (int item = 0; item < e.formCount; ++item) {
            itemPaths_.push_back(e.keyPath.toString() + u'.' + QString::number(item));
            index_.insert(QStringView(itemPaths_.back()), KeyRef{int(id), item});
        }
    }
}

std::optional<KeyRef> TextCatalogue::find(QStringView keyPath) const
{
    std::call_once(indexed_, [this] { buildIndex(); });
    const auto it = index_.constFind(keyPath);
    if (it == index_.cend())
        return std::nullopt;
    return *it;
}

}  // namespace ostrel::l10n
