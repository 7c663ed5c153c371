#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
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
    // A row's key as QML sees it, and the first row of such a key (-1 for none): a view that
    // starts over finds again the row it showed at its top.
    Q_INVOKABLE virtual QVariant keyAt(int row) const = 0;
    Q_INVOKABLE virtual int rowOfKey(const QVariant &key) const = 0;

signals:
    void countChanged();
};

// Rows held as structs, each with a `key`. A row type gives `key`, operator==, `value(role)`
// and `roleNames()`. update() turns the current rows into the new ones by removals, moves,
// inserts and changes, each run of neighbours in one step and each row that moves in one
// move, so delegates of rows that stay keep their items and state; a change that keeps every
// key in place only compares the rows, and a refresh with the same rows signals nothing. A key
// an answer gives twice is told apart by its count (the second "a" is the second "a" of the
// last answer), so the model always holds exactly the rows it was given. A change that would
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

    // The first row of a key, -1 for none.
    int indexOf(const Key &key) const
    {
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i].key == key)
                return int(i);
        }
        return -1;
    }

    QVariant keyAt(int row) const override
    {
        return row >= 0 && row < m_rows.size() ? QVariant::fromValue(m_rows[row].key) : QVariant();
    }
    int rowOfKey(const QVariant &key) const override
    {
        return key.canConvert<Key>() ? indexOf(key.value<Key>()) : -1;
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
        QList<Id> ids = idsOf(rows);
        QList<Id> shown = idsOf(m_rows);
        const QSet<Id> wanted(ids.cbegin(), ids.cend());
        const QSet<Id> present(shown.cbegin(), shown.cend());
        if (m_rows.isEmpty()) {
            // The first rows: all in one insert, taken as they are.
            beginInsertRows({}, 0, int(rows.size()) - 1);
            m_rows = std::move(rows);
            endInsertRows();
        } else {
            const Plan plan = planOf(shown, ids, wanted, present);
            if (plan.steps > kMaxSteps) {
                beginResetModel();
                m_rows = std::move(rows);
                endResetModel();
            } else {
                removeUnwanted(shown, wanted);
                moveInOrder(shown, plan.kept, plan.moving);
                placeInOrder(rows, ids, present);
            }
        }
        if (int(m_rows.size()) != before)
            emit countChanged();
    }

private:
    // A row as the model tells it apart: its key and how many rows before it have that key.
    using Id = std::pair<Key, int>;

    static QList<Id> idsOf(const QList<Row> &rows)
    {
        QList<Id> out;
        out.reserve(rows.size());
        QHash<Key, int> seen;
        for (const Row &row : rows)
            out.append(Id{row.key, seen[row.key]++});
        return out;
    }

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

    struct Plan {
        int steps = 0;
        QList<Id> kept;        // the rows that stay, in their new order
        QSet<Id> moving;       // of those, the ones outside the longest run kept in order
    };

    // How many signals the change takes at least: runs removed, runs inserted and rows moved,
    // where the rows that move are those outside the longest run that keeps its order.
    static Plan planOf(const QList<Id> &shown, const QList<Id> &ids, const QSet<Id> &wanted, const QSet<Id> &present)
    {
        Plan plan;
        bool inRun = false;
        QHash<Id, int> newPlace;
        for (const Id &id : shown) {
            const bool stays = wanted.contains(id);
            if (!stays && !inRun)
                ++plan.steps;
            inRun = !stays;
        }
        inRun = false;
        for (const Id &id : ids) {
            const bool fresh = !present.contains(id);
            if (fresh && !inRun)
                ++plan.steps;
            inRun = fresh;
            if (!fresh) {
                newPlace.insert(id, int(plan.kept.size()));
                plan.kept.append(id);
            }
        }
        // The longest increasing run of new places, in the old order (patience sorting).
        QList<Id> old;
        QList<int> places;
        for (const Id &id : shown) {
            if (wanted.contains(id)) {
                old.append(id);
                places.append(newPlace.value(id));
            }
        }
        QList<int> tails;              // per length, the index in `places` of the smallest tail
        QList<int> previous(places.size(), -1);
        for (int i = 0; i < places.size(); ++i) {
            const auto at = std::lower_bound(tails.begin(), tails.end(), places[i],
                                             [&](int index, int place) { return places[index] < place; });
            const qsizetype length = at - tails.begin();
            if (length > 0)
                previous[i] = tails[length - 1];
            if (at == tails.end())
                tails.append(i);
            else
                *at = i;
        }
        QSet<Id> inOrder;
        for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous[i])
            inOrder.insert(old[i]);
        for (const Id &id : old) {
            if (!inOrder.contains(id))
                plan.moving.insert(id);
        }
        plan.steps += int(plan.moving.size());
        return plan;
    }

    // Front to back: Qt Quick's list views (6.4) misplace their rows after several runs of
    // removals sent back to front in one go.
    void removeUnwanted(QList<Id> &shown, const QSet<Id> &wanted)
    {
        for (qsizetype first = 0; first < m_rows.size();) {
            if (wanted.contains(shown[first])) {
                ++first;
                continue;
            }
            qsizetype end = first + 1;
            while (end < m_rows.size() && !wanted.contains(shown[end]))
                ++end;
            beginRemoveRows({}, int(first), int(end - 1));
            m_rows.remove(first, end - first);
            shown.remove(first, end - first);
            endRemoveRows();
        }
    }

    // Each row that moves goes right after the row before it in the new order; taken in the
    // new order, the rows end in it with one move each.
    void moveInOrder(QList<Id> &shown, const QList<Id> &kept, const QSet<Id> &moving)
    {
        for (qsizetype j = 0; j < kept.size(); ++j) {
            if (!moving.contains(kept[j]))
                continue;
            const int from = int(shown.indexOf(kept[j]));
            const int after = j == 0 ? -1 : int(shown.indexOf(kept[j - 1]));
            if (from == after + 1)
                continue;
            beginMoveRows({}, from, from, {}, after + 1);
            const int to = from < after ? after : after + 1;
            m_rows.move(from, to);
            shown.move(from, to);
            endMoveRows();
        }
    }

    // The kept rows are in order now: insert the new ones in runs and change the others.
    void placeInOrder(QList<Row> &rows, const QList<Id> &ids, const QSet<Id> &present)
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (present.contains(ids[i])) {
                change(i, std::move(rows[i]));
                continue;
            }
            int end = i;
            while (end + 1 < rows.size() && !present.contains(ids[end + 1]))
                ++end;
            beginInsertRows({}, i, end);
            m_rows.insert(i, end - i + 1, Row{});
            for (int j = i; j <= end; ++j)
                m_rows[j] = std::move(rows[j]);
            endInsertRows();
            i = end;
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
