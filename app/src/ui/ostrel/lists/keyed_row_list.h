#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <type_traits>
#include <utility>

namespace ostrel::ui {

// What QML sees of a keyed row list: its rows' roles and their number.
class RowListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();
};

// Rows of a page's list held as structs, each with a unique `key`. A row type gives `key`,
// operator==, `value(role)` and a static `roleNames()`. update() turns the rows on show into
// the new ones by runs of removals and inserts and by changes of the rows that differ, so a
// search keystroke or a refresh touches only what changed and the view keeps the delegates of
// the rest; a refresh with the same rows sends nothing. A reordering, or a change scattered
// over more runs than it costs to build a screen of rows again, starts the view over.
template <typename Row>
class KeyedRowList final : public RowListModel {
public:
    using RowListModel::RowListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        return m_rows[index.row()].value(role);
    }
    QHash<int, QByteArray> roleNames() const override { return Row::roleNames(); }

    const QList<Row> &rows() const { return m_rows; }

    void update(QList<Row> rows)
    {
        const qsizetype before = m_rows.size();
        // From none or to none: one run, nothing to compare.
        if (m_rows.isEmpty() || rows.isEmpty()) {
            if (rows.size() == before)
                return;
            if (before > 0) {
                beginRemoveRows({}, 0, int(before - 1));
                m_rows.clear();
                endRemoveRows();
            } else {
                beginInsertRows({}, 0, int(rows.size() - 1));
                m_rows = std::move(rows);
                endInsertRows();
            }
            emit countChanged();
            return;
        }
        if (!sameKeys(rows)) {
            if (runsInOrder(rows) <= kMostRuns) {
                removeMissing();
                insertNew(rows);
            } else {
                beginResetModel();
                m_rows = std::move(rows);
                endResetModel();
            }
        }
        changeDiffering(std::move(rows));
        if (m_rows.size() != before)
            emit countChanged();
    }

private:
    using Key = std::decay_t<decltype(Row::key)>;
    // Each run costs a view a pass over its rows on show.
    static constexpr qsizetype kMostRuns = 32;

    bool sameKeys(const QList<Row> &rows) const
    {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (!(rows[i].key == m_rows[i].key))
                return false;
        }
        return true;
    }

    // The runs of removals and inserts that get from the rows on show to `rows`, when the rows
    // that stay keep their order; more than kMostRuns otherwise.
    qsizetype runsInOrder(const QList<Row> &rows)
    {
        m_wanted.clear();
        m_wanted.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            m_wanted.insert(rows[i].key, i);
        if (m_wanted.size() != rows.size())
            return kMostRuns + 1;
        qsizetype runs = 0;
        qsizetype last = -1;
        bool removing = false;
        for (const Row &row : m_rows) {
            const auto found = m_wanted.constFind(row.key);
            if (found == m_wanted.cend()) {
                runs += removing ? 0 : 1;
                removing = true;
                continue;
            }
            removing = false;
            if (*found < last)
                return kMostRuns + 1;
            // New rows between the last one kept and this one.
            runs += *found > last + 1 ? 1 : 0;
            last = *found;
        }
        return runs + (last + 1 < rows.size() ? 1 : 0);
    }

    // Front to back: Qt Quick's list views (6.4) misplace their rows after several runs of
    // removals sent back to front in one go.
    void removeMissing()
    {
        for (qsizetype first = 0; first < m_rows.size();) {
            if (m_wanted.contains(m_rows[first].key)) {
                ++first;
                continue;
            }
            qsizetype end = first + 1;
            while (end < m_rows.size() && !m_wanted.contains(m_rows[end].key))
                ++end;
            beginRemoveRows({}, int(first), int(end - 1));
            m_rows.remove(first, end - first);
            endRemoveRows();
        }
    }

    // m_rows now holds a subsequence of `rows` in the same order.
    void insertNew(const QList<Row> &rows)
    {
        for (qsizetype i = 0; i < rows.size();) {
            if (i < m_rows.size() && m_rows[i].key == rows[i].key) {
                ++i;
                continue;
            }
            const Key next = i < m_rows.size() ? m_rows[i].key : Key();
            qsizetype end = i;
            while (end < rows.size() && (i >= m_rows.size() || !(rows[end].key == next)))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            m_rows.insert(i, end - i, Row());
            for (qsizetype j = i; j < end; ++j)
                m_rows[j] = rows[j];
            endInsertRows();
            i = end;
        }
    }

    // The keys now match row for row; send one change per run of rows that differ.
    void changeDiffering(QList<Row> rows)
    {
        for (qsizetype i = 0; i < rows.size();) {
            if (m_rows[i] == rows[i]) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < rows.size() && !(m_rows[end] == rows[end])) {
                m_rows[end] = std::move(rows[end]);
                ++end;
            }
            emit dataChanged(index(int(i)), index(int(end - 1)));
            i = end;
        }
    }

    QList<Row> m_rows;
    QHash<Key, qsizetype> m_wanted;
};

}  // namespace ostrel::ui
