#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::call {

// "/call/numbers": the user's numbers with the one in use marked, the shared balance, and,
// with card payments on, the top-up and get-a-number entries.
class CallNumbersModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeCount READ activeCount NOTIFY changed)
    // balance ("—" without one), reserve, debt, notYet.
    Q_PROPERTY(QVariantMap balance READ balance NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // Maps of id, country, number, label, rent, rentGrace and selected, in the status's order.
    Q_PROPERTY(QVariantList numbers READ numbers NOTIFY changed)
    Q_PROPERTY(bool cardPayments READ cardPayments NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallNumbersModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent = nullptr);
    ~CallNumbersModel() override;

    QString activeCount() const;
    QVariantMap balance() const;
    bool loaded() const { return m_status.has_value(); }
    QVariantList numbers() const;
    bool cardPayments() const { return m_cardPayments; }
    QVariantMap texts() const;

    Q_INVOKABLE void pick(const QString &numberId);
    Q_INVOKABLE void topUp();
    Q_INVOKABLE void getNumber();
    Q_INVOKABLE void close();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    void closeThenOpen(const QString &location);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    std::vector<core::Subscription> m_watches;
    std::optional<CallStatus> m_status;
    std::optional<CallWallet> m_wallet;
    bool m_cardPayments = false;
};

}  // namespace ostrel::call
