#pragma once

#include "features/affiliate/domain/affiliate_rules.h"
#include "features/affiliate/presentation/affiliate_page_model.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::affiliate {

// "/affiliate/withdraw": the amount and where it is paid, the server's fee on a review that
// freezes the request (one idempotency key per review), and the request with its steps.
// One quote or confirmation at a time; answers to older quotes are dropped.
class AffiliateWithdrawModel : public AffiliatePageModel {
    Q_OBJECT
    Q_PROPERTY(bool ready READ ready NOTIFY changed)
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(bool quoting READ quoting NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString validation READ validation NOTIFY changed)
    Q_PROPERTY(QString methodNotice READ methodNotice NOTIFY changed)
    Q_PROPERTY(bool continueEnabled READ continueEnabled NOTIFY changed)
    Q_PROPERTY(QString inProgressText READ inProgressText NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    // {label, key, selected, enabled, cents} per preset chip.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    // {type, title, detail, marked, link} per pay-to row, bank first.
    Q_PROPERTY(QVariantList payTo READ payTo NOTIFY changed)
    Q_PROPERTY(bool showReceive READ showReceive NOTIFY changed)
    Q_PROPERTY(QString receive READ receive NOTIFY changed)
    // The review: {payToName, payToLabel, payToMono, lines: [{key, value, strong, mono}], matureNote, confirm}.
    Q_PROPERTY(QVariantMap review READ review NOTIFY changed)
    // The done step: {body, header, feeLine, steps: [{label, time, done, danger}], rejected}.
    Q_PROPERTY(QVariantMap done READ done NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AffiliateWithdrawModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent = nullptr);

    bool ready() const { return affiliate() != nullptr; }
    int step() const;
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString &text);
    bool quoting() const { return m_quoting; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
    QString validation() const;
    QString methodNotice() const;
    bool canContinue() const;
    bool continueEnabled() const;
    QString inProgressText() const;
    QString subtitle() const;
    QVariantList chips() const;
    QVariantList payTo() const;
    bool showReceive() const;
    QString receive() const;
    QVariantMap review() const;
    QVariantMap done() const;
    QVariantMap texts() const;

    std::optional<QString> effectiveType() const;
    const std::optional<WithdrawSnapshot> &snapshot() const { return m_snapshot; }

    // The preset chip of that many cents.
    Q_INVOKABLE void takeChip(qint64 cents);
    // A pay-to row: picks its type, or opens the form when the account has no such method.
    Q_INVOKABLE void pick(const QString &type);
    // The row's ADD or CHANGE link.
    Q_INVOKABLE void editMethod(const QString &type);
    Q_INVOKABLE void proceed();
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void edit();
    // Back from the amount or done step closes; from the review it edits.
    Q_INVOKABLE void back() override;

private:
    void prefillOnce();
    QCoro::Task<> runQuote(qint64 cents, api::AffiliatePayoutMethod method);
    QCoro::Task<> runConfirm(WithdrawSnapshot snapshot);

    QString m_amountText;
    bool m_prefilled = false;
    std::optional<QString> m_selected;
    bool m_busy = false;
    bool m_quoting = false;
    std::optional<QString> m_error;
    std::optional<api::AffiliateWithdrawal> m_result;
    int m_step = 0;
    int m_quoteGeneration = 0;
    std::optional<WithdrawSnapshot> m_snapshot;
};

}  // namespace ostrel::affiliate
