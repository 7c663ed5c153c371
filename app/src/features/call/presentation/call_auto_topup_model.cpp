/*
 * Drives the page of the automatic top-up: it shows the saved setting beside the catalogue's
 * amounts and sends changes back. Subscriptions to the setting, the catalogue and the save
 * controller all lead to reload(), which refreshes the whole cached state and emits one changed().
 * The user's actions do not alter m_setting; they go through save(), and a new value shows once a
 * provider notifies. A save carries the switch and the amount key together, so changing one passes
 * the other along as it is.
 */
#include "features/call/presentation/call_auto_topup_model.h"

#include "features/call/application/call_topup_controllers.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_last_value.h"
#include "features/call/presentation/call_settled.h"
#include "features/call/presentation/call_texts.h"

namespace ostrel::call {

QString callCardLabel(const api::CallSavedCard &card)
{
    // Both parts are needed for a specific label; with either missing the general text is used.
    if (!card.brand || !card.last4)
        return callText(QStringLiteral("call.wallet.savedCard"));
    QString brand = *card.brand;
    // Indexing an empty string would be out of range. Only the first letter changes, so "visa"
    // becomes "Visa".
    if (!brand.isEmpty())
        brand[0] = brand[0].toUpper();
    const QVariantMap arguments{{QStringLiteral("brand"), brand}, {QStringLiteral("last4"), *card.last4}};
    return card.wallet == QStringLiteral("apple_pay") ? callText(QStringLiteral("call.wallet.applePayCard"), arguments)
                                                      : callText(QStringLiteral("call.wallet.card"), arguments);
}

std::optional<QString> callAutoTopupSentence(const api::CallAutoTopup &setting)
{
    if (!setting.amountCents || !setting.card)
        return std::nullopt;
    const QString &currency = setting.currency;
    // The amount is what the card is charged and the credit is what the balance gains: 2000 cents
    // with a bonus of 200 reads as an amount of 2000 and a credit of 2200, each formatted in the
    // setting's currency.
    return callText(QStringLiteral("call.wallet.autoSentence"),
                    {{QStringLiteral("threshold"), formatCallCents(setting.thresholdCents, currency)},
                     {QStringLiteral("amount"), formatCallCents(*setting.amountCents, currency)},
                     {QStringLiteral("credit"), formatCallCents(*setting.amountCents + setting.bonusCents, currency)},
                     {QStringLiteral("card"), callCardLabel(*setting.card)}});
}

CallAutoTopupModel::CallAutoTopupModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(callAutoTopupProvider, changed));
    m_watches.push_back(m_container.listen(callTopupsProvider, changed));
    m_watches.push_back(m_container.listen(callAutoTopupControllerProvider, changed));
    reload();
}

CallAutoTopupModel::~CallAutoTopupModel() = default;

void CallAutoTopupModel::reload()
{
    // The provider's value is itself optional, so value_or folds "no value yet" and "a value that
    // says none" into one empty setting. The catalogue below is treated alike.
    m_setting = callLastValue(m_container.read(callAutoTopupProvider)).value_or(std::nullopt);
    m_catalog = callLastValue(m_container.read(callTopupsProvider)).value_or(std::nullopt);
    // The controller's state is that of the save: loading while one runs, an error when it failed.
    // The failure notice therefore goes away as soon as the controller leaves its error state.
    const auto state = m_container.read(callAutoTopupControllerProvider);
    m_saving = state.isLoading();
    m_saveFailed = state.hasError();
    emit changed();
}

bool CallAutoTopupModel::declined() const
{
    // A decline is shown only while the top-up is off; once it is enabled, an old lastError is
    // ignored.
    return m_setting && !m_setting->enabled && m_setting->lastError == QStringLiteral("card_declined");
}

QVariantList CallAutoTopupModel::amounts() const
{
    QVariantList chips;
    if (!m_catalog)
        return chips;
    for (const api::CallTopupOption &option : m_catalog->options) {
        // Without a setting the amounts are still listed, but none is selected and none can be
        // chosen.
        chips.append(QVariantMap{{QStringLiteral("key"), option.key},
                                 {QStringLiteral("label"), formatCentsMoney(option.amountCents, option.currency)},
                                 {QStringLiteral("selected"), m_setting && m_setting->key == option.key},
                                 {QStringLiteral("enabled"), m_setting.has_value() && !m_saving}});
    }
    return chips;
}

QString CallAutoTopupModel::card() const
{
    return m_setting && m_setting->card ? callCardLabel(*m_setting->card) : QStringLiteral("—");
}

QString CallAutoTopupModel::sentence() const
{
    return m_setting ? callAutoTopupSentence(*m_setting).value_or(QString()) : QString();
}

QVariantMap CallAutoTopupModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.wallet.autoTitle"))},
        {QStringLiteral("toggle"), callText(QStringLiteral("call.wallet.autoToggle"))},
        {QStringLiteral("noCard"), callText(QStringLiteral("call.wallet.autoNoCard"))},
        {QStringLiteral("declined"), callText(QStringLiteral("call.wallet.autoDeclined"))},
        {QStringLiteral("saveFailed"), callText(QStringLiteral("call.wallet.autoSaveFailed"))},
        {QStringLiteral("amount"), callText(QStringLiteral("call.wallet.autoAmount"))},
        {QStringLiteral("method"), callText(QStringLiteral("call.wallet.autoMethod"))},
    };
}

// Passes the full setting to the controller. m_saving is not set here: it follows the controller's
// state through reload().
void CallAutoTopupModel::save(bool enabled, std::optional<QString> key)
{
    // The running save disables the controls; a second tap meanwhile does nothing.
    if (m_saving)
        return;
    callSettled(m_container.notifier(callAutoTopupControllerProvider)->save(enabled, std::move(key)));
}

void CallAutoTopupModel::setOn(bool on)
{
    // toggleEnabled() is true only with a setting, which the dereference below relies on. It also
    // asks for a saved card, so without one the switch can be turned neither on nor off.
    if (toggleEnabled())
        save(on, m_setting->key);
}

void CallAutoTopupModel::chooseAmount(const QString &key)
{
    // Unlike the switch, an amount can be chosen without a saved card, and the top-up stays on or
    // off as it was.
    if (m_setting && !m_saving)
        save(m_setting->enabled, key);
}

void CallAutoTopupModel::back() { m_platform.back(QStringLiteral("/call/plan")); }

}  // namespace ostrel::call
