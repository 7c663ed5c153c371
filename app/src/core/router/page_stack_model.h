#pragma once

#include "core/router/route.h"

#include <QAbstractListModel>

namespace ostrel::core {

// One page stack for QML, bottom first. Updates keep the rows whose key stays, so a view
// (a Repeater of pages) keeps those pages alive and only builds the new ones.
class PageStackModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        NameRole,
        ComponentRole,
        LocationRole,
        UriRole,
        PathParamsRole,
        QueryParamsRole,
        ArgumentsRole,
        ExtraRole,
        ErrorRole,
        ShellRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setPages(const QList<Page> &pages);
    const QList<Page> &pages() const { return m_pages; }
    int count() const { return int(m_pages.size()); }
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<Page> m_pages;
};

}  // namespace ostrel::core
