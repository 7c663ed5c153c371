#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/auth/application/one_shot_timer.h"
#include "ui/ostrel/keyed_rows.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/ticket_models.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>
#include <memory>

namespace ostrel::support {

struct SupportDrafts;

// A bubble's label: the staff author (or "Ostrel Support") or "You", then " · " and the time
// as sent when there is one, upper-cased.
QString ticketMessageLabel(const api::TicketMessage &message, bool opening);
// "closed" or "spam" in any case: the composer gives way to the closed note.
bool ticketTakesNoReplies(const QString &status);

// One bubble of the conversation, keyed by its place: the user's own (or the opening message)
// or the desk's, its label and its text.
struct TicketMessageRow {
    enum Role { MineRole = Qt::UserRole + 1, LabelRole, BodyRole };

    int key = 0;
    bool mine = false;
    QString label;
    QString body;

    bool operator==(const TicketMessageRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/settings/support/ticket/<id>": the conversation, reloaded every 15 s while shown, and the
// reply composer unless the ticket is closed.
class TicketDetailModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString navTitle READ navTitle CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *retry READ retry CONSTANT)
    Q_PROPERTY(bool hasTicket READ hasTicket NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool statusMuted READ statusMuted NOTIFY changed)
    // The messages in order, as rows of TicketMessageRow's roles.
    Q_PROPERTY(QObject *messages READ messages CONSTANT)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
    Q_PROPERTY(QString reply READ reply WRITE setReply NOTIFY replyChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY replyChanged)
    Q_PROPERTY(bool sendFailed READ sendFailed NOTIFY replyChanged)

public:
    static constexpr std::chrono::milliseconds kReloadInterval{15000};

    // The container must outlive the model; the reloads start at once.
    TicketDetailModel(core::ProviderContainer &container, core::PageNavigation navigation, qint64 ticketId,
                      auth::OneShotTimerFactory timers = auth::qtOneShotTimers(), QObject *parent = nullptr);
    // The reloads stop with the screen.
    ~TicketDetailModel() override;

    qint64 ticketId() const { return m_ticketId; }
    QVariantMap texts() const;
    QString navTitle() const { return QStringLiteral("#%1").arg(m_ticketId); }
    ui::OstrelAsyncRetryModel *retry() const { return m_retry; }
    bool hasTicket() const;
    QString subject() const;
    QString status() const;
    bool statusMuted() const;
    ui::KeyedRows<TicketMessageRow> *messages() const { return m_messages; }
    bool closed() const;
    QString reply() const { return m_reply; }
    void setReply(const QString &text);
    bool canSend() const;
    bool sendFailed() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void send();
    // Pull to refresh; refreshFinished once the ticket settled.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retranslate();

signals:
    void textsChanged();
    void changed();
    void replyChanged();
    void refreshFinished();

private:
    QCoro::Task<> sendReply(QString text);
    void armReload();
    void detailChanged();
    void updateMessages();
    const api::SupportTicketDetail *ticket() const;

    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    qint64 m_ticketId;
    ui::OstrelAsyncRetryModel *m_retry;
    ui::KeyedRows<TicketMessageRow> *m_messages;
    std::unique_ptr<auth::OneShotTimer> m_reload;
    int m_failedLoads = 0;  // in a row
    // The reply typed and not sent yet stays there for the next visit.
    std::shared_ptr<SupportDrafts> m_drafts;
    QString m_reply;
    core::Subscription m_detailWatch;
    core::Subscription m_replyWatch;
    // The value shown, so that reading it does not rebuild a provider mid-layout.
    core::AsyncValue<api::SupportTicketDetail> m_detail;
};

}  // namespace ostrel::support
