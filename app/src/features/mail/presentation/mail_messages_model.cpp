/*
 * Lists the mail of all aliases and narrows it to one on request, without loading again. The path
 * has three steps: reload reads the page and the aliases, relist turns the messages into display
 * rows, and updateRows puts the rows matching the selected alias on show. Choosing an alias
 * repeats only the last step, a new language the last two. The count and open go through
 * shownMessages, which applies the same filter to the messages themselves.
 */
#include "features/mail/presentation/mail_messages_model.h"

#include "features/mail/application/mail_providers.h"
#include "features/mail/presentation/mail_texts.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QUrl>

namespace ostrel::mail {

namespace {

// The one key under which the page is watched, read and invalidated. They must agree, or refresh
// would invalidate an entry this model does not watch.
const QString kAll = QStringLiteral("all");

}  // namespace

// Serves the list's delegates; each role here needs its name in roleNames. Other roles give an
// invalid QVariant.
QVariant MailMessageRow::value(int role) const
{
    switch (role) {
    case MessageIdRole:
        return key;
    case TitleRole:
        return title;
    case TimeRole:
        return time;
    case SubjectRole:
        return subject;
    case AliasLineRole:
        return aliasLine;
    case HasBodyRole:
        return hasBody;
    case LastRole:
        return last;
    default:
        return {};
    }
}

QHash<int, QByteArray> MailMessageRow::roleNames()
{
    return {{MessageIdRole, "messageId"}, {TitleRole, "title"},     {TimeRole, "time"}, {SubjectRole, "subject"},
            {AliasLineRole, "aliasLine"}, {HasBodyRole, "hasBody"}, {LastRole, "last"}};
}

// The clock can be passed in, which fixes the day and times the rows are made for; an empty one
// falls back to the system's. That has to happen before reload, since relist calls it.
MailMessagesModel::MailMessagesModel(core::ProviderContainer &container, MailPlatform platform, Clock now,
                                     QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_now(std::move(now)),
      m_rows(new ui::KeyedRows<MailMessageRow>(this))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    m_pageWatch = m_container.listen(mailMessagesProvider(kAll),
                                     [this](const core::AsyncValue<api::MailMessagesPage> &) { reload(); });
    m_aliasesWatch =
        m_container.listen(mailAliasesProvider, [this](const core::AsyncValue<QList<api::MailAlias>> &) { reload(); });
    reload();
}

// Runs for a change in either provider. Error is tested before value, so a failed load shows the
// error and drops the page, which empties the rows as well.
void MailMessagesModel::reload()
{
    const auto page = m_container.read(mailMessagesProvider(kAll));
    if (page.hasError()) {
        m_status = QStringLiteral("error");
        m_loadError = ui::pageLoadFailureText(page.error());
        m_page.reset();
    } else if (page.hasValue()) {
        m_status = QStringLiteral("ready");
        m_page = page.value();
    } else {
        m_status = QStringLiteral("loading");
        m_page.reset();
    }
    const auto aliases = m_container.read(mailAliasesProvider);
    m_aliases = aliases.hasValue() ? aliases.value() : QList<api::MailAlias>{};
    relist(false);
    updateRows();
    emit changed();
}

// Skips the work when messages and local day are those of the last run, as after a change of the
// alias list. The day counts because the times are worded relative to now: the same page read at
// 23:59 and again at 00:01 is listed twice.
void MailMessagesModel::relist(bool force)
{
    const QDateTime now = m_now();
    const QDate day = now.toLocalTime().date();
    // The has_value comparison must stay ahead of the messages: once it holds and m_page is set,
    // m_listedPage is set too and can be dereferenced.
    if (!force && m_listedPage.has_value() == m_page.has_value() && (!m_page || m_listedPage->messages == m_page->messages) &&
        m_listedDay == day)
        return;
    m_listedPage = m_page;
    m_listedDay = day;
    m_pageRows.clear();
    if (!m_page)
        return;
    const QString noSubject = mailText(QStringLiteral("mail.messagesScreen.noSubject"));
    m_pageRows.reserve(m_page->messages.size());
    for (const api::MailMessageSummary &message : m_page->messages) {
        const QString title = message.isInbound()
                                  ? message.fromAddr
                                  : mailText(QStringLiteral("mail.message.to"), {{QStringLiteral("addr"), message.toAddr}});
        // The alias id is stored beside the row so that updateRows can filter without going back
        // to the page. If the message names no alias address, the recipient of inbound or the
        // sender of outbound mail takes its place.
        m_pageRows.push_back(
            {message.aliasId,
             {message.id, title, mailListTime(message.receivedAt, now), message.subject.isEmpty() ? noSubject : message.subject,
              message.aliasAddress.value_or(message.isInbound() ? message.toAddr : message.fromAddr), message.hasBody}});
    }
}

// Forced, because the rows hold translated text while page and day are unchanged, so relist would
// otherwise return early.
void MailMessagesModel::retranslate()
{
    relist(true);
    updateRows();
    emit changed();
}

// The last mark is set here because it depends on the filter: for messages of aliases a, b, a with
// a selected, two rows remain and the second is last. Rows are copied, so m_pageRows stays
// unmarked for the next selection.
void MailMessagesModel::updateRows()
{
    QList<MailMessageRow> rows;
    for (const auto &[aliasId, row] : m_pageRows) {
        if (!m_selected || aliasId == m_selected)
            rows.push_back(row);
    }
    if (!rows.isEmpty())
        rows.last().last = true;
    m_rows->update(std::move(rows));
}

// The first chip has an empty id, which select takes as no filter. An alias without a label shows
// its local part.
QVariantList MailMessagesModel::chips() const
{
    QString all = mailText(QStringLiteral("mail.messagesScreen.tabAll"));
    // Indexing needs at least one character, hence the test; "all" becomes "All".
    if (!all.isEmpty())
        all[0] = all[0].toUpper();
    QVariantList chips{QVariantMap{{QStringLiteral("id"), QString()},
                                   {QStringLiteral("label"), all},
                                   {QStringLiteral("selected"), !m_selected.has_value()}}};
    for (const api::MailAlias &alias : m_aliases) {
        const QString label = alias.label.value_or(QString());
        chips.append(QVariantMap{{QStringLiteral("id"), alias.id},
                                 {QStringLiteral("label"), label.isEmpty() ? alias.localPart : label},
                                 {QStringLiteral("selected"), m_selected == alias.id}});
    }
    return chips;
}

// Has to filter exactly as updateRows does, or the count would differ from the rows on show.
QList<api::MailMessageSummary> MailMessagesModel::shownMessages() const
{
    QList<api::MailMessageSummary> shown;
    if (!m_page)
        return shown;
    for (const api::MailMessageSummary &message : m_page->messages) {
        if (!m_selected || message.aliasId == m_selected)
            shown.append(message);
    }
    return shown;
}

// Only 1 takes the singular text; 0 and 2 both take the other one.
QString MailMessagesModel::countLabel() const
{
    const qint64 count = shownMessages().size();
    return mailText(count == 1 ? QStringLiteral("mail.messagesScreen.countOne") : QStringLiteral("mail.messagesScreen.countOther"),
                    {{QStringLiteral("count"), count}});
}

QVariantMap MailMessagesModel::texts() const
{
    return {
        {QStringLiteral("title"), mailText(QStringLiteral("mail.messagesScreen.title"))},
        {QStringLiteral("sub"), mailText(QStringLiteral("mail.messagesScreen.sub"))},
        {QStringLiteral("compose"), mailUpper(mailText(QStringLiteral("mail.compose")))},
        {QStringLiteral("loadError"), m_loadError},
        {QStringLiteral("empty"), mailText(QStringLiteral("mail.messagesScreen.empty"))},
        {QStringLiteral("noBody"), mailText(QStringLiteral("mail.messagesScreen.noBody"))},
        {QStringLiteral("back"), mailText(QStringLiteral("common.back"))},
    };
}

void MailMessagesModel::back() { m_platform.back(QStringLiteral("/mail")); }

// Passes no arguments along, in contrast to a reply, which brings its draft.
void MailMessagesModel::compose()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/mail/compose"), {});
}

// Choosing the selected chip again does nothing. The rows are already made, so filtering them is
// enough and relist is not needed.
void MailMessagesModel::select(const QString &aliasId)
{
    const std::optional<QString> next = aliasId.isEmpty() ? std::nullopt : std::optional<QString>(aliasId);
    if (next == m_selected)
        return;
    m_selected = next;
    updateRows();
    emit changed();
}

// A message that is filtered out, unknown or without a body is ignored. An id such as "a/b" is
// pushed as "a%2Fb".
void MailMessagesModel::open(const QString &messageId)
{
    for (const api::MailMessageSummary &message : shownMessages()) {
        if (message.id == messageId && message.hasBody && m_platform.push) {
            // One route segment, whatever the id holds.
            m_platform.push(QStringLiteral("/mail/messages/") + QString::fromLatin1(QUrl::toPercentEncoding(messageId)), {});
            return;
        }
    }
}

// Touches neither status nor rows itself; they change in reload, when the watched provider
// reports.
void MailMessagesModel::refresh() { m_container.invalidate(mailMessagesProvider(kAll)); }

}  // namespace ostrel::mail
