#pragma once

#include "features/call/domain/call_contact_list.h"

#include <QAbstractListModel>

namespace ostrel::call {

// The section list of the contacts tab as a list model, so that the view builds only the rows
// on screen: a section label (letter set) or a contact (contactId, title, subtitle, initials,
// last: the last contact of its section).
class CallContactRows : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { LetterRole = Qt::UserRole + 1, ContactIdRole, TitleRole, SubtitleRole, InitialsRole, LastRole };

    using QAbstractListModel::QAbstractListModel;

    // Takes the listing's entries; the view starts over.
    void setListing(CallContactListing listing);
    const CallContactListing &listing() const { return m_listing; }

    int count() const { return int(m_listing.entries.size()); }
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    CallContactListing m_listing;
};

}  // namespace ostrel::call
