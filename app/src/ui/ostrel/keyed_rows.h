#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

namespace ostrel::ui {

// A list of rows for a list view, as QML sees it: its rows' roles and their number.
class KeyedRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }
    virtual QStringList keys() const = 0;

signals:
    void countChanged();
};

// Rows held as structs, each with a unique `key`. A row type gives `key`, operator==,
// `value(role)` and `roleNames()`. update() turns the current rows into the new ones by
// removals, moves, inserts and changes, each run of neighbours in one step, so delegates of
// rows that stay keep their items and state; a change that keeps every key in place only
// compares the rows. A change that would take more than `kMaxSteps` steps (a search that keeps
// scattered rows of thousands) starts the list over instead.
template <typename Row>
class KeyedRows final : public KeyedRowsModel {
public:
    static constexpr int kMaxSteps = 64;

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
    QStringList keys() const override
    {
        QStringList out;
        out.reserve(m_rows.size());
        for (const Row &row : m_rows)
            out.append(row.key);
        return out;
    }

    void update(QList<Row> rows)
    {
        if (sameKeys(rows)) {
            changeAll(rows);
            return;
        }
        const int before = int(m_rows.size());
        QSet<QString> wanted;
        wanted.reserve(rows.size());
        for (const Row &row : rows)
            wanted.insert(row.key);
        if (steps(rows, wanted) > kMaxSteps) {
            beginResetModel();
            m_rows = std::move(rows);
            endResetModel();
        } else {
            removeUnwanted(wanted);
            placeInOrder(rows);
        }
        if (int(m_rows.size()) != before)
            emit countChanged();
    }

private:
    bool sameKeys(const QList<Row> &rows) const
    {
        if (rows.size() != m_rows.size())
            return false;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows[i].key != m_rows[i].key)
                return false;
        }
        return true;
    }

    // How many signals the change takes at least: runs removed, runs inserted and rows moved.
    int steps(const QList<Row> &rows, const QSet<QString> &wanted) const
    {
        int count = 0;
        QSet<QString> kept;
        QStringList keptOrder;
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
            if (!fresh && keptOrder.value(next++) != row.key)
                ++count;
            if (count > kMaxSteps)
                break;
        }
        return count;
    }

    void removeUnwanted(const QSet<QString> &wanted)
    {
        for (int end = int(m_rows.size()) - 1; end >= 0; --end) {
            if (wanted.contains(m_rows[end].key))
                continue;
            int start = end;
            while (start > 0 && !wanted.contains(m_rows[start - 1].key))
                --start;
            beginRemoveRows({}, start, end);
            m_rows.remove(start, end - start + 1);
            endRemoveRows();
            end = start;
        }
    }

    void placeInOrder(QList<Row> &rows)
    {
        QSet<QString> present;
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
            while (m_rows[found].key != rows[i].key)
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
};

}  // namespace ostrel::ui
