#pragma once

#include "features/call/domain/call_records.h"

#include <QList>
#include <QString>

namespace ostrel::call {

// The contacts that match a query: the lower-cased name contains it (one leading "@"
// dropped), or, when it holds digits, any phone's digits contain them. An empty query keeps all.
QList<CallContact> filterCallContacts(const QList<CallContact> &contacts, const QString &query);

// What the contacts tab lists for a query: the filtered contacts sorted by lower-cased name,
// the favourites strip (only without a query) and the section list.
struct CallContactListing {
    struct Entry {
        QString section;       // a section label, when contact is -1
        qsizetype contact = -1;  // index into sorted
    };
    QList<CallContact> sorted;
    QList<qsizetype> favourites;  // indexes into sorted
    QList<Entry> entries;
    // Whether the contact at entries[i] is the last of its section.
    bool lastOfSection(qsizetype entry) const;
};
CallContactListing callContactListing(const QList<CallContact> &contacts, const QString &query);

// The section letter of a name: its first character upper-cased, "#" when empty.
QString callContactSection(const QString &name);

}  // namespace ostrel::call
