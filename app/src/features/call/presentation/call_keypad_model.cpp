/*
 * Turns what is typed on the dial pad into the lines and flags the keypad page shows. Each edit
 * goes through setTyped, which drops the old price and starts a 400 ms timer; when it fires, the
 * text counts as settled and reload lets followRate ask for the destination's rate. A change of
 * status, wallet or actions runs reload too, so a wallet that loads late can still start the
 * pricing. The displayed lines are worked out on each read from the copies that reload and the
 * rate listener keep.
 */
#include "features/call/presentation/call_keypad_model.h"

#include "features/call/presentation/call_last_value.h"
#include "core/router/route_match.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_sms_thread_model.h"
#include "features/call/presentation/call_texts.h"
#include "l10n/country_names.h"

namespace ostrel::call {

namespace {

using namespace std::chrono_literals;

}  // namespace

QVariantList callDialPadKeys()
{
    // The "+" listed under 0 is the character longPressZero types.
    static const std::pair<const char *, const char *> table[] = {
        {"1", ""}, {"2", "ABC"}, {"3", "DEF"}, {"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"},
        {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}, {"*", ""}, {"0", "+"}, {"#", ""},
    };
    QVariantList keys;
    for (const auto &[key, letters] : table)
        keys.append(QVariantMap{{QStringLiteral("key"), QLatin1String(key)}, {QStringLiteral("letters"), QLatin1String(letters)}});
    return keys;
}

CallKeypadModel::CallKeypadModel(core::ProviderContainer &container, CallPlatform platform, bool fromSms, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_fromSms(fromSms)
{
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(callStatusProvider, changed));
    m_watches.push_back(m_container.listen(callWalletProvider, changed));
    m_watches.push_back(m_container.listen(callUiActionsProvider, changed));
    // Fills the fields from what the providers hold now, without waiting for a first change.
    reload();
}

CallKeypadModel::~CallKeypadModel() = default;

void CallKeypadModel::reload()
{
    m_status = callLastValue(m_container.read(callStatusProvider));
    m_wallet = callLastValue(m_container.read(callWalletProvider));
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    followRate();
    emit changed();
}

// Runs on every reload, so it has to be repeatable: it starts a price watch, keeps the one it has
// or drops it, depending on the text and wallet at that moment.
void CallKeypadModel::followRate()
{
    // Only the settled text is priced, and only an international one of at least 8 digits.
    const bool wanted = m_settled == m_typed && m_wallet && m_wallet->loaded && isInternationalDial(m_typed) &&
                        dialDigits(m_typed) >= 8;
    // The rate goes together with its watch; a rate left behind would still feed rateLine and
    // reason.
    if (!wanted) {
        m_rateWatch.reset();
        m_rate.reset();
        return;
    }
    // A watch that exists already belongs to the current text, because setTyped resets it on every
    // edit. Without this check each wallet update would listen again.
    if (m_rateWatch)
        return;
    // The answer comes with the listener's value: reading the member again while it tells
    // its listeners is not safe.
    const auto member = destinationRateProvider(DestinationRateArgs{QStringLiteral("voice"), m_typed});
    m_rateWatch = m_container.listen(member, [this](const core::AsyncValue<DestinationRate> &next) {
        m_rate = callLastValue(next);
        emit changed();
    });
    // Takes a rate the provider may already hold, so a known price shows without waiting for the
    // listener.
    m_rate = callLastValue(m_container.read(member));
}

void CallKeypadModel::setTyped(QString typed)
{
    // Unchanged text, such as clear on an empty field, keeps the price and does not restart the
    // timer.
    if (typed == m_typed)
        return;
    m_typed = std::move(typed);
    // The price belongs to the previous text, so it goes now and not when the timer fires;
    // otherwise it would stand beside the new digits for 400 ms.
    m_rateWatch.reset();
    m_rate.reset();
    // The new handle replaces that of the previous edit, so the wait counts from the last key. The
    // callback reads m_typed when it fires and needs no copy of the text.
    m_settle = m_platform.timerSource().start(400ms, [this] {
        m_settled = m_typed;
        reload();
    });
    emit changed();
}

void CallKeypadModel::press(const QString &key) { setTyped(m_typed + key); }
void CallKeypadModel::longPressZero() { setTyped(m_typed + QLatin1Char('+')); }
void CallKeypadModel::backspace()
{
    // chopped(1) requires at least one character.
    if (!m_typed.isEmpty())
        setTyped(m_typed.chopped(1));
}
void CallKeypadModel::clear() { setTyped(QString()); }

bool CallKeypadModel::typeKey(int key, const QString &text)
{
    // Backspace is known by its key code, the dial characters by the text they produce, so it does
    // not matter which physical key gave a digit.
    if (key == Qt::Key_Backspace) {
        backspace();
        return true;
    }
    // The length is checked first because contains looks for a substring: an empty text or "123"
    // would pass it.
    if (text.size() != 1 || !QStringLiteral("0123456789*#+").contains(text))
        return false;
    if (text == QLatin1String("+"))
        longPressZero();
    else
        press(text);
    return true;
}

QString CallKeypadModel::rateLine() const
{
    if (!m_rate || m_rate->refusal || !m_rate->callRate)
        return {};
    const QString currency = m_wallet ? m_wallet->currency : QStringLiteral("USD");
    const auto &country = m_rate->callRate->country;
    // A country without a known name is shown by the value in the rate itself; without a country
    // the name is empty.
    const QString name = country && !country->isEmpty() ? l10n::CountryNames::of(*country).value_or(*country) : QString();
    return callText(QStringLiteral("call.wallet.perMinuteTo"),
                    {{QStringLiteral("price"), formatCallRate(m_rate->callRate->priceMicros, currency)},
                     {QStringLiteral("country"), name}});
}

// The first match wins: a debt, a balance too low for the wallet's own rate, a refused
// destination, then a destination priced above the balance. A user in debt therefore sees the debt
// line even for a refused number. An empty result turns notYet on.
QString CallKeypadModel::reason() const
{
    if (m_wallet && m_wallet->loaded) {
        if (m_wallet->debtMicros > 0)
            return callText(QStringLiteral("call.wallet.debtPaused"));
        if (!callWalletCovers(*m_wallet, m_wallet->ratePerMinuteMicros))
            return callText(QStringLiteral("call.wallet.topUpToCall"));
    }
    if (m_rate) {
        if (m_rate->refusal)
            return callReasonLine(m_rate->refusal).value_or(callText(QStringLiteral("call.reasons.noPrice")));
        // With an unknown balance the price is not compared, and no reason is given.
        if (m_rate->callRate && m_wallet && m_wallet->balanceMicros && !m_wallet->covers(m_rate->callRate->priceMicros))
            return callText(QStringLiteral("call.wallet.topUpToCall"));
    }
    return {};
}

QString CallKeypadModel::fromLine() const
{
    const CallNumber *from = m_status ? m_status->selectedNumber() : nullptr;
    if (!from)
        return {};
    const QString number = formatCallNumber(from->phoneNumber);
    // The balance is added only when the wallet is loaded and the balance known; until then the
    // line names the number alone.
    if (m_wallet && m_wallet->loaded && m_wallet->balanceMicros)
        return callText(QStringLiteral("call.keypad.fromLeft"),
                        {{QStringLiteral("number"), number},
                         {QStringLiteral("balance"), formatCallMoney(*m_wallet->balanceMicros, m_wallet->currency)}});
    return callText(QStringLiteral("call.keypad.from"), {{QStringLiteral("number"), number}});
}

// Counts characters, not digits, so "+12" is enough.
bool CallKeypadModel::textEnabled() const { return m_hasActions && m_typed.size() >= 3; }

QVariantMap CallKeypadModel::texts() const
{
    return {
        {QStringLiteral("placeholder"), callText(QStringLiteral("call.keypad.placeholder"))},
        {QStringLiteral("text"), callText(QStringLiteral("call.keypad.text"))},
        {QStringLiteral("call"), callText(QStringLiteral("call.keypad.call"))},
        {QStringLiteral("backspace"), callText(QStringLiteral("call.keypad.backspace"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallKeypadModel::text()
{
    if (!textEnabled())
        return;
    // Closing the sheet may end this model: what follows uses copies.
    const QString to = m_typed;
    const CallPlatform platform = m_platform;
    // The keypad is popped before the push, so the new conversation does not open on top of it.
    if (platform.canPop && platform.canPop() && platform.pop)
        platform.pop();
    // The typed text can hold "+" and "#", which have their own meaning in a URL, so it is
    // encoded.
    if (platform.push)
        platform.push(QStringLiteral("/call/sms/new?to=") + core::encodeQueryComponent(to));
}

// Falls back to the call home when there is no page to return to.
void CallKeypadModel::close()
{
    if (m_platform.canPop && m_platform.canPop() && m_platform.pop)
        m_platform.pop();
    else if (m_platform.go)
        m_platform.go(QStringLiteral("/call"));
}

}  // namespace ostrel::call
