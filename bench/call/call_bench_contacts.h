#pragma once

#include "features/call/domain/call_records.h"

#include <QList>

namespace ostrel::call::bench {

// 2,000 contacts with names that share first and last names, a company each, one phone, and
// a favourite now and then.
inline QList<CallContact> twoThousandContacts()
{
    static const char *first[] = {"Ada", "Grace", "Alan", "Edsger", "Barbara", "Donald", "Ken", "Margaret", "Linus", "Frances"};
    static const char *last[] = {"Lovelace", "Hopper", "Turing", "Dijkstra", "Liskov", "Knuth", "Thompson", "Hamilton"};
    QList<CallContact> list;
    for (int n = 0; n < 2000; ++n) {
        CallContact contact;
        contact.id = QStringLiteral("ct_%1").arg(n);
        contact.name = QStringLiteral("%1 %2 %3").arg(QLatin1String(first[n % 10]), QLatin1String(last[(n / 10) % 8])).arg(n);
        contact.subtitle = QStringLiteral("Company %1").arg(n % 37);
        contact.phones = {QStringLiteral("+1 (415) 555-%1").arg(1000 + n)};
        contact.favourite = n % 97 == 0;
        list.append(contact);
    }
    return list;
}

}  // namespace ostrel::call::bench
