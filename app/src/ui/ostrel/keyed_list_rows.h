#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

namespace ostrel::ui {

// A list of rows for a ListView, as QML sees it: the rows' roles and their number.
class OstrelListRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

signals:
    void countChanged();
};

// Rows held as structs in the order given, each with a unique `key`. A row type gives `key`,
// operator==, `value(role)` and a static `roleNames()`. update() turns the current rows into
// the new ones by removing and inserting runs of rows and changing the rows that differ, in
// time linear in the rows: a refresh that changes nothing signals nothing, and a filter keeps
// the delegates of the rows it keeps. Kept rows whose order changed, or a change of more than
// kMaxRuns runs (a search that keeps one row in ten of thousands), start the view over: the
// view then builds the rows on screen once instead of moving them for every run.
template <typename Row>
class KeyedListRows final : public OstrelListRows {
public:
    static constexpr int kMaxRuns = 32;

    using OstrelListRows::OstrelListRows;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        return m_rows[index.row()].value(role);
    }
    QHash<int, QByteArray> roleNames() const override { return Row::roleNames(); }

    const QList<Row> &rows() const { return m_rows; }

    // The row of a key, -1 for none.
    int indexOf(const QString &key) const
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
        if (i < 0 || i >= m_rows.size() || m_rows[i] == row)
            return;
        m_rows[i] = std::move(row);
        emit dataChanged(index(i), index(i));
    }

    void update(QList<Row> next)
    {
        const int before = count();
        QHash<QString, qsizetype> wanted;
        wanted.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            wanted.insert(next[i].key, i);
        if (runs(wanted, next) > kMaxRuns) {
            beginResetModel();
            m_rows = std::move(next);
            endResetModel();
            if (count() != before)
                emit countChanged();
            return;
        }
        removeUnwanted(wanted);
        if (!inOrder(wanted)) {
            beginResetModel();
            m_rows = std::move(next);
            endResetModel();
        } else {
            // Rows [0, i) match; the next kept row is where the run of new rows before it ends.
            qsizetype i = 0;
            while (i < next.size()) {
                if (i < m_rows.size() && m_rows[i].key == next[i].key) {
                    setRow(int(i), std::move(next[i]));
                    ++i;
                    continue;
                }
                const qsizetype end = i < m_rows.size() ? wanted.value(m_rows[i].key) : next.size();
                beginInsertRows({}, int(i), int(end - 1));
                for (qsizetype j = i; j < end; ++j)
                    m_rows.insert(j, std::move(next[j]));
                endInsertRows();
                i = end;
            }
        }
        if (count() != before)
            emit countChanged();
    }

private:
    // The runs of rows that go and of rows that come.
    int runs(const QHash<QString, qsizetype> &wanted, const QList<Row> &next) const
    {
        int found = 0;
        bool inRun = false;
        for (const Row &row : m_rows) {
            const bool goes = !wanted.contains(row.key);
            found += goes && !inRun ? 1 : 0;
            inRun = goes;
        }
        QSet<QString> kept;
        kept.reserve(m_rows.size());
        for (const Row &row : m_rows)
            kept.insert(row.key);
        inRun = false;
        for (const Row &row : next) {
            const bool comes = !kept.contains(row.key);
            found += comes && !inRun ? 1 : 0;
            inRun = comes;
        }
        return found;
    }
    void removeUnwanted(const QHash<QString, qsizetype> &wanted)
    {
        for (qsizetype last = m_rows.size() - 1; last >= 0; --last) {
            if (wanted.contains(m_rows[last].key))
                continue;
            qsizetype first = last;
            while (first > 0 && !wanted.contains(m_rows[first - 1].key))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_rows.remove(first, last - first + 1);
            endRemoveRows();
            last = first;
        }
    }
    bool inOrder(const QHash<QString, qsizetype> &wanted) const
    {
        qsizetype previous = -1;
        for (const Row &row : m_rows) {
            const qsizetype at = wanted.value(row.key);
            if (at <= previous)
                return false;
            previous = at;
        }
        return true;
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
