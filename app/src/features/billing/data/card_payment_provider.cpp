/*
 * Accepts the payment settings at once and refuses both sheet steps with one shared message.
 */
#include "features/billing/data/card_payment_provider.h"

namespace ostrel::billing {

namespace {

const QString kUnavailable = QStringLiteral("card payments are not available in this app");

}  // namespace

QCoro::Task<void> DesktopCardPaymentProvider::applySettings()
{
    co_return;
}

QCoro::Task<void> DesktopCardPaymentProvider::initPaymentSheet(PaymentSheetParameters)
{
    throw CardPaymentError(kUnavailable);
    // Never reached, but it makes the function a coroutine, so the error comes out when the task
    // is awaited.
    co_return;
}

QCoro::Task<void> DesktopCardPaymentProvider::presentPaymentSheet()
{
    throw CardPaymentError(kUnavailable);
    co_return;
}

}  // namespace ostrel::billing
