#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QStringList>

namespace ostrel::network {

// A keyed list for a Repeater, as QML sees it: its rows' roles and their number.
class MonitorRowsModel : public QAbstractListModel {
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
// removals, moves, inserts and changes, so delegates of rows that stay keep their items and
// state; a tick that keeps every key in place only compares the rows.
template <typename Row>
class MonitorKeyedRows final : public MonitorRowsModel {
public:
    using MonitorRowsModel::MonitorRowsModel;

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
            for (qsizetype i = 0; i < rows.size(); ++i)
                change(int(i), std::move(rows[i]));
            return;
        }
        const int before = int(m_rows.size());
        QSet<QString> wanted;
        wanted.reserve(rows.size());
        for (const Row &row : rows)
            wanted.insert(row.key);
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            if (!wanted.contains(m_rows[i].key)) {
                beginRemoveRows({}, i, i);
                m_rows.removeAt(i);
                endRemoveRows();
            }
        }
        for (int i = 0; i < rows.size(); ++i) {
            if (i < m_rows.size() && m_rows[i].key == rows[i].key) {
                change(i, std::move(rows[i]));
                continue;
            }
            int found = -1;
            for (int j = i + 1; j < m_rows.size(); ++j) {
                if (m_rows[j].key == rows[i].key) {
                    found = j;
                    break;
                }
            }
            if (found >= 0) {
                beginMoveRows({}, found, found, {}, i);
                m_rows.move(found, i);
                endMoveRows();
                change(i, std::move(rows[i]));
            } else {
                beginInsertRows({}, i, i);
                m_rows.insert(i, std::move(rows[i]));
                endInsertRows();
            }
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
    void change(int i, Row &&row)
    {
        if (m_rows[i] == row)
            return;
        m_rows[i] = std::move(row);
        emit dataChanged(index(i), index(i));
    }

    QList<Row> m_rows;
};

}  // namespace ostrel::network
