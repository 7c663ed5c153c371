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
    const QString time = ticket.updatedAt.value_or(ticket.createdAt.value_or(QString()));
    if (!time.isEmpty())
        line += QStringLiteral(" · ") + time;
    return line;
}

QString activeCountLine(int count)
{
    const auto support = l10n::tr().support();
    return count == 1 ? support.activeCountOne(count) : support.activeCountOther(count);
}

SupportScreenModel::SupportScreenModel(core::ProviderContainer &container, core::PageNavigation navigation,
                                       QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_retry(new ui::OstrelAsyncRetryModel(this))
{
    m_retry->setLoadingLabel(QStringLiteral("Loading…"));
    m_retry->setReconnectingLabel(QStringLiteral("Reconnecting…"));
    m_retry->setOnRetry([this] { m_container.invalidate(ticketsListProvider); });
    m_watch = m_container.listen(ticketsListProvider,
                                 [this](const core::AsyncValue<api::SupportTicketList> &) { update(); });
    update();
}

void SupportScreenModel::update()
{
    m_retry->setValue(m_container.read(ticketsListProvider));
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
    return list.hasValue() ? activeCountLine(int(list.value().tickets.size())) : QString();
}

QVariantList SupportScreenModel::tickets() const
{
    const auto list = m_container.read(ticketsListProvider);
    QVariantList rows;
    if (!list.hasValue())
        return rows;
    for (const api::SupportTicket &ticket : list.value().tickets)
        rows.append(QVariantMap{{QStringLiteral("id"), ticket.id},
                                {QStringLiteral("title"), ticket.subject.isEmpty() ? ticket.body : ticket.subject},
                                {QStringLiteral("meta"), ticketMetaLine(ticket)},
                                {QStringLiteral("open"), ticket.isOpen()},
                                {QStringLiteral("newReply"), ticket.hasNewReply},
                                {QStringLiteral("status"), ticket.status.toUpper()}});
    return rows;
}

void SupportScreenModel::back() { m_navigation.back(QStringLiteral("/settings")); }

void SupportScreenModel::openTicket(qint64 id) { m_navigation.push(ticketLocation(id)); }

void SupportScreenModel::refresh()
{
    m_container.invalidate(ticketsListProvider);
    core::whenSettled(m_container, ticketsListProvider, this, [this] { emit refreshFinished(); });
}

void SupportScreenModel::retranslate()
{
    emit textsChanged();
    emit changed();
}

}  // namespace ostrel::support
