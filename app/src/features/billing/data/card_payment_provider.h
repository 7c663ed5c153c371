#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace ostrel::billing {

enum class PaymentSheetStyle { System, Light, Dark };

// What the payment sheet is initialised with for one payment.
struct PaymentSheetParameters {
    QString paymentIntentClientSecret;
    bool customFlow = false;
    QString merchantDisplayName;
    PaymentSheetStyle style = PaymentSheetStyle::System;
    bool allowsDelayedPaymentMethods = false;
};

// The card payment sheet was not shown or did not end in a payment. `cancelled` when the
// user closed it.
class CardPaymentError : public std::runtime_error {
public:
    CardPaymentError(const QString &message, bool cancelled = false)
        : std::runtime_error(message.toStdString()), m_cancelled(cancelled)
    {
    }
    bool cancelled() const { return m_cancelled; }

private:
    bool m_cancelled;
};

// The outside payment provider's card sheet, as the app drives it: set the publishable key,
// apply the settings, initialise the sheet for one payment, present it until it closes.
// Failures, a cancel included, are thrown.
class CardPaymentProvider {
public:
    virtual ~CardPaymentProvider() = default;
    virtual void setPublishableKey(const QString &key) = 0;
    virtual QCoro::Task<void> applySettings() = 0;
    virtual QCoro::Task<void> initPaymentSheet(PaymentSheetParameters parameters) = 0;
    virtual QCoro::Task<void> presentPaymentSheet() = 0;
};

// This build has no payment provider's library (in-app card payments are off): it takes the
// key and the settings, and any attempt to show a sheet fails with CardPaymentError.
class DesktopCardPaymentProvider final : public CardPaymentProvider {
public:
    void setPublishableKey(const QString &key) override { m_key = key; }
    QCoro::Task<void> applySettings() override;
    QCoro::Task<void> initPaymentSheet(PaymentSheetParameters parameters) override;
    QCoro::Task<void> presentPaymentSheet() override;

private:
    QString m_key;
};

}  // namespace ostrel::billing
