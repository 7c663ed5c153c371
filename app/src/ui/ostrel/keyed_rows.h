#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <type_traits>
#include <utility>

namespace ostrel::ui {

// A list of rows for a list view, as QML sees it: its rows' roles and their number.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();
};

// Rows held as structs, each with a unique `key`. A row type gives `key`, operator==,
// `value(role)` and `roleNames()`. update() turns the current rows into the new ones by
// removals, moves, inserts and changes, each run of neighbours in one step, so delegates of
// rows that stay keep their items and state; a change that keeps every key in place only
// compares the rows, and a refresh with the same rows signals nothing. A change that would
// take more than `kMaxSteps` steps (a new folder, a search that keeps a few rows of thousands)
// starts the list over instead: each step costs the view a pass over its rows on show.
template <typename Row>
class KeyedRows final : public KeyedRowsModel {
public:
    using Key = std::decay_t<decltype(Row::key)>;
    static constexpr int kMaxSteps = 32;

    using KeyedRowsModel::KeyedRowsModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        return m_rows[index.row()].value(role);
    }
    QHash<int, QByteArray> roleNames() const override { return Row::roleNames(); }

    const QList<Row> &rows() const { return m_rows; }
    QList<Key> keys() const
    {
        QList<Key> out;
        out.reserve(m_rows.size());
        for (const Row &row : m_rows)
            out.append(row.key);
        return out;
    }

    // The row of a key, -1 for none.
    int indexOf(const Key &key) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].key == key)
                return int(i);
        }
        return -1;
    }

    // Replaces one row; signals only when it differs.
    void setRow(int i, Row row)
    {
        if (i < 0 || i >= m_rows.size())
            return;
        change(i, std::move(row));
    }

    void update(QList<Row> rows)
    {
        if (sameKeys(rows)) {
            changeAll(rows);
            return;
        }
        const int before = int(m_rows.size());
        QSet<Key> wanted;
        wanted.reserve(rows.size());
        for (const Row &row : rows)
            wanted.insert(row.key);
        // Keys given twice cannot be placed row by row.
        const bool unique = wanted.size() == rows.size();
        if (unique && m_rows.isEmpty()) {
            // The first rows: all in one insert, taken as they are.
            beginInsertRows({}, 0, int(rows.size()) - 1);
            m_rows = std::move(rows);
            endInsertRows();
        } else if (!unique || m_repeatsKeys || steps(rows, wanted) > kMaxSteps) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
        } else {
            removeUnwanted(wanted);
            placeInOrder(rows);
        }
        // Rows that repeat a key cannot be found row by row at the next update either.
        m_repeatsKeys = !unique;
        if (int(m_rows.size()) != before)
            emit countChanged();
    }

private:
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

    // How many signals the change takes at least: runs removed, runs inserted and rows moved.
    int steps(const QList<Row> &rows, const QSet<Key> &wanted) const
    {
        int count = 0;
        QSet<Key> kept;
        QList<Key> keptOrder;
        bool inRun = false;
        for (const Row &row : m_rows) {
            const bool stays = wanted.contains(row.key);
            if (!stays && !inRun)
                ++count;
            inRun = !stays;
            if (stays) {
                kept.insert(row.key);
                keptOrder.append(row.key);
            }
        }
        inRun = false;
        qsizetype next = 0;
        for (const Row &row : rows) {
            const bool fresh = !kept.contains(row.key);
            if (fresh && !inRun)
                ++count;
            inRun = fresh;
            if (!fresh && !(keptOrder.value(next++) == row.key))
                ++count;
            if (count > kMaxSteps)
                break;
        }
        return count;
    }

    // Front to back: Qt Quick's list views (6.4) misplace their rows after several runs of
    // removals sent back to front in one go.
    void removeUnwanted(const QSet<Key> &wanted)
    {
        for (qsizetype first = 0; first < m_rows.size();) {
            if (wanted.contains(m_rows[first].key)) {
                ++first;
                continue;
            }
            qsizetype end = first + 1;
            while (end < m_rows.size() && !wanted.contains(m_rows[end].key))
                ++end;
            beginRemoveRows({}, int(first), int(end - 1));
            m_rows.remove(first, end - first);
            endRemoveRows();
        }
    }

    void placeInOrder(QList<Row> &rows)
    {
        QSet<Key> present;
        present.reserve(m_rows.size());
        for (const Row &row : m_rows)
            present.insert(row.key);
        for (int i = 0; i < rows.size(); ++i) {
            if (i < m_rows.size() && m_rows[i].key == rows[i].key) {
                change(i, std::move(rows[i]));
                continue;
            }
            if (!present.contains(rows[i].key)) {
                int end = i;
                while (end + 1 < rows.size() && !present.contains(rows[end + 1].key))
                    ++end;
                beginInsertRows({}, i, end);
                m_rows.insert(i, end - i + 1, Row{});
                for (int j = i; j <= end; ++j)
                    m_rows[j] = std::move(rows[j]);
                endInsertRows();
                i = end;
                continue;
            }
            int found = i + 1;
            while (!(m_rows[found].key == rows[i].key))
                ++found;
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
            change(i, std::move(rows[i]));
        }
    }

    void changeAll(QList<Row> &rows)
    {
        int first = -1;
        for (int i = 0; i <= rows.size(); ++i) {
            const bool differs = i < rows.size() && !(m_rows[i] == rows[i]);
            if (differs) {
                m_rows[i] = std::move(rows[i]);
                if (first < 0)
                    first = i;
            } else if (first >= 0) {
                emit dataChanged(index(first), index(i - 1));
                first = -1;
            }
        }
    }

    void change(int i, Row &&row)
    {
        if (m_rows[i] == row)
            return;
        m_rows[i] = std::move(row);
        emit dataChanged(index(i), index(i));
    }

    QList<Row> m_rows;
    bool m_repeatsKeys = false;
};

// A row that is a map the model made, under the role "row".
struct OstrelMapRow {
    enum Role { RowRole = Qt::UserRole + 1 };

    QString key;
    QVariantMap row;

    QVariant value(int role) const { return role == RowRole ? QVariant(row) : QVariant(); }
    static QHash<int, QByteArray> roleNames() { return {{RowRole, "row"}}; }
    bool operator==(const OstrelMapRow &) const = default;
};

}  // namespace ostrel::ui
