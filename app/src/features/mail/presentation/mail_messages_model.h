#pragma once

#include "core/providers/providers.h"
#include "features/mail/presentation/mail_platform.h"
#include "ui/ostrel/keyed_rows.h"

#include <models/mail_models.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace ostrel::mail {

// One row of the message list: its texts as shown, whether it opens, and whether it is the
// last row of the card.
struct MailMessageRow {
    enum Role { MessageIdRole = Qt::UserRole + 1, TitleRole, TimeRole, SubjectRole, AliasLineRole, HasBodyRole, LastRole };

    QString key;
    QString title;
    QString time;
    QString subject;
    QString aliasLine;
    bool hasBody = false;
    bool last = false;

    bool operator==(const MailMessageRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/mail/messages": the first page of messages (20, every direction), narrowed by an alias
// chip; rows with a body open the message.
class MailMessagesModel : public QObject {
    Q_OBJECT
    // "loading", "error" or "ready".
    Q_PROPERTY(QString status READ status NOTIFY changed)
    // Maps of id (empty for "All"), label and selected.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString countLabel READ countLabel NOTIFY changed)
    // The messages shown, as rows of MailMessageRow's roles.
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;

    MailMessagesModel(core::ProviderContainer &container, MailPlatform platform, Clock now = {},
                      QObject *parent = nullptr);

    QString status() const { return m_status; }
    QVariantList chips() const;
    QString countLabel() const;
    ui::KeyedRows<MailMessageRow> *rows() const { return m_rows; }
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
    Q_INVOKABLE void retranslate();

signals:
    void changed();

private:
    void reload();
    // The rows' texts, again only when the page, the day or the language changed.
    void relist(bool force);
    void updateRows();

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    Clock m_now;
    core::Subscription m_pageWatch;
    core::Subscription m_aliasesWatch;
    QString m_status = QStringLiteral("loading");
    std::optional<api::MailMessagesPage> m_page;
    QString m_loadError;  // what the failed load was
    QList<api::MailAlias> m_aliases;
    std::optional<QString> m_selected;
    // The page's rows with their texts, made once a load; a chip only picks among them.
    QList<std::pair<std::optional<QString>, MailMessageRow>> m_pageRows;
    std::optional<api::MailMessagesPage> m_listedPage;
    QDate m_listedDay;
    ui::KeyedRows<MailMessageRow> *m_rows;
};

}  // namespace ostrel::mail
