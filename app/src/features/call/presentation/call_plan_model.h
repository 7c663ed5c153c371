#pragma once

#include "core/providers/providers.h"
#include "features/call/application/call_providers.h"
#include "features/call/application/call_topup_controllers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <models/billing_models.h>

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// The price line of the plan block: "$49.99 / year", "$4.99 / month", the bare amount for any
// other interval; none without a priced offer.
std::optional<QString> callPlanPriceText(const std::optional<CallPlanOffer> &offer);
// The selected top-up option: the picked key, else the second option, else the first.
std::optional<api::CallTopupOption> callSelectedTopup(const QList<api::CallTopupOption> &options,
                                                      const std::optional<QString> &picked);
// "+$2.00", "−$0.25", "$0.00".
QString callWalletEntryAmount(qint64 micros, const QString &currency);

// "/call/plan": the shared balance, the top-up section (with card payments on), the numbers
// with release and keep, and the plan.
class CallPlanModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *banner READ banner CONSTANT)
    Q_PROPERTY(QVariantMap balance READ balance NOTIFY changed)
    Q_PROPERTY(bool cardPayments READ cardPayments NOTIFY changed)
    // options (key, amount, bonus, selected), canPay, autoOn, autoEnabled, payLabel,
    // payEnabled, notYet, status ("", "paid", "failed").
    Q_PROPERTY(QVariantMap topup READ topup NOTIFY changed)
    // Maps of id, country, number, second, secondAccent, rent, rentGrace.
    Q_PROPERTY(QVariantList numbers READ numbers NOTIFY changed)
    Q_PROPERTY(bool numbersTappable READ numbersTappable NOTIFY changed)
    // name, price, renews.
    Q_PROPERTY(QVariantMap plan READ plan NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallPlanModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallPlanModel() override;

    QObject *banner() const { return m_banner; }
    QVariantMap balance() const;
    bool cardPayments() const { return m_cardPayments; }
    QVariantMap topup() const;
    QVariantList numbers() const;
    bool numbersTappable() const { return m_hasActions; }
    QVariantMap plan() const;
    bool refreshing() const { return m_refreshing; }
    QVariantMap texts() const;
    bool canPay() const;

    Q_INVOKABLE void openHistory();
    Q_INVOKABLE void pickTopup(const QString &key);
    Q_INVOKABLE void pay();
    Q_INVOKABLE void openAutoTopup();
    Q_INVOKABLE void getNumber();
    Q_INVOKABLE void releaseOrKeep(const QString &numberId);
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    QCoro::Task<> runRelease(CallNumber number);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    QObject *m_banner = nullptr;
    std::vector<core::Subscription> m_watches;
    std::optional<CallStatus> m_status;
    std::optional<CallWallet> m_wallet;
    std::optional<api::CallTopupCatalog> m_catalog;
    std::optional<api::CallAutoTopup> m_auto;
    std::optional<CallPlanOffer> m_offer;
    core::AsyncValue<std::optional<CallTopupResult>> m_purchase;
    std::optional<QString> m_picked;
    bool m_cardPayments = false;
    bool m_offline = false;
    bool m_hasActions = false;
    bool m_refreshing = false;
};

// "/call/balance": the wallet's history of credits and charges.
class CallBalanceModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *banner READ banner CONSTANT)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // Maps of id, label, when and amount, in the order received.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallBalanceModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallBalanceModel() override;

    QObject *banner() const { return m_banner; }
    bool loaded() const { return m_entries.has_value(); }
    QVariantList rows() const;
    bool refreshing() const { return m_refreshing; }
    QVariantMap texts() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    QObject *m_banner = nullptr;
    std::vector<core::Subscription> m_watches;
    std::optional<QList<WalletEntry>> m_entries;
    std::optional<CallWallet> m_wallet;
    bool m_refreshing = false;
};

}  // namespace ostrel::call
