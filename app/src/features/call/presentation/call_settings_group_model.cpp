/*
 * Supplies the phone line's row on the settings home with a subtitle and a value. The override
 * watches the status and wallet providers, so the row is built again when either changes, and two
 * plain functions turn their values into text.
 */
#include "features/call/presentation/call_settings_group_model.h"

#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_last_value.h"
#include "features/call/presentation/call_rows.h"
#include "features/call/presentation/call_texts.h"
#include "features/settings/application/settings_app_sources.h"

namespace ostrel::call {

QString callSettingsSubtitle(const std::optional<CallStatus> &status)
{
    // Not connected is checked before the number list, so an unconnected line never shows the
    // no-number text.
    if (!status || !status->connected)
        return callText(QStringLiteral("featureUnavailable.title"));
    if (status->numbers.isEmpty())
        return callText(QStringLiteral("call.empty.numbers"));
    QStringList countries;
    // Numbers in "US", "DE" and "US" give "US, DE": a repeated country is skipped and the first
    // occurrence sets the order.
    for (const CallNumber &number : status->numbers) {
        if (!countries.contains(number.country))
            countries.append(number.country);
    }
    return countries.join(QStringLiteral(", "));
}

QString callSettingsValue(const std::optional<CallWallet> &wallet)
{
    return callBalanceKnown(wallet) ? formatCallMoney(*wallet->balanceMicros, wallet->currency) : QString();
}

core::Override callSettingsRowOverride()
{
    return settings::settingsCallRowProvider.overrideWith([](core::Ref &ref) {
        const auto status = ref.watch(callStatusProvider);
        // A failed status counts as not connected; a reload keeps the last one.
        const std::optional<CallStatus> shown = status.hasError() ? std::nullopt : callLastValue(status);
        // The value is worked out apart from the status, so a failed status changes the subtitle
        // but leaves the balance alone.
        return settings::SettingsCallRow{callSettingsSubtitle(shown), callSettingsValue(callLastValue(ref.watch(callWalletProvider)))};
    });
}

}  // namespace ostrel::call
