#pragma once

#include "core/providers/providers.h"
#include "features/mail/application/mail_compose_draft.h"
#include "features/mail/presentation/mail_platform.h"

#include <models/mail_models.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::mail {

// The reply to a message: from the alias that received it to its sender, or for mail sent
// from an alias from the same alias to the same recipient; "Re: " before the subject unless it
// already starts with "re:" in any case.
MailComposeDraft mailReplyDraft(const api::MailMessageDetail &message);

// "/mail/messages/<id>": one message with its delivery table and its body as plain text (made
// once per message that arrives), and the reply from the alias.
class MailMessageModel : public QObject {
    Q_OBJECT
    // "loading", "error" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    // Maps of caption (upper case), value and mono.
    Q_PROPERTY(QVariantList details READ details NOTIFY changed)
    Q_PROPERTY(bool bodyShown READ bodyShown NOTIFY changed)
    Q_PROPERTY(QString bodyText READ bodyText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    MailMessageModel(core::ProviderContainer &container, MailPlatform platform, QString id, QObject *parent = nullptr);

    QString status() const { return m_status; }
    QString subject() const;
    QVariantList details() const;
    bool bodyShown() const { return m_bodyText.has_value(); }
    QString bodyText() const { return m_bodyText.value_or(QString()); }
    QVariantMap texts() const;
    // The forwarding address of the alias the message passed through, or "—".
    QString deliveredTo() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void reply();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    QString m_id;
    core::Subscription m_messageWatch;
    core::Subscription m_aliasesWatch;
    QString m_status = QStringLiteral("loading");
    std::optional<api::MailMessageDetail> m_message;
    std::optional<QString> m_bodyText;
    QList<api::MailAlias> m_aliases;
};

}  // namespace ostrel::mail
