/*
 * Presents a contact listing as one flat run of rows in which section labels and contacts
 * alternate as the listing orders them. An entry with a negative contact is a label; otherwise the
 * number is an index into the listing's sorted contacts.
 */
#include "features/call/presentation/call_contact_rows.h"

#include "features/call/presentation/call_format.h"

namespace ostrel::call {

void CallContactRows::setListing(CallContactListing listing)
{
    // Kept so that countChanged() is sent only for a real difference, and after the reset, when
    // listeners already see the new rows.
    const int before = count();
    beginResetModel();
    m_listing = std::move(listing);
    endResetModel();
    if (count() != before)
        emit countChanged();
}

// A flat list has no children, so a valid parent has no rows.
int CallContactRows::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : count(); }

QVariant CallContactRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const CallContactListing::Entry &entry = m_listing.entries.at(index.row());
    // An empty letter is what marks a row as a contact.
    if (role == LetterRole)
        return entry.contact < 0 ? entry.section : QString();
    // Labels answer the contact roles with an empty string or false, not an invalid value.
    if (entry.contact < 0)
        return role == LastRole ? QVariant(false) : QVariant(QString());
    const CallContact &contact = m_listing.sorted.at(entry.contact);
    switch (role) {
    case ContactIdRole:
        return contact.id;
    case TitleRole:
        return contact.name;
    case SubtitleRole:
        return contact.subtitle.value_or(QString());
    case InitialsRole:
        return callInitials(contact.name);
    case LastRole:
        return m_listing.lastOfSection(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> CallContactRows::roleNames() const
{
    return {{LetterRole, "letter"},     {ContactIdRole, "contactId"}, {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {InitialsRole, "initials"},   {LastRole, "last"}};
}

}  // namespace ostrel::call
