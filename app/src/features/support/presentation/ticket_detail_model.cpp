/*
 * Presents one support ticket: a snapshot of it is read from its provider, turned into message
 * rows and reloaded by a one-shot timer that arms itself again. A provider change runs
 * detailChanged(), which replaces the snapshot, rebuilds the rows and then signals the properties.
 * The reply text is mirrored into a shared draft store under the ticket id and cleared once the
 * provider reports it stored. The timer callback and the sending coroutine could outlive the
 * model, so the destructor cancels the one and a guarded pointer covers the other.
 */
#include "features/support/presentation/ticket_detail_model.h"

#include "core/providers/when_settled.h"
#include "features/support/application/support_providers.h"
#include "l10n/translations.h"

#include <QPointer>

#include <stdexcept>

namespace ostrel::support {

// The opening message counts as the user's own even when isStaff is set. A later staff message by
// "Ann" sent at "10:32" gives "ANN · 10:32"; an empty time drops the separator too.
QString ticketMessageLabel(const api::TicketMessage &message, bool opening)
{
    const auto texts = l10n::tr().support().ticket();
    const bool staff = !opening && message.isStaff;
    QString label = staff ? message.authorName.value_or(QString()) : texts.you();
    if (staff && label.isEmpty())
        label = texts.staffFallback();
    const QString time = message.createdAt.value_or(QString());
    if (!time.isEmpty())
        label += QStringLiteral(" · ") + time;
    return label.toUpper();
}

bool ticketTakesNoReplies(const QString &status)
{
    const QString lower = status.toLower();
    return lower == QLatin1String("closed") || lower == QLatin1String("spam");
}

QVariant TicketMessageRow::value(int role) const
{
    switch (role) {
    case MineRole:
        return mine;
    case LabelRole:
        return label;
    case BodyRole:
        return body;
    default:
        return {};
    }
}

QHash<int, QByteArray> TicketMessageRow::roleNames() { return {{MineRole, "mine"}, {LabelRole, "label"}, {BodyRole, "body"}}; }

// m_drafts has to be set before m_reply, which starts from the draft kept for this ticket. An
// empty timer factory falls back to the Qt timers.
TicketDetailModel::TicketDetailModel(core::ProviderContainer &container, core::PageNavigation navigation,
                                     qint64 ticketId, auth::OneShotTimerFactory timers, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_ticketId(ticketId),
      m_retry(new ui::OstrelAsyncRetryModel(this)), m_messages(new ui::KeyedRows<TicketMessageRow>(this)),
      m_reload((timers ? timers : auth::qtOneShotTimers())()), m_drafts(container.read(supportDraftsProvider)),
      m_reply(m_drafts->replies.value(ticketId))
{
    m_retry->setLoadingLabel(QStringLiteral("Loading…"));
    m_retry->setReconnectingLabel(QStringLiteral("Reconnecting…"));
    m_retry->setOnRetry([this] { m_container.invalidate(ticketDetailProvider(m_ticketId)); });
    m_detailWatch = m_container.listen(ticketDetailProvider(m_ticketId),
                                       [this](const core::AsyncValue<api::SupportTicketDetail> &) { detailChanged(); });
    m_replyWatch = m_container.listen(ticketReplyStateProvider(m_ticketId),
                                      [this](const TicketReplyState &) { emit replyChanged(); });
    m_detail = m_container.read(ticketDetailProvider(m_ticketId));
    m_retry->setValue(m_detail);
    updateMessages();
    armReload();
}

TicketDetailModel::~TicketDetailModel() { m_reload->cancel(); }

// The wait is worked out when the timer is armed, before the reload just asked for has answered:
// no failure so far gives 15 s, one gives 30 s, two or more give 15 × 4 = 60 s.
void TicketDetailModel::armReload()
{
    // A conversation that keeps failing is asked for again after 15, 30, then every 60 s.
    m_reload->start(kReloadInterval * (1 << std::min(m_failedLoads, 2)), [this] {
        const auto detail = m_container.read(ticketDetailProvider(m_ticketId));
        // An answer too large or unreadable would come back the same: it waits for RETRY NOW.
        const bool ofNoUse = detail.hasError() && ui::isAnswerOfNoUse(detail.error());
        if (!detail.isLoading() && !ofNoUse)
            m_container.invalidate(ticketDetailProvider(m_ticketId));
        // The timer fires once, so it is armed again even when this turn asked for nothing;
        // otherwise the polling would end here.
        armReload();
    });
}

void TicketDetailModel::detailChanged()
{
    m_detail = m_container.read(ticketDetailProvider(m_ticketId));
    // A change to loading is no outcome, so the count of failures stands until the load settles;
    // one success sets it back to 0.
    if (!m_detail.isLoading())
        m_failedLoads = m_detail.hasError() ? m_failedLoads + 1 : 0;
    m_retry->setValue(m_detail);
    // A load has just finished while replies are unread: the count and the list catch up.
    if (m_detail.hasValue() && !m_detail.isLoading() && m_container.read(ticketsUnreadProvider).count != 0) {
        m_container.notifier(ticketsUnreadProvider)->refresh();
        m_container.invalidate(ticketsListProvider);
    }
    updateMessages();
    emit changed();
    emit replyChanged();
}

// A reload with the same conversation changes no row; a new reply is one more.
void TicketDetailModel::updateMessages()
{
    QList<TicketMessageRow> rows;
    if (const api::SupportTicketDetail *detail = ticket()) {
        rows.reserve(detail->messages.size());
        for (qsizetype i = 0; i < detail->messages.size(); ++i) {
            const api::TicketMessage &message = detail->messages[i];
            // The key is the index, so a reply appended at the end leaves the keys of the earlier
            // rows as they were.
            rows.push_back({int(i), i == 0 || !message.isStaff, ticketMessageLabel(message, i == 0), message.body});
        }
    }
    m_messages->update(std::move(rows));
}

const api::SupportTicketDetail *TicketDetailModel::ticket() const { return m_detail.valueOrNull(); }

QVariantMap TicketDetailModel::texts() const
{
    const auto texts = l10n::tr().support().ticket();
    return {
        {QStringLiteral("empty"), texts.empty()},
        {QStringLiteral("replyHint"), texts.replyHint()},
        {QStringLiteral("send"), texts.send()},
        {QStringLiteral("sendFailed"), texts.sendFailed()},
        {QStringLiteral("closedNote"), texts.closedNote()},
    };
}

bool TicketDetailModel::hasTicket() const { return ticket() != nullptr; }

QString TicketDetailModel::subject() const { return ticket() ? ticket()->subject : QString(); }

QString TicketDetailModel::status() const { return ticket() ? ticket()->status.toUpper() : QString(); }

// A "spam" ticket takes no replies either, but it is not muted here.
bool TicketDetailModel::statusMuted() const { return ticket() && ticket()->status.toLower() == QLatin1String("closed"); }

bool TicketDetailModel::closed() const { return ticket() && ticketTakesNoReplies(ticket()->status); }

// The early return keeps a write of the same text from signalling again. The draft is stored
// untrimmed, and an empty text removes its entry instead of storing a blank one.
void TicketDetailModel::setReply(const QString &text)
{
    if (text == m_reply)
        return;
    m_reply = text;
    if (text.isEmpty())
        m_drafts->replies.remove(m_ticketId);
    else
        m_drafts->replies.insert(m_ticketId, text);
    emit replyChanged();
}

bool TicketDetailModel::canSend() const
{
    return !m_container.read(ticketReplyStateProvider(m_ticketId)).sending && !m_reply.trimmed().isEmpty();
}

bool TicketDetailModel::sendFailed() const { return m_container.read(ticketReplyStateProvider(m_ticketId)).failed; }

void TicketDetailModel::back() { m_navigation.back(QStringLiteral("/settings/support")); }

void TicketDetailModel::send()
{
    const QString text = m_reply.trimmed();
    if (text.isEmpty())
        return;
    sendReply(text);
}

// The text is taken by value because the coroutine can run on after send() has returned and its
// local string is gone.
QCoro::Task<> TicketDetailModel::sendReply(QString text)
{
    QPointer<TicketDetailModel> self(this);
    const auto notifier = m_container.notifier(ticketReplyStateProvider(m_ticketId));
    bool stored = false;
    try {
        stored = co_await notifier->send(text);
    } catch (const std::logic_error &) {
        // Signed out meanwhile: the reply state shows the failure; the text stays.
    }
    // The page may have closed during the wait, so the model is reached through self from here on.
    // Clearing goes through setReply() so that the stored draft goes too.
    if (self && stored)
        self->setReply(QString());
}

void TicketDetailModel::refresh()
{
    // Invalidating comes first, so that the wait below is for the new load and not for the value
    // already settled.
    m_container.invalidate(ticketDetailProvider(m_ticketId));
    core::whenSettled(m_container, ticketDetailProvider(m_ticketId), this, [this] { emit refreshFinished(); });
}

void TicketDetailModel::retranslate()
{
    emit textsChanged();
    emit changed();
    emit replyChanged();
}

}  // namespace ostrel::support
