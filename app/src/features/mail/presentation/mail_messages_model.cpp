#include "features/mail/presentation/mail_messages_model.h"

#include "features/mail/application/mail_providers.h"
#include "features/mail/presentation/mail_texts.h"

#include <QUrl>

namespace ostrel::mail {

namespace {

const QString kAll = QStringLiteral("all");

}  // namespace

MailMessagesModel::MailMessagesModel(core::ProviderContainer &container, MailPlatform platform, Clock now,
                                     QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_now(std::move(now))
{
    if (!m_now)
        m_now = [] { return QDateTime::currentDateTime(); };
    m_pageWatch = m_container.listen(mailMessagesProvider(kAll),
                                     [this](const core::AsyncValue<api::MailMessagesPage> &) { reload(); });
    m_aliasesWatch =
        m_container.listen(mailAliasesProvider, [this](const core::AsyncValue<QList<api::MailAlias>> &) { reload(); });
    reload();
}

void MailMessagesModel::reload()
{
    const auto page = m_container.read(mailMessagesProvider(kAll));
    if (page.hasError()) {
        m_status = QStringLiteral("error");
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
    emit changed();
}

QVariantList MailMessagesModel::chips() const
{
    QString all = mailText(QStringLiteral("mail.messagesScreen.tabAll"));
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

QString MailMessagesModel::countLabel() const
{
    const qint64 count = shownMessages().size();
    return mailText(count == 1 ? QStringLiteral("mail.messagesScreen.countOne") : QStringLiteral("mail.messagesScreen.countOther"),
                    {{QStringLiteral("count"), count}});
}

QVariantList MailMessagesModel::messages() const
{
    const QDateTime now = m_now();
    QVariantList rows;
    for (const api::MailMessageSummary &message : shownMessages()) {
        const QString title = message.isInbound()
                                  ? message.fromAddr
                                  : mailText(QStringLiteral("mail.message.to"), {{QStringLiteral("addr"), message.toAddr}});
        const QString aliasLine = message.aliasAddress.value_or(message.isInbound() ? message.toAddr : message.fromAddr);
        rows.append(QVariantMap{
            {QStringLiteral("id"), message.id},
            {QStringLiteral("title"), title},
            {QStringLiteral("time"), mailListTime(message.receivedAt, now)},
            {QStringLiteral("subject"), message.subject.isEmpty() ? mailText(QStringLiteral("mail.messagesScreen.noSubject"))
                                                                  : message.subject},
            {QStringLiteral("aliasLine"), aliasLine},
            {QStringLiteral("hasBody"), message.hasBody},
        });
    }
    return rows;
}

QVariantMap MailMessagesModel::texts() const
{
    return {
        {QStringLiteral("title"), mailText(QStringLiteral("mail.messagesScreen.title"))},
        {QStringLiteral("sub"), mailText(QStringLiteral("mail.messagesScreen.sub"))},
        {QStringLiteral("compose"), mailUpper(mailText(QStringLiteral("mail.compose")))},
        {QStringLiteral("loadError"), mailText(QStringLiteral("mail.messagesScreen.loadError"))},
        {QStringLiteral("empty"), mailText(QStringLiteral("mail.messagesScreen.empty"))},
        {QStringLiteral("noBody"), mailText(QStringLiteral("mail.messagesScreen.noBody"))},
        {QStringLiteral("back"), mailText(QStringLiteral("common.back"))},
    };
}

void MailMessagesModel::back() { m_platform.back(QStringLiteral("/mail")); }

void MailMessagesModel::compose()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/mail/compose"), {});
}

void MailMessagesModel::select(const QString &aliasId)
{
    const std::optional<QString> next = aliasId.isEmpty() ? std::nullopt : std::optional<QString>(aliasId);
    if (next == m_selected)
        return;
    m_selected = next;
    emit changed();
}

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

void MailMessagesModel::refresh() { m_container.invalidate(mailMessagesProvider(kAll)); }

}  // namespace ostrel::mail
