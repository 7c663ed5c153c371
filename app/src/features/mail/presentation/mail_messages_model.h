#pragma once

#include "core/providers/providers.h"
#include "features/mail/presentation/mail_platform.h"

#include <models/mail_models.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ostrel::mail {

// "/mail/messages": the first page of messages (20, every direction), narrowed by an alias
// chip; rows with a body open the message.
class MailMessagesModel : public QObject {
    Q_OBJECT
    // "loading", "error" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // Maps of id (empty for "All"), label and selected.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY changed)
    // Maps of id, title, time, subject, aliasLine, hasBody.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    MailMessagesModel(core::ProviderContainer &container, MailPlatform platform, Clock now = {},
                      QObject *parent = nullptr);

    QString status() const { return m_status; }
    QVariantList chips() const;
    QString countLabel() const;
    QVariantList messages() const;
    QVariantMap texts() const;

    // The messages of the page with the selected alias (all without a selection).
    QList<api::MailMessageSummary> shownMessages() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void compose();
    // An empty id selects "All".
    Q_INVOKABLE void select(const QString &aliasId);
    Q_INVOKABLE void open(const QString &messageId);
    // Pull to refresh: the page again, without waiting.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    Clock m_now;
    core::Subscription m_pageWatch;
    core::Subscription m_aliasesWatch;
    QString m_status = QStringLiteral("loading");
    std::optional<api::MailMessagesPage> m_page;
    QList<api::MailAlias> m_aliases;
    std::optional<QString> m_selected;
};

}  // namespace ostrel::mail
