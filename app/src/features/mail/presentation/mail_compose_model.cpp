/*
 * Runs the compose page: it gathers recipient, subject, body and sender alias, decides when a
 * message may be sent, sends it and holds the answer for the confirmation. Alias list and overview
 * come from two watched providers, and any change in either goes through reload, which picks a
 * sender if none is chosen and rebuilds the picker rows. Edits go through the setters, which also
 * write to the kept message when the page was opened without a draft. Two signals divide the
 * properties: fieldsChanged covers the inputs, toNote and sendEnabled, changed covers the rest, so
 * a step that touches both must emit both.
 */
#include "features/mail/presentation/mail_compose_model.h"

#include "features/mail/application/mail_providers.h"

#include <QPointer>
#include <QRegularExpression>

namespace ostrel::mail {

bool mailLooksLikeAddress(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(".+@.+\\..+"));
    return shape.match(text).hasMatch();
}

// Feeds the picker's delegates by role; the names they use are in roleNames, so a new role needs
// an entry in both. An unknown role gives an invalid QVariant.
QVariant MailComposeAliasRow::value(int role) const
{
    switch (role) {
    case LocalPartRole: return key;
    case TitleRole: return title;
    case AddressRole: return address;
    case ActiveRole: return active;
    case ChosenRole: return chosen;
    case LastRole: return last;
    default: return {};
    }
}

QHash<int, QByteArray> MailComposeAliasRow::roleNames()
{
    return {{LocalPartRole, "localPart"}, {TitleRole, "title"},   {AddressRole, "address"},
            {ActiveRole, "active"},       {ChosenRole, "chosen"}, {LastRole, "last"}};
}

// With a draft m_kept stays null, so typing in a reply leaves the message kept for the run
// untouched. The draft brings no body, so that starts empty. The prefilled sender must be set
// before the reload at the end, which makes the first pick from it.
MailComposeModel::MailComposeModel(core::ProviderContainer &container, MailPlatform platform,
                                   std::optional<MailComposeDraft> draft, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_aliasRows(this)
{
    if (draft) {
        m_prefillFrom = draft->fromAlias;
        m_to = draft->to.value_or(QString());
        m_subject = draft->subject.value_or(QString());
    } else {
        // A message begun earlier in the run and not sent; a reply starts from its own prefill.
        m_kept = m_container.read(mailComposeKeptProvider);
        m_to = m_kept->to;
        m_subject = m_kept->subject;
        m_body = m_kept->body;
    }
    m_aliasesWatch =
        m_container.listen(mailAliasesProvider, [this](const core::AsyncValue<QList<api::MailAlias>> &) { reload(); });
    m_overviewWatch = m_container.listen(mailOverviewProvider,
                                         [this](const core::AsyncValue<std::optional<api::MailOverview>> &) { reload(); });
    reload();
}

// Reads both providers afresh whichever of them reported. While the aliases have no value the list
// is empty, which leaves no sender and so turns sending off.
void MailComposeModel::reload()
{
    const auto aliases = m_container.read(mailAliasesProvider);
    m_aliases = aliases.hasValue() ? aliases.value() : QList<api::MailAlias>{};
    const auto overview = m_container.read(mailOverviewProvider);
    // Two kinds of absence become one here: no value from the provider gives a null pointer, and a
    // loaded value may itself be an empty optional. Either way m_overview is empty.
    const auto *value = overview.valueOrNull();
    m_overview = value ? *value : std::nullopt;
    // The draft's sender first, else the first active alias; tried again while none is chosen.
    if (!m_chosen) {
        const api::MailAlias *pick = nullptr;
        for (const api::MailAlias &alias : m_aliases) {
            if (alias.active && m_prefillFrom && alias.address == *m_prefillFrom) {
                pick = &alias;
                break;
            }
        }
        // Reached with pick already set when the draft's alias was found; the !pick test then
        // keeps it, and otherwise stops at the first active alias. With a (off), b (on), c (on)
        // and no draft, b is picked.
        for (const api::MailAlias &alias : m_aliases) {
            if (!pick && alias.active)
                pick = &alias;
        }
        if (pick)
            m_chosen = pick->localPart;
    }
    announce();
    // sendEnabled depends on the aliases and the overview but notifies through fieldsChanged, so
    // the changed from announce would not refresh the button.
    emit fieldsChanged();
}

// Rebuilds the rows from m_aliases and m_chosen, so it has to run after either is altered. It is
// also what puts a new language into the rows, as the titles hold translated text.
void MailComposeModel::announce()
{
    const QString off = mailText(QStringLiteral("mail.off"));
    QList<MailComposeAliasRow> rows;
    rows.reserve(m_aliases.size());
    for (const api::MailAlias &alias : m_aliases) {
        const QString label = alias.label.value_or(QString());
        QString title = label.isEmpty() ? alias.localPart : label;
        // An alias labelled "Shop" that is off reads "Shop · " and the translated word; without a
        // label its local part stands in for "Shop".
        if (!alias.active)
            title += QStringLiteral(" · ") + off;
        rows.append({alias.localPart, title, alias.address, alias.active, m_chosen == alias.localPart});
    }
    // Set once the list is complete, since only then is the last row known; an empty list has none
    // to mark.
    if (!rows.isEmpty())
        rows.last().last = true;
    m_aliasRows.update(std::move(rows));
    emit changed();
}

// The early return on equal text keeps a two-way binding from answering its own notification. The
// kept copy is written with each edit, so closing the page needs no saving step.
void MailComposeModel::setTo(const QString &text)
{
    if (text == m_to)
        return;
    m_to = text;
    if (m_kept)
        m_kept->to = text;
    emit fieldsChanged();
}

void MailComposeModel::setSubject(const QString &text)
{
    if (text == m_subject)
        return;
    m_subject = text;
    if (m_kept)
        m_kept->subject = text;
    emit fieldsChanged();
}

void MailComposeModel::setBody(const QString &text)
{
    if (text == m_body)
        return;
    m_body = text;
    if (m_kept)
        m_kept->body = text;
    emit fieldsChanged();
}

// Tests active again, because the chosen alias can be switched off after it was picked. The choice
// then stays, but nothing is returned and sending is off until the alias is on again or another is
// chosen.
std::optional<api::MailAlias> MailComposeModel::sendingAlias() const
{
    for (const api::MailAlias &alias : m_aliases) {
        if (alias.active && m_chosen && alias.localPart == *m_chosen)
            return alias;
    }
    return std::nullopt;
}

QVariantList MailComposeModel::aliases() const
{
    QVariantList rows;
    for (const MailComposeAliasRow &row : m_aliasRows.rows()) {
        rows.append(QVariantMap{{QStringLiteral("localPart"), row.key},
                                {QStringLiteral("title"), row.title},
                                {QStringLiteral("address"), row.address},
                                {QStringLiteral("active"), row.active},
                                {QStringLiteral("chosen"), row.chosen}});
    }
    return rows;
}

// An empty or blank field gets no note, so the form does not complain before anything is typed.
QString MailComposeModel::toNote() const
{
    if (m_to.trimmed().isEmpty() || mailLooksLikeAddress(m_to))
        return {};
    return mailText(QStringLiteral("mail.composeScreen.invalidTo"));
}

// Without an overview the limit counts as not reached, so a missing overview does not block
// sending. At a limit of 50, 49 sent still allows one more and 50 does not.
bool MailComposeModel::limitReached() const { return m_overview && m_overview->sentToday >= m_overview->dailySendLimit; }

QString MailComposeModel::limitNote() const
{
    if (!m_overview)
        return {};
    return mailText(QStringLiteral("mail.composeScreen.limitNote"),
                    {{QStringLiteral("sent"), m_overview->sentToday}, {QStringLiteral("limit"), m_overview->dailySendLimit}});
}

QString MailComposeModel::sendLabel() const
{
    if (limitReached())
        return mailText(QStringLiteral("mail.composeScreen.limitReached"));
    if (!m_overview)
        return mailText(QStringLiteral("mail.composeScreen.send"));
    return mailText(QStringLiteral("mail.composeScreen.sendCount"),
                    {{QStringLiteral("sent"), m_overview->sentToday}, {QStringLiteral("limit"), m_overview->dailySendLimit}});
}

// Trims only for the tests, so fields holding nothing but blanks count as empty. The m_sending
// part is what keeps a second send from starting during the first.
bool MailComposeModel::sendEnabled() const
{
    return sendingAlias() && mailLooksLikeAddress(m_to.trimmed()) && !m_subject.trimmed().isEmpty() &&
           !m_body.trimmed().isEmpty() && !limitReached() && !m_sending;
}

// Built from the record of the send and not from the fields, so later edits cannot change what the
// confirmation says.
QString MailComposeModel::sentBody() const
{
    if (!m_sent)
        return {};
    return mailText(QStringLiteral("mail.composeScreen.sentBody"),
                    {{QStringLiteral("to"), m_sent->to}, {QStringLiteral("from"), m_sent->from}});
}

// With 3 sent of 50 this is "3/50 " followed by the translated caption, all in upper case.
QString MailComposeModel::sentStat() const
{
    if (!m_sent)
        return {};
    return mailUpper(QStringLiteral("%1/%2 ").arg(m_sent->sentToday).arg(m_sent->dailySendLimit) +
                     mailText(QStringLiteral("mail.sentTodayStat")));
}

QVariantMap MailComposeModel::texts() const
{
    return {
        {QStringLiteral("title"), mailText(QStringLiteral("mail.composeScreen.title"))},
        {QStringLiteral("sub"), mailText(QStringLiteral("mail.composeScreen.sub"))},
        {QStringLiteral("from"), mailText(QStringLiteral("mail.message.labelFrom"))},
        {QStringLiteral("noActiveAlias"), mailText(QStringLiteral("mail.composeScreen.noActiveAlias"))},
        {QStringLiteral("messageLabel"), mailText(QStringLiteral("mail.composeScreen.messageLabel"))},
        {QStringLiteral("to"), mailUpper(mailText(QStringLiteral("mail.composeScreen.to")))},
        {QStringLiteral("subject"), mailUpper(mailText(QStringLiteral("mail.composeScreen.subject")))},
        {QStringLiteral("subjectHint"), mailText(QStringLiteral("mail.composeScreen.subject"))},
        {QStringLiteral("toHint"), QStringLiteral("name@example.com")},
        {QStringLiteral("bodyHint"), mailText(QStringLiteral("mail.composeScreen.body"))},
        {QStringLiteral("sentTitle"), mailText(QStringLiteral("mail.composeScreen.sentTitle"))},
        {QStringLiteral("backToMail"), mailText(QStringLiteral("mail.composeScreen.backToMail"))},
        {QStringLiteral("back"), mailText(QStringLiteral("common.back"))},
    };
}

// An unknown or inactive alias is ignored and the earlier choice stays.
void MailComposeModel::choose(const QString &localPart)
{
    for (const api::MailAlias &alias : m_aliases) {
        if (alias.localPart == localPart && alias.active) {
            m_chosen = localPart;
            announce();
            emit fieldsChanged();
            return;
        }
    }
}

// Checks sendEnabled itself, since it can be invoked without going through the button.
void MailComposeModel::send()
{
    if (!sendEnabled())
        return;
    if (const auto from = sendingAlias())
        runSend(*from);
}

// Takes the alias by value, because the coroutine outlives the caller's copy. m_sending is set
// before the first suspension, so another send is refused from then on.
QCoro::Task<> MailComposeModel::runSend(api::MailAlias from)
{
    QPointer<MailComposeModel> self(this);
    m_sending = true;
    m_error = {};
    emit changed();
    emit fieldsChanged();
    const QString to = m_to.trimmed();
    const auto actions = m_container.read(mailActionsProvider);
    // A message sent is no draft any more, also when the page closed meanwhile.
    const std::shared_ptr<MailComposeKept> kept = m_kept;
    std::exception_ptr failure;
    std::optional<api::MailSendResult> result;
    try {
        // All four go in as plain strings, so their order matters: body, sender's local part,
        // subject, recipient. The body is passed as typed, untrimmed.
        QCoro::Task<api::MailSendResult> sending = actions->send(m_body, from.localPart, m_subject.trimmed(), to);
        result = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (result && kept)
        *kept = {};
    // The page may have been destroyed during the wait, so no member may be touched above this
    // check; the kept message is cleared through a local pointer for that reason.
    if (!self)
        co_return;
    if (result) {
        m_sent = SentRecord{from.address, result->dailySendLimit, result->sentToday, to};
    } else {
        m_error = MailErrorView::of(failure, mailText(QStringLiteral("mail.composeScreen.sendFailed")));
    }
    m_sending = false;
    emit changed();
    emit fieldsChanged();
}

void MailComposeModel::back() { m_platform.back(QStringLiteral("/mail")); }

// Does nothing when the platform lacks either callback or has no page to pop, unlike back, which
// passes a route along.
void MailComposeModel::backToMail()
{
    if (m_platform.canPop && m_platform.canPop() && m_platform.pop)
        m_platform.pop();
}

}  // namespace ostrel::mail
