#pragma once

#include "core/providers/providers.h"

#include <models/billing_models.h>

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace ostrel::call {

enum class CallTopupResult { paid };
QString enumText(CallTopupResult value);  // "CallTopupResult.paid"

// A purchase that did not go through: "payment_failed" or "card_payments_unavailable".
class PurchaseFailedException : public std::runtime_error {
public:
    explicit PurchaseFailedException(QString code) : std::runtime_error(code.toStdString()), m_code(std::move(code)) {}
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// The top-up offers and the automatic top-up of the main back end; nothing while signed out
// or on any failure. They re-run on every change of the session.
extern const core::AsyncProvider<std::optional<api::CallTopupCatalog>> callTopupsProvider;
extern const core::AsyncProvider<std::optional<api::CallAutoTopup>> callAutoTopupProvider;

// Buys one top-up with the card payment sheet. Its state: loading, the outcome `paid`, no
// outcome (the sheet was cancelled) or the failure.
class CallTopupController : public core::Notifier<core::AsyncValue<std::optional<CallTopupResult>>> {
public:
    QCoro::Task<void> buy(api::CallTopupOption option);

protected:
    core::AsyncValue<std::optional<CallTopupResult>> build(core::Ref &) override
    {
        return core::AsyncValue<std::optional<CallTopupResult>>::data(std::nullopt);
    }
};
inline const core::NotifierProvider<CallTopupController> callTopupControllerProvider{
    "callTopupControllerProvider", core::ProviderOptions{.autoDispose = true}};

// Saves the automatic top-up; the stored setting is read again after a success.
class CallAutoTopupController : public core::Notifier<core::AsyncValue<std::monostate>> {
public:
    QCoro::Task<void> save(bool enabled, std::optional<QString> key = std::nullopt);

protected:
    core::AsyncValue<std::monostate> build(core::Ref &) override
    {
        return core::AsyncValue<std::monostate>::data(std::monostate{});
    }
};
inline const core::NotifierProvider<CallAutoTopupController> callAutoTopupControllerProvider{
    "callAutoTopupControllerProvider", core::ProviderOptions{.autoDispose = true}};

}  // namespace ostrel::call
