/*
 * Turns the ticket list provider's value into list rows, the retry view's state and the count
 * line. The constructor subscribes and calls update once; after that each change of the provider
 * runs update again, which rebuilds all rows. Retry and pull to refresh only invalidate the
 * provider, and the new value arrives through that same subscription.
 */
#include "features/support/presentation/support_screen_model.h"

#include "core/providers/when_settled.h"
#include "features/support/application/support_providers.h"
#include "features/support/presentation/support_unread_watcher.h"
#include "l10n/translations.h"

#include <QPointer>

namespace ostrel::support {

QString ticketMetaLine(const api::SupportTicket &ticket)
{
    QString line = QStringLiteral("#%1").arg(ticket.id);
    // The creation time counts only when there is no update time. With neither, ticket 1202 gives
    // just "#1202", without the separator.
    const QString time = ticket.updatedAt.value_or(ticket.createdAt.value_or(QString()));
    if (!time.isEmpty())
        line += QStringLiteral(" · ") + time;
    return line;
}

QString activeCountLine(int count)
{
    const auto support = l10n::tr().support();
    // Only 1 takes the singular text; 0 goes with the plural.
    return count == 1 ? support.activeCountOne(count) : support.activeCountOther(count);
}

QVariant SupportTicketRow::value(int role) const
{
    switch (role) {
    case TicketIdRole:
        return key;
    case TitleRole:
        return title;
    case MetaRole:
        return meta;
    case OpenRole:
        return open;
    case NewReplyRole:
        return newReply;
    case StatusRole:
        return status;
    case LastRole:
        return last;
    default:
        return {};
    }
}

QHash<int, QByteArray> SupportTicketRow::roleNames()
{
    // QML delegates bind to these names, so a role added to the enum needs an entry here and a
    // case in value.
    return {{TicketIdRole, "ticketId"}, {TitleRole, "title"},   {MetaRole, "meta"}, {OpenRole, "open"},
            {NewReplyRole, "newReply"}, {StatusRole, "status"}, {LastRole, "last"}};
}

SupportScreenModel::SupportScreenModel(core::ProviderContainer &container, core::PageNavigation navigation,
                                       QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_retry(new ui::OstrelAsyncRetryModel(this)), m_rows(new ui::KeyedRows<SupportTicketRow>(this))
{
    m_retry->setLoadingLabel(QStringLiteral("Loading…"));
    m_retry->setReconnectingLabel(QStringLiteral("Reconnecting…"));
    m_retry->setOnRetry([this] { m_container.invalidate(ticketsListProvider); });
    m_watch = m_container.listen(ticketsListProvider,
                                 [this](const core::AsyncValue<api::SupportTicketList> &) { update(); });
    // The listener reports changes; this call fills the model from the value at hand.
    update();
}

void SupportScreenModel::update()
{
    const auto list = m_container.read(ticketsListProvider);
    m_retry->setValue(list);
    // Stays empty when the provider has no value, which clears the rows shown before.
    QList<SupportTicketRow> rows;
    if (list.hasValue()) {
        rows.reserve(list.value().tickets.size());
        // The braces fill the row in the order of its fields, and last keeps its default false. A
        // ticket without a subject shows its body as the title.
        for (const api::SupportTicket &ticket : list.value().tickets)
            rows.push_back({ticket.id, ticket.subject.isEmpty() ? ticket.body : ticket.subject, ticketMetaLine(ticket),
                            ticket.isOpen(), ticket.hasNewReply, ticket.status.toUpper()});
    }
    // last() needs a non-empty list. The flag is part of the row's equality, so a row that stops
    // being the last one compares as changed.
    if (!rows.isEmpty())
        rows.last().last = true;
    m_rows->update(std::move(rows));
    emit changed();
}

QVariantMap SupportScreenModel::texts() const
{
    const auto support = l10n::tr().support();
    return {
        {QStringLiteral("title"), support.title()},
        {QStringLiteral("newTicket"), support.newTicket()},
        {QStringLiteral("emptyList"), support.emptyList()},
        {QStringLiteral("signedInNote"), support.signedInNote()},
        {QStringLiteral("newReply"), support.ticket().newReply().toUpper()},
    };
}

QString SupportScreenModel::countLine() const
{
    const auto list = m_container.read(ticketsListProvider);
    // Without a value the line is empty instead of claiming 0 tickets.
    return list.hasValue() ? activeCountLine(int(list.value().tickets.size())) : QString();
}

void SupportScreenModel::back() { m_navigation.back(QStringLiteral("/settings")); }

void SupportScreenModel::openTicket(qint64 id) { m_navigation.push(ticketLocation(id)); }

void SupportScreenModel::refresh()
{
    // Invalidated before the wait, so that refreshFinished stands for the reload and not for the
    // value already there.
    m_container.invalidate(ticketsListProvider);
    core::whenSettled(m_container, ticketsListProvider, this, [this] { emit refreshFinished(); });
}

void SupportScreenModel::retranslate()
{
    // Both signals are needed, because the count line is translated too but is notified by
    // changed.
    emit textsChanged();
    emit changed();
}

}  // namespace ostrel::support
