#pragma once

#include "features/call/domain/call_records.h"
#include "ui/ostrel/keyed_rows.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <variant>

namespace ostrel::call {

// A row of the home's calls, conversations or voicemails for its list view: the record, its
// view model's map (`row`, made when the view first asks for it: formatting the numbers of
// rows never shown costs the most) and whether it is the list's last. Two rows are equal when
// their records, day, place and texts (a count the model moves on a new language) are.
struct CallListRow {
    enum Role { RowIdRole = Qt::UserRole + 1, RowRole, LastRole };
    using Record = std::variant<RecentCall, SmsThread, Voicemail>;

    QString key;
    Record record;
    QDateTime now;
    int texts = 0;
    bool last = false;
    // The map, once made; copies share it.
    mutable std::shared_ptr<const QVariantMap> made;

    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames() { return {{RowIdRole, "rowId"}, {RowRole, "row"}, {LastRole, "last"}}; }
    bool operator==(const CallListRow &other) const;

    // The map of the record, made once.
    const QVariantMap &row() const;
};

using CallListRows = ui::KeyedRows<CallListRow>;

}  // namespace ostrel::call
