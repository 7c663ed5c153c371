#pragma once

#include "ui/ostrel/system_zone.h"

#include "l10n/translations.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>

namespace ostrel::ui {

// The rows of a list's items as a page shows them, worded once per change: wording costs ICU
// dates, money and texts per row, so an item is worded again only when it differs from the
// one its row was made from, and every item once the text tree (a language, new downloaded
// texts) or the time zone changed. Items are found by a key (their id where they have one);
// an item that differs is a new version of its key, and a key an answer gives twice keeps a
// row per version. Rows of items no longer listed are let go.
template <typename Item, typename Row>
class WordedRows {
public:
    using KeyOf = std::function<QString(const Item &)>;
    using Word = std::function<Row(const Item &)>;

    WordedRows(KeyOf keyOf, Word word) : m_keyOf(std::move(keyOf)), m_word(std::move(word)) {}

    // The rows of the items, in their order.
    QList<Row> rowsOf(const QList<Item> &items)
    {
        const std::shared_ptr<const void> texts = l10n::tr().shared();
        const QByteArray zone = systemZoneId();
        if (m_texts.owner_before(texts) || texts.owner_before(m_texts) || zone != m_zone) {
            m_rows.clear();
            m_texts = texts;
            m_zone = zone;
        }
        QHash<QString, QList<Worded>> kept;
        kept.reserve(items.size());
        QList<Row> rows;
        rows.reserve(items.size());
        for (const Item &item : items) {
            const QString key = m_keyOf(item);
            const auto same = [&item](const Worded &entry) { return entry.item == item; };
            QList<Worded> &mine = kept[key];
            auto found = std::find_if(mine.begin(), mine.end(), same);
            if (found == mine.end()) {
                bool reused = false;
                if (const auto before = m_rows.find(key); before != m_rows.end()) {
                    if (const auto old = std::find_if(before->begin(), before->end(), same); old != before->end()) {
                        mine.append(std::move(*old));
                        before->erase(old);
                        reused = true;
                    }
                }
                if (!reused) {
                    mine.append(Worded{item, m_word(item)});
                    ++m_worded;
                }
                found = std::prev(mine.end());
            }
            rows.append(found->row);
        }
        m_rows = std::move(kept);
        return rows;
    }

    // How many rows were worded so far.
    qint64 rowsWorded() const { return m_worded; }

private:
    struct Worded {
        Item item;
        Row row;
    };

    KeyOf m_keyOf;
    Word m_word;
    QHash<QString, QList<Worded>> m_rows;
    std::weak_ptr<const void> m_texts;
    QByteArray m_zone;
    qint64 m_worded = 0;
};

}  // namespace ostrel::ui
