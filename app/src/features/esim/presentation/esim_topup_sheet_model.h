#pragma once

// A Qt header first: moc cannot parse some standard headers that come before one.
#include <QObject>
#include <QVariantMap>

#include "core/providers/providers.h"
#include "features/esim/application/esim_checkout_launcher.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/presentation/esim_promo_field.h"
#include "features/esim/presentation/esim_quote_follow.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <models/esim_catalog.h>
#include <models/esim_owned.h>

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::esim {

enum class EsimTopupPhase { confirm, waiting, applied, failed, timeout };

// The launcher's failure in words, as the review page and the top-up sheet show it.
QString esimLaunchFailureText(EsimCheckoutLaunchReason reason);

// The top-up confirm sheet: quotes the offer (with a promo code), pays through the checkout
// launcher, then follows the top-up every 3 s for at most 120 s until it is applied or failed.
// Polls never overlap and never outlive the sheet.
class EsimTopupSheetModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString phase READ phaseName NOTIFY stateChanged)
    Q_PROPERTY(QString priceText READ priceText NOTIFY stateChanged)
    Q_PROPERTY(QString currency READ currency NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool canPay READ canPay NOTIFY stateChanged)
    Q_PROPERTY(bool quoteFailed READ quoteFailed NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(QString promoInput READ promoInput WRITE setPromoInput NOTIFY stateChanged)
    Q_PROPERTY(QString appliedPromo READ appliedPromoText NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap outcome READ outcome NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    EsimTopupSheetModel(core::ProviderContainer &container, QString iccid, api::OstrelEsimPlan offer, QString label,
                        ui::UiTimerSource &timers = ui::UiTimerSource::system(),
                        std::chrono::milliseconds pollEvery = std::chrono::seconds(3),
                        std::chrono::milliseconds timeout = std::chrono::seconds(120), QObject *parent = nullptr);
    ~EsimTopupSheetModel() override;

    EsimTopupPhase phase() const { return m_phase; }
    QString phaseName() const;
    // The offer's plan code, else its id.
    QString planCode() const;
    EsimTopupQuoteArgs quoteArgs() const { return {m_iccid, planCode(), m_promo.applied}; }
    const std::optional<api::OstrelEsimQuote> &quote() const { return m_quote; }
    QString priceText() const;
    QString currency() const;
    bool busy() const;
    bool canPay() const { return m_quote && !busy() && m_phase == EsimTopupPhase::confirm; }
    bool quoteFailed() const { return m_quoteFailed && !m_quote; }
    QString title() const { return m_label; }
    // After paying: {tone (accent, ok, danger), mark (bar, tick, cross), title, amount, body}. A
    // top-up that neither applied nor failed within the time-out still reads as processing:
    // the payment is not confirmed yet.
    QVariantMap outcome() const;
    QString failureText() const;
    QString promoInput() const { return m_promo.input; }
    void setPromoInput(const QString &text);
    QString appliedPromoText() const { return m_promo.applied.value_or(QString()); }
    const std::optional<api::OstrelEsimTopupStatus> &lastStatus() const { return m_lastStatus; }
    const std::optional<QString> &reference() const { return m_reference; }
    int polls() const { return m_polls; }

    Q_INVOKABLE void applyPromo();
    Q_INVOKABLE void removePromo();
    Q_INVOKABLE void retryQuote();
    Q_INVOKABLE void pay();
    // Called when the launcher hands over a paid top-up (public for the tests).
    void startPolling(std::optional<QString> reference);

signals:
    void stateChanged();

private:
    void watchQuote();
    void onLauncher(const EsimCheckoutLaunchState &state);
    void tick();
    QCoro::Task<> poll();
    void stop(EsimTopupPhase phase);

    core::ProviderContainer &m_container;
    QString m_iccid;
    api::OstrelEsimPlan m_offer;
    QString m_label;
    ui::UiTimerSource &m_timers;
    std::chrono::milliseconds m_pollEvery;
    std::chrono::milliseconds m_timeout;
    EsimPayMethod m_payMethod = esimDefaultPayMethod();
    EsimPromoField m_promo;
    EsimTopupPhase m_phase = EsimTopupPhase::confirm;
    std::optional<QString> m_reference;
    std::optional<api::OstrelEsimTopupStatus> m_lastStatus;
    std::optional<api::OstrelEsimQuote> m_quote;
    bool m_quoteFailed = false;
    std::unique_ptr<ui::UiTimerHandle> m_timer;
    int m_ticks = 0;
    int m_polls = 0;
    bool m_inFlight = false;
    bool m_gone = false;
    std::optional<EsimCheckoutLaunchState> m_launch;
    core::Subscription m_quoteSubscription;
    core::Subscription m_launcherSubscription;
};

}  // namespace ostrel::esim
