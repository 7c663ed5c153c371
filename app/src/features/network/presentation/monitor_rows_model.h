#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantMap>

namespace ostrel::network {

// A list of rows for a Repeater, each a map with a unique "key". update() turns the current
// rows into the new ones by removals, moves, inserts and changes, so delegates of rows that
// stay keep their items and state. Roles: "key" and "row" (the whole map).
class MonitorRowsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { KeyRole = Qt::UserRole + 1, RowRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    const QList<QVariantMap> &rows() const { return m_rows; }
    QStringList keys() const;
    void update(const QList<QVariantMap> &rows);

signals:
    void countChanged();

private:
    QList<QVariantMap> m_rows;
};

}  // namespace ostrel::network
