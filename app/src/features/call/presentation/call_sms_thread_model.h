#pragma once

#include "core/providers/providers.h"
#include "features/call/application/call_dialling.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"
#include "ui/ostrel/keyed_rows.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// Whether the wallet can pay one message or minute at `price`; without a price, whether it
// has anything to spend and no debt.
bool callWalletCovers(const CallWallet &wallet, const std::optional<qint64> &price);

// The bubbles of a conversation, oldest first, with a day separator before the first message
// of each local day: maps of kind ("day" or "bubble"), id, text and outbound.
QVariantList callBubbleItems(const QList<SmsMessage> &messages, const QDateTime &now);

// "/call/sms/:threadId" (and "new" with `to`): the header, the bubbles and the composer with
// its sender, price, cover check and refusal; marks the conversation read when it opens.
class CallSmsThreadModel : public QObject {
    Q_OBJECT
    // "loading", "error", "notFound", "ready" or "new".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariantMap loadError READ loadError NOTIFY changed)
    Q_PROPERTY(QVariantMap header READ header NOTIFY changed)
    // The conversation's entries, a bubble or a day separator each as callBubbleItems makes it
    // (the role "row"), built as the list scrolls.
    Q_PROPERTY(QObject *bubbles READ bubbles CONSTANT)
    Q_PROPERTY(QStringList liveKeys READ liveKeys NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // fromShown, fromCountry, fromText, sendEnabled, refusal, price, notYet, topUp.
    Q_PROPERTY(QVariantMap composer READ composer NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallSmsThreadModel(core::ProviderContainer &container, CallPlatform platform, QString threadId,
                       std::optional<QString> to, QObject *parent = nullptr);
    ~CallSmsThreadModel() override;

    QString state() const;
    QVariantMap loadError() const;
    QVariantMap header() const;
    ui::KeyedRows<ui::OstrelMapRow> *bubbles() const { return m_bubbles; }
    // The entries as callBubbleItems makes them.
    QVariantList bubbleItems() const;
    QStringList liveKeys() const;
    QString text() const { return m_text; }
    QVariantMap composer() const;
    QVariantMap texts() const;

    bool sendEnabled() const;
    bool covered() const;
    std::optional<QString> refusal() const;
    std::optional<qint64> pricePerMessage() const;

    Q_INVOKABLE void setText(const QString &text);
    Q_INVOKABLE void send();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void retranslate();

signals:
    void changed();
    void textChanged();
    // The list scrolls to the newest message.
    void jumpToNewest();

private:
    bool isNew() const { return m_threadId == QLatin1String("new"); }
    void reload();
    // Brings the entries to the messages and the day; made again only when either changed.
    void syncBubbles(bool texts = false);
    void followRate();
    std::optional<QString> destination() const;
    const SmsThread *thread() const;
    QCoro::Task<> markRead();
    QCoro::Task<> runSend(QString text);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    QString m_threadId;
    std::optional<QString> m_to;
    std::vector<core::Subscription> m_watches;
    core::Subscription m_rateWatch;
    std::optional<QString> m_rateFor;
    core::AsyncValue<std::optional<QList<SmsMessage>>> m_messages;
    std::optional<QList<SmsThread>> m_threads;
    std::optional<CallStatus> m_status;
    std::optional<CallWallet> m_wallet;
    std::optional<DestinationRate> m_rate;
    bool m_hasActions = false;
    bool m_sending = false;
    bool m_markedRead = false;
    QString m_text;
    ui::KeyedRows<ui::OstrelMapRow> *m_bubbles = nullptr;
    // What the entries were made from.
    std::optional<std::pair<QList<SmsMessage>, QDate>> m_bubblesFrom;
};

}  // namespace ostrel::call
