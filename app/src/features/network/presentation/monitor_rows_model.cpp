/*
 * Keeps a list of keyed maps in step with a new list by removing, moving, inserting and changing
 * single rows, so that views keep the delegates and scroll position of rows that stay. A row's
 * identity is its "key" entry, and delegates read the rest through the `row` role.
 */
#include "features/network/presentation/monitor_rows_model.h"

#include <QSet>

namespace ostrel::network {

namespace {

// A map without a "key" entry counts as having the empty key.
QString keyOf(const QVariantMap &row) { return row.value(QStringLiteral("key")).toString(); }

}  // namespace

QVariant MonitorRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap &row = m_rows[index.row()];
    if (role == KeyRole)
        return row.value(QStringLiteral("key"));
    if (role == RowRole)
        return row;
    return {};
}

QHash<int, QByteArray> MonitorRowsModel::roleNames() const { return {{KeyRole, "key"}, {RowRole, "row"}}; }

QStringList MonitorRowsModel::keys() const
{
    QStringList out;
    for (const QVariantMap &row : m_rows)
        out.append(keyOf(row));
    return out;
}

// Keys should be unique within `rows`: removal goes by key alone, so a second old row with a
// wanted key is kept.
void MonitorRowsModel::update(const QList<QVariantMap> &rows)
{
    const int before = int(m_rows.size());
    QSet<QString> wanted;
    for (const QVariantMap &row : rows)
        wanted.insert(keyOf(row));
    // Backwards, so a removal does not shift the rows still to be checked.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(keyOf(m_rows[i]))) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Rows before `i` already match the new list. From A, B, C to C, A, D: B is gone by now, C
    // moves from 1 to 0, A stays, D is inserted at 2.
    for (int i = 0; i < rows.size(); ++i) {
        const QString key = keyOf(rows[i]);
        if (i < m_rows.size() && keyOf(m_rows[i]) == key) {
            if (m_rows[i] != rows[i]) {
                m_rows[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
            continue;
        }
        int found = -1;
        for (int j = i + 1; j < m_rows.size(); ++j) {
            if (keyOf(m_rows[j]) == key) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            beginMoveRows({}, found, found, {}, i);
            m_rows.move(found, i);
            endMoveRows();
            if (m_rows[i] != rows[i]) {
                m_rows[i] = rows[i];
                emit dataChanged(index(i), index(i));
            }
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows[i]);
            endInsertRows();
        }
    }
    // Compares only the sizes before and after: one row out and one in gives no signal.
    if (int(m_rows.size()) != before)
        emit countChanged();
}

}  // namespace ostrel::network
