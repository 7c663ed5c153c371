#include "features/call/presentation/call_settings_group_model.h"

#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_rows.h"
#include "features/call/presentation/call_texts.h"

namespace ostrel::call {

QString callSettingsSubtitle(const std::optional<CallStatus> &status)
{
    if (!status || !status->connected)
        return callText(QStringLiteral("featureUnavailable.title"));
    if (status->numbers.isEmpty())
        return callText(QStringLiteral("call.empty.numbers"));
    QStringList countries;
    for (const CallNumber &number : status->numbers) {
        if (!countries.contains(number.country))
            countries.append(number.country);
    }
    return countries.join(QStringLiteral(", "));
}

CallSettingsGroupModel::CallSettingsGroupModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(callStatusProvider, changed));
    m_watches.push_back(m_container.listen(callWalletProvider, changed));
    reload();
}

CallSettingsGroupModel::~CallSettingsGroupModel() = default;

void CallSettingsGroupModel::reload()
{
    const auto status = m_container.read(callStatusProvider);
    m_status = status.hasValue() && !status.hasError() ? std::optional<CallStatus>(status.value()) : std::nullopt;
    const auto wallet = m_container.read(callWalletProvider);
    m_wallet = wallet.valueOrNull() ? std::optional<CallWallet>(*wallet.valueOrNull()) : std::nullopt;
    emit changed();
}

QString CallSettingsGroupModel::caption() const { return callText(QStringLiteral("call.settings.section")).toUpper(); }
QString CallSettingsGroupModel::title() const { return callText(QStringLiteral("call.plan.screenTitle")); }

QString CallSettingsGroupModel::value() const
{
    return callBalanceKnown(m_wallet) ? formatCallMoney(*m_wallet->balanceMicros, m_wallet->currency) : QString();
}

void CallSettingsGroupModel::open()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/plan"));
}

}  // namespace ostrel::call
