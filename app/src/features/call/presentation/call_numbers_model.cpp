/*
 * Keeps a snapshot of call status, wallet and the card-payments flag, and turns it into maps and
 * texts for a view. A change in one of the three watched providers runs reload, which replaces the
 * whole snapshot and emits the one changed signal; the getters then build their answers afresh
 * from it. Actions run the other way, into the picked-number notifier or the navigation callbacks
 * of the platform. Those callbacks can end the model, so the actions that pop first work from a
 * copy of the platform.
 */
#include "features/call/presentation/call_numbers_model.h"

#include "features/call/presentation/call_last_value.h"
#include "features/billing/application/billing_providers.h"
#include "features/call/application/call_dialling.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_rows.h"
#include "features/call/presentation/call_texts.h"

namespace ostrel::call {

CallNumbersModel::CallNumbersModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    // The payload is ignored, so one generic lambda serves three providers of different value
    // types; reload reads the values from the container itself.
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(callStatusProvider, changed));
    m_watches.push_back(m_container.listen(callWalletProvider, changed));
    m_watches.push_back(m_container.listen(billing::inAppCardPaymentsProvider, changed));
    // Fills the members once by hand, so the getters do not have to wait for a first change.
    reload();
}

CallNumbersModel::~CallNumbersModel() = default;

void CallNumbersModel::reload()
{
    // All three members are replaced before the signal goes out, so a binding that reads again on
    // changed does not see a new status beside an old wallet.
    m_status = callLastValue(m_container.read(callStatusProvider));
    m_wallet = callLastValue(m_container.read(callWalletProvider));
    m_cardPayments = m_container.read(billing::inAppCardPaymentsProvider);
    emit changed();
}

QString CallNumbersModel::activeCount() const
{
    // Without a status the count is 0, the same as for a user without numbers; loaded() tells the
    // two apart.
    return callText(QStringLiteral("call.numbers.activeCount"), {{QStringLiteral("count"), qint64(m_status ? m_status->numbers.size() : 0)}});
}

QVariantMap CallNumbersModel::balance() const
{
    // Guards both dereferences below: the wallet and its balanceMicros are read directly only when
    // this is true. Otherwise the dash is shown and notYet is set.
    const bool known = callBalanceKnown(m_wallet);
    return {
        {QStringLiteral("balance"), known ? formatCallMoney(*m_wallet->balanceMicros, m_wallet->currency) : QStringLiteral("—")},
        {QStringLiteral("reserve"), callReserveLine(m_wallet)},
        {QStringLiteral("debt"), callDebtLine(m_wallet)},
        {QStringLiteral("notYet"), !known},
    };
}

QVariantList CallNumbersModel::numbers() const
{
    QVariantList rows;
    if (!m_status)
        return rows;
    const QString currency = m_wallet ? m_wallet->currency : QStringLiteral("USD");
    // Read once, so that all rows are judged against the same moment.
    const QDateTime now = m_platform.currentTime();
    for (const CallNumber &number : m_status->numbers) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), number.id},
            {QStringLiteral("country"), number.country},
            {QStringLiteral("number"), formatCallNumber(number.phoneNumber)},
            {QStringLiteral("label"), callNumberLabel(number)},
            {QStringLiteral("rent"), callNumberRentText(number, currency, now).value_or(QString())},
            {QStringLiteral("rentGrace"), number.inGrace},
            {QStringLiteral("selected"), m_status->selectedNumberId == number.id},
        });
    }
    return rows;
}

// The words are looked up on each read, which is why retranslate has nothing to do but emit
// changed.
QVariantMap CallNumbersModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.numbers.title"))},
        {QStringLiteral("choose"), callText(QStringLiteral("call.numbers.choose"))},
        {QStringLiteral("sharedBalance"), callText(QStringLiteral("call.wallet.sharedBalance"))},
        {QStringLiteral("usedBy"), callText(QStringLiteral("call.wallet.usedBy"))},
        {QStringLiteral("empty"), callText(QStringLiteral("call.empty.numbers"))},
        {QStringLiteral("topUp"), callText(QStringLiteral("call.wallet.topUpBalance"))},
        {QStringLiteral("getNumber"), callText(QStringLiteral("call.numbers.getNumber"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallNumbersModel::pick(const QString &numberId)
{
    // The choice is stored before the pop, because m_container is reached through this model and
    // the pop may end it.
    m_container.notifier(callPickedNumberProvider)->pick(numberId);
    // Closing the sheet may end this model: what follows uses a copy.
    const CallPlatform platform = m_platform;
    if (platform.canPop && platform.canPop() && platform.pop)
        platform.pop();
}

// The pop is skipped when there is nothing to pop, and the push still follows. The location refers
// to a temporary of the calling method, not to a member, so it stays valid if the pop ends the
// model.
void CallNumbersModel::closeThenOpen(const QString &location)
{
    const CallPlatform platform = m_platform;
    if (platform.canPop && platform.canPop() && platform.pop)
        platform.pop();
    if (platform.push)
        platform.push(location);
}

// Does nothing while card payments are off, whatever the view shows; the flag is the one from the
// last reload.
void CallNumbersModel::topUp()
{
    if (m_cardPayments)
        closeThenOpen(QStringLiteral("/call/plan"));
}

void CallNumbersModel::getNumber()
{
    if (m_cardPayments)
        closeThenOpen(QStringLiteral("/call/get-number"));
}

void CallNumbersModel::close() { m_platform.back(QStringLiteral("/call")); }

}  // namespace ostrel::call
