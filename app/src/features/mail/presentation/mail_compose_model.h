#pragma once

#include "core/providers/providers.h"
#include "features/mail/application/mail_compose_draft.h"
#include "features/mail/presentation/mail_platform.h"
#include "features/mail/presentation/mail_texts.h"
#include "ui/ostrel/keyed_rows.h"

#include <models/mail_models.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::mail {

struct MailComposeKept;

// One alias of the compose page's sender picker, keyed by its local part: its title and
// address, whether it is on and chosen, and whether it is the last row of the card.
struct MailComposeAliasRow {
    enum Role { LocalPartRole = Qt::UserRole + 1, TitleRole, AddressRole, ActiveRole, ChosenRole, LastRole };

    QString key;
    QString title;
    QString address;
    bool active = false;
    bool chosen = false;
    bool last = false;

    bool operator==(const MailComposeAliasRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/mail/compose": a plain-text message from one of the active aliases, within the daily
// limit of the overview, started from a draft when the route brings one. After a send the page
// shows the sent confirmation with the counts of the send's answer.
class MailComposeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString to READ to WRITE setTo NOTIFY fieldsChanged)
    Q_PROPERTY(QString subject READ subject WRITE setSubject NOTIFY fieldsChanged)
    Q_PROPERTY(QString body READ body WRITE setBody NOTIFY fieldsChanged)
    Q_PROPERTY(bool noAliases READ noAliases NOTIFY changed)
    // Maps of localPart, title, address, active and chosen, in the list's order.
    Q_PROPERTY(QVariantList aliases READ aliases NOTIFY changed)
    // The same aliases as rows of MailComposeAliasRow's roles, for the picker.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *aliasRows READ aliasRows CONSTANT)
    Q_PROPERTY(QString toNote READ toNote NOTIFY fieldsChanged)
    Q_PROPERTY(bool limitReached READ limitReached NOTIFY changed)
    Q_PROPERTY(QString limitNote READ limitNote NOTIFY changed)
    Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY changed)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY fieldsChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    // The failure under the form (MailErrorView's map).
    Q_PROPERTY(QVariantMap error READ error NOTIFY changed)
    Q_PROPERTY(bool sent READ sent NOTIFY changed)
    Q_PROPERTY(QString sentBody READ sentBody NOTIFY changed)
    Q_PROPERTY(QString sentStat READ sentStat NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    MailComposeModel(core::ProviderContainer &container, MailPlatform platform, std::optional<MailComposeDraft> draft,
                     QObject *parent = nullptr);

    QString to() const { return m_to; }
    void setTo(const QString &text);
    QString subject() const { return m_subject; }
    void setSubject(const QString &text);
    QString body() const { return m_body; }
    void setBody(const QString &text);
    bool noAliases() const { return m_aliases.isEmpty(); }
    QVariantList aliases() const;
    ui::KeyedRowsModel *aliasRows() { return &m_aliasRows; }
    QString toNote() const;
    bool limitReached() const;
    QString limitNote() const;
    QString sendLabel() const;
    bool sendEnabled() const;
    bool sending() const { return m_sending; }
    QVariantMap error() const { return m_error.toVariant(); }
    const MailErrorView &errorView() const { return m_error; }
    bool sent() const { return m_sent.has_value(); }
    QString sentBody() const;
    QString sentStat() const;
    QVariantMap texts() const;

    // The local part of the alias to send from, none while there is no active alias.
    std::optional<QString> chosenAlias() const { return m_chosen; }
    std::optional<api::MailAlias> sendingAlias() const;

    Q_INVOKABLE void choose(const QString &localPart);
    Q_INVOKABLE void send();
    Q_INVOKABLE void back();
    // The sent page's button: closes the page when there is one to return to.
    Q_INVOKABLE void backToMail();
    Q_INVOKABLE void retranslate() { announce(); emit fieldsChanged(); }

signals:
    void changed();
    void fieldsChanged();

private:
    struct SentRecord {
        QString from;
        qint64 dailySendLimit = 0;
        qint64 sentToday = 0;
        QString to;
    };

    void reload();
    // The picker's rows again (only those that differ change), then changed.
    void announce();
    QCoro::Task<> runSend(api::MailAlias from);

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    std::optional<QString> m_prefillFrom;
    core::Subscription m_aliasesWatch;
    core::Subscription m_overviewWatch;
    QList<api::MailAlias> m_aliases;
    std::optional<api::MailOverview> m_overview;
    QString m_to;
    QString m_subject;
    QString m_body;
    std::optional<QString> m_chosen;
    bool m_sending = false;
    MailErrorView m_error;
    std::optional<SentRecord> m_sent;
    // Where a compose opened without a prefill keeps its fields for the run.
    std::shared_ptr<MailComposeKept> m_kept;
    ui::KeyedRows<MailComposeAliasRow> m_aliasRows;
};

// The recipient test: something, "@", something, ".", something (not anchored).
bool mailLooksLikeAddress(const QString &text);

}  // namespace ostrel::mail
