#pragma once

#include "core/async/generation.h"
#include "core/providers/providers.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <models/esim_owned.h>

#include <QObject>
#include <QString>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ostrel::esim {

// The wait before the next poll of an order: 3 s in its first minute, then 10 s.
std::chrono::milliseconds esimOrderPollDelay(std::chrono::milliseconds elapsed);

// The order status page: follows one order until it is paid and no card is still waiting,
// polling at once, then every 3 s (10 s after the first minute) until 600 s have passed. A
// settled order leaves the watched orders and reloads the owned eSIMs. Leaving the page stops
// the polling; a result that arrives afterwards changes nothing.
class EsimOrderModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 orderId READ orderId WRITE setOrderId NOTIFY orderIdChanged)
    Q_PROPERTY(bool settled READ settled NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool slow READ slow NOTIFY stateChanged)
    Q_PROPERTY(bool paid READ paid NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    Q_PROPERTY(QString stepPaid READ stepPaid NOTIFY stateChanged)
    Q_PROPERTY(QString stepPreparing READ stepPreparing NOTIFY stateChanged)
    Q_PROPERTY(QString stepReady READ stepReady NOTIFY stateChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(QString readyTitle READ readyTitle NOTIFY stateChanged)
    Q_PROPERTY(QVariantList readyRows READ readyRows NOTIFY stateChanged)
    Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY stateChanged)
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stateChanged)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY stateChanged)
    Q_PROPERTY(QString cardsCaption READ cardsCaption NOTIFY stateChanged)
    Q_PROPERTY(QStringList planCountries READ planCountries NOTIFY stateChanged)
    Q_PROPERTY(bool failedStatus READ failedStatus NOTIFY stateChanged)

public:
    // Milliseconds of a steady clock; tests drive it by hand.
    using Elapsed = std::function<qint64()>;

    // The container and the timers must outlive the model.
    explicit EsimOrderModel(core::ProviderContainer &container, ui::UiTimerSource &timers = ui::UiTimerSource::system(),
                            Elapsed clock = {}, QObject *parent = nullptr);
    ~EsimOrderModel() override;

    qint64 orderId() const { return m_orderId; }
    // Restarts the polling for another order.
    void setOrderId(qint64 orderId);
    const std::optional<api::OstrelEsimOrder> &order() const { return m_order; }
    bool settled() const { return m_order && m_order->isSettled(); }
    bool failed() const { return m_failed; }
    bool slow() const { return m_slow; }
    bool paid() const { return m_order && m_order->paid; }
    bool isPolling() const { return m_active; }

    QString title() const;
    QString subtitle() const;
    QString stepPaid() const;
    QString stepPreparing() const;
    QString stepReady() const;
    QString statusLine() const;
    QString readyTitle() const;
    // {label, value, copyable} rows of the settled view: order number, date, items, total.
    QVariantList readyRows() const;
    QString doneLabel() const;
    // {key, text, done, current} of paid, preparing and ready.
    QVariantList steps() const;
    // One tile per card: {key, position, title, line, ready, forYou, installKey, sendKey, installLabel, sendLabel, note}.
    QVariantList cards() const;
    QString cardsCaption() const;
    QStringList planCountries() const { return m_order ? m_order->planCountries : QStringList(); }
    bool failedStatus() const { return m_order && m_order->status == QStringLiteral("failed"); }

    // The install page of a ready card, its QR tab open with `qr`.
    Q_INVOKABLE void installCard(int position, bool qr);
    // Copies the whole invoice number; a toast follows.
    Q_INVOKABLE void copyOrderNumber();
    Q_INVOKABLE void retranslate() { emit stateChanged(); }

    // The page shows (starts polling once) and leaves (stops it).
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // "Done" of the settled view.
    Q_INVOKABLE void done() { emit navigate(QStringLiteral("/esim")); }

signals:
    void orderIdChanged();
    void stateChanged();
    void navigate(const QString &location);
    void push(const QString &location);
    void toast(const QString &message);

private:
    void begin();
    QCoro::Task<> poll(core::Generation::Stamp run);
    bool many() const { return m_order && m_order->quantity > 1; }

    core::ProviderContainer &m_container;
    ui::UiTimerSource &m_timers;
    Elapsed m_clock;
    qint64 m_orderId = 0;
    std::optional<api::OstrelEsimOrder> m_order;
    bool m_failed = false;
    bool m_slow = false;
    bool m_active = false;
    bool m_started = false;
    qint64 m_startedAt = 0;
    std::unique_ptr<ui::UiTimerHandle> m_pending;
    core::Generation m_runs;
};

}  // namespace ostrel::esim
