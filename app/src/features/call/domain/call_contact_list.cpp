/*
 * Turns a contact list and a typed query into rows ready to show. The normalised query filters the
 * contacts, the remaining ones are sorted by lower-cased name, and one walk over the result emits
 * section labels and contact rows. Favourites and rows hold positions in the sorted list, so
 * reordering it afterwards would break them.
 */
#include "features/call/domain/call_contact_list.h"

#include <algorithm>

namespace ostrel::call {

namespace {

// Keeps ASCII 0 to 9 only, so "+1 (555) 010" and "1555010" compare equal.
QString digitsOf(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}

QString normalisedQuery(const QString &query)
{
    QString q = query.trimmed().toLower();
    if (q.startsWith(QLatin1Char('@')))
        q.remove(0, 1);
    return q;
}

}  // namespace

QList<CallContact> filterCallContacts(const QList<CallContact> &contacts, const QString &query)
{
    const QString q = normalisedQuery(query);
    if (q.isEmpty())
        return contacts;
    const QString digits = digitsOf(q);
    QList<CallContact> kept;
    for (const CallContact &contact : contacts) {
        bool match = contact.name.toLower().contains(q);
        // Without the digits test a query such as "ann" would match any contact with a phone,
        // since every string contains the empty string.
        if (!match && !digits.isEmpty()) {
            match = std::any_of(contact.phones.begin(), contact.phones.end(),
                                [&](const QString &phone) { return digitsOf(phone).contains(digits); });
        }
        if (match)
            kept.append(contact);
    }
    return kept;
}

QString callContactSection(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("#") : name.left(1).toUpper();
}

CallContactListing callContactListing(const QList<CallContact> &contacts, const QString &query)
{
    CallContactListing listing;
    const QList<CallContact> filtered = filterCallContacts(contacts, query);
    // Sort once by a key computed once per contact (plain code-unit order of the lower case).
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(filtered.size());
    for (qsizetype i = 0; i < filtered.size(); ++i)
        keys.append({filtered.at(i).name.toLower(), i});
    // Stable, so contacts with equal keys keep their incoming order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    listing.sorted.reserve(filtered.size());
    for (const auto &key : keys)
        listing.sorted.append(filtered.at(key.second));

    const bool noQuery = query.trimmed().isEmpty();
    QString previous;
    for (qsizetype i = 0; i < listing.sorted.size(); ++i) {
        const CallContact &contact = listing.sorted.at(i);
        if (noQuery && contact.favourite)
            listing.favourites.append(i);
        const QString section = callContactSection(contact.name);
        // Sorted names "Al", "amy", "Bo" give the entries A, 0, 1, B, 2.
        if (i == 0 || section != previous)
            listing.entries.append({section, -1});
        previous = section;
        listing.entries.append({QString(), i});
    }
    return listing;
}

bool CallContactListing::lastOfSection(qsizetype entry) const
{
    // A following label has contact -1; with entries A, 0, 1, B, 2 this holds for entries 2 and 4.
    return entry + 1 >= entries.size() || entries.at(entry + 1).contact < 0;
}

}  // namespace ostrel::call
