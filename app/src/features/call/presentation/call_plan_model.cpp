/*
 * Turns the call providers' state into the maps and lists that two pages bind to: the plan page
 * and the wallet history page. Data flows one way: a provider change runs reload(), which copies
 * the last known values into members and emits changed(), and the getters then rebuild their maps
 * from those members. User actions go the other way, through the injected platform for navigation
 * and dialogs and through the container's notifiers and actions for purchases and number changes.
 * Results of those actions are not written into the members directly; they come back through the
 * watched providers. The free functions hold the rules for prices, selection and signs.
 */
#include "features/call/presentation/call_plan_model.h"

#include "features/call/presentation/call_last_value.h"
#include "features/billing/application/billing_providers.h"
#include "features/call/application/call_dialling.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_pull_refresh.h"
#include "features/call/presentation/call_rows.h"
#include "features/call/presentation/call_texts.h"
#include "features/offline/application/offline_since.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"
#include "l10n/date_skeleton.h"

#include <QPointer>

namespace ostrel::call {

namespace {

// The skeleton names the wanted fields (year, short month, day) and leaves their order and
// punctuation to the formatter, so no date layout is fixed here.
QString mediumDate(const QDateTime &when) { return l10n::formatDateSkeleton(when, QStringLiteral("yMMMd")); }

// Both pages get their offline banner here. The page model is passed as the banner's parent, and
// m_banner stays a plain pointer that neither destructor deletes. The feature key is the same
// "call" that CallPlanModel uses to look up offlineSinceProvider.
QObject *bannerFor(core::ProviderContainer &container, QObject *parent)
{
    auto *banner = new offline::OfflineSnapshotBannerModel(container, offline::offlineSnapshotBannerText, parent);
    banner->setFeature(QStringLiteral("call"));
    return banner;
}

}  // namespace

std::optional<QString> callPlanPriceText(const std::optional<CallPlanOffer> &offer)
{
    // Tests that a price is present, not that it is above zero: an offer with 0 cents still gets a
    // price line.
    if (!offer || !offer->cents)
        return std::nullopt;
    const QString amount = formatCentsMoney(*offer->cents, offer->currency);
    // A missing interval becomes an empty string, which matches neither group below, so the bare
    // amount is returned. With 499 cents, "month" and "monthly" both go through the perMonth text,
    // while "week" gives just the formatted 499 cents.
    const QString interval = offer->interval.value_or(QString());
    if (interval == QLatin1String("year") || interval == QLatin1String("annual"))
        return callText(QStringLiteral("call.plan.perYear"), {{QStringLiteral("price"), amount}});
    if (interval == QLatin1String("month") || interval == QLatin1String("monthly"))
        return callText(QStringLiteral("call.plan.perMonth"), {{QStringLiteral("price"), amount}});
    return amount;
}

// A picked key that is no longer among the options is ignored, not treated as an error. With
// options a, b, c: picked "c" gives c, picked "x" or nothing gives b. With a alone the result is
// a, and an empty list gives none, which callers must handle.
std::optional<api::CallTopupOption> callSelectedTopup(const QList<api::CallTopupOption> &options,
                                                      const std::optional<QString> &picked)
{
    for (const api::CallTopupOption &option : options) {
        if (picked && option.key == *picked)
            return option;
    }
    if (options.size() >= 2)
        return options.at(1);
    if (!options.isEmpty())
        return options.first();
    return std::nullopt;
}

QString callWalletEntryAmount(qint64 micros, const QString &currency)
{
    const QString text = formatCallMoney(micros, currency);
    // Only credits get a sign added here; a negative amount keeps whatever sign formatCallMoney
    // gives it, and zero stays bare. So 2000000 micros becomes "+$2.00" and 0 becomes "$0.00".
    return micros > 0 ? QStringLiteral("+") + text : text;
}

// The providers listened to here are the same ones reload() reads. A source added to reload()
// needs a listener as well, or the page will show its old value until something else changes.
CallPlanModel::CallPlanModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    m_banner = bannerFor(container, this);
    // The parameter is generic because each provider delivers a different type. The delivered
    // value is ignored, since reload() reads everything again from the container.
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(callStatusProvider, changed));
    m_watches.push_back(m_container.listen(callWalletProvider, changed));
    m_watches.push_back(m_container.listen(callPlanOfferProvider, changed));
    m_watches.push_back(m_container.listen(callUiActionsProvider, changed));
    m_watches.push_back(m_container.listen(billing::inAppCardPaymentsProvider, changed));
    m_watches.push_back(m_container.listen(offline::offlineSinceProvider(QStringLiteral("call")), changed));
    m_watches.push_back(m_container.listen(callTopupsProvider, changed));
    m_watches.push_back(m_container.listen(callAutoTopupProvider, changed));
    m_watches.push_back(m_container.listen(callTopupControllerProvider, changed));
    // Fills the members once at construction, so the getters have data without waiting for a first
    // provider change.
    reload();
}

CallPlanModel::~CallPlanModel() = default;

// Takes one snapshot of all sources and then emits a single changed(), so bindings don't see a mix
// of new and old members. Getters read the members, not the container.
void CallPlanModel::reload()
{
    m_status = callLastValue(m_container.read(callStatusProvider));
    m_wallet = callLastValue(m_container.read(callWalletProvider));
    // The offer is itself optional, so callLastValue gives an optional inside an optional.
    // value_or(std::nullopt) flattens it: "nothing loaded yet" and "loaded, but no offer" both end
    // as none. The catalogue and the automatic top-up below are treated the same way.
    m_offer = callLastValue(m_container.read(callPlanOfferProvider)).value_or(std::nullopt);
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    m_cardPayments = m_container.read(billing::inAppCardPaymentsProvider);
    m_offline = m_container.read(offline::offlineSinceProvider(QStringLiteral("call"))).has_value();
    m_catalog = callLastValue(m_container.read(callTopupsProvider)).value_or(std::nullopt);
    m_auto = callLastValue(m_container.read(callAutoTopupProvider)).value_or(std::nullopt);
    // Kept as a whole AsyncValue instead of its last value, because canPay() and topup() need to
    // tell loading, error and value apart.
    m_purchase = m_container.read(callTopupControllerProvider);
    emit changed();
}

QVariantMap CallPlanModel::balance() const
{
    // This check guards the dereferences of both the wallet and its balanceMicros below, so
    // callBalanceKnown has to be false when either is missing. An unknown balance shows as a dash,
    // which keeps it distinct from a real zero.
    const bool known = callBalanceKnown(m_wallet);
    return {
        {QStringLiteral("balance"), known ? formatCallMoney(*m_wallet->balanceMicros, m_wallet->currency) : QStringLiteral("—")},
        {QStringLiteral("reserve"), callReserveLine(m_wallet)},
        {QStringLiteral("debt"), callDebtLine(m_wallet)},
    };
}

// The one gate for picking and paying: online, a loaded wallet, a catalogue that is on sale, and
// no purchase under way. A failed or finished purchase does not block it, so the user can pay
// again.
bool CallPlanModel::canPay() const
{
    return !m_offline && m_wallet && m_wallet->loaded && m_catalog && m_catalog->onSale && !m_purchase.isLoading();
}

QVariantMap CallPlanModel::topup() const
{
    const QList<api::CallTopupOption> options = m_catalog ? m_catalog->options : QList<api::CallTopupOption>{};
    // pay() makes the same call with the same inputs, so the highlighted tile, the amount on the
    // button and the option bought agree.
    const std::optional<api::CallTopupOption> selected = callSelectedTopup(options, m_picked);
    QVariantList tiles;
    for (const api::CallTopupOption &option : options) {
        tiles.append(QVariantMap{
            {QStringLiteral("key"), option.key},
            {QStringLiteral("amount"), formatCentsMoney(option.amountCents, option.currency)},
            {QStringLiteral("bonus"), option.bonusCents >= 1 ? callText(QStringLiteral("call.wallet.bonus"),
                                                                        {{QStringLiteral("amount"), formatCentsMoney(option.bonusCents, option.currency)}})
                                                             : QString()},
            {QStringLiteral("selected"), selected && selected->key == option.key},
        });
    }
    // An error is tested first, so it wins over any value. A value that holds no result, as before
    // a first purchase, leaves the status empty.
    QString status;
    if (m_purchase.hasError())
        status = QStringLiteral("failed");
    else if (m_purchase.hasValue() && m_purchase.value())
        status = QStringLiteral("paid");
    // payEnabled is stricter than canPay: a catalogue on sale with no options can be paid from in
    // principle, but there is nothing selected to buy. notYet leaves out the loading and offline
    // cases, so a running purchase or a lost connection isn't presented as an unavailable feature.
    return {
        {QStringLiteral("options"), tiles},
        {QStringLiteral("canPay"), canPay()},
        {QStringLiteral("autoOn"), m_auto && m_auto->enabled},
        {QStringLiteral("autoEnabled"), callBalanceKnown(m_wallet)},
        {QStringLiteral("payLabel"), selected ? callText(QStringLiteral("call.wallet.pay"),
                                                         {{QStringLiteral("amount"), formatCentsMoney(selected->amountCents, selected->currency)}})
                                              : callText(QStringLiteral("call.wallet.topUpBalance"))},
        {QStringLiteral("payEnabled"), canPay() && selected.has_value()},
        {QStringLiteral("notYet"), !canPay() && !m_purchase.isLoading() && !m_offline},
        {QStringLiteral("status"), status},
    };
}

QVariantList CallPlanModel::numbers() const
{
    QVariantList rows;
    if (!m_status)
        return rows;
    const QString currency = m_wallet ? m_wallet->currency : QStringLiteral("USD");
    // Read once before the loop, so the rent texts of all rows are worked out against the same
    // moment.
    const QDateTime now = m_platform.currentTime();
    for (const CallNumber &number : m_status->numbers) {
        QString second = callNumberLabel(number);
        // A scheduled release replaces the number's label in the second line. With a cancelAt the
        // text carries that date; without one it falls back to the undated wording.
        if (number.cancelScheduled) {
            second = number.cancelAt ? callText(QStringLiteral("call.numbers.releasing"), {{QStringLiteral("date"), mediumDate(*number.cancelAt)}})
                                     : callText(QStringLiteral("call.numbers.releasingSoon"));
        }
        rows.append(QVariantMap{
            {QStringLiteral("id"), number.id},
            {QStringLiteral("country"), number.country},
            {QStringLiteral("number"), formatCallNumber(number.phoneNumber)},
            {QStringLiteral("second"), second},
            {QStringLiteral("secondAccent"), number.cancelScheduled},
            {QStringLiteral("rent"), callNumberRentText(number, currency, now).value_or(QString())},
            {QStringLiteral("rentGrace"), number.inGrace},
        });
    }
    return rows;
}

QVariantMap CallPlanModel::plan() const
{
    QString renews;
    // The renewal line needs an active plan as well as an end date; an inactive plan that still
    // has a date gets an empty string.
    if (m_status && m_status->plan && m_status->plan->active && m_status->plan->activeUntil)
        renews = callText(QStringLiteral("call.plan.renews"), {{QStringLiteral("date"), mediumDate(*m_status->plan->activeUntil)}});
    return {
        {QStringLiteral("name"), m_offer && !m_offer->offerName.isEmpty() ? m_offer->offerName : callText(QStringLiteral("call.plan.title"))},
        {QStringLiteral("price"), callPlanPriceText(m_offer).value_or(QString())},
        {QStringLiteral("renews"), renews},
    };
}

// The texts are looked up on each read and not cached, so retranslate() only has to emit changed()
// for the page to fetch them again.
QVariantMap CallPlanModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.plan.screenTitle"))},
        {QStringLiteral("sharedBalance"), callText(QStringLiteral("call.wallet.sharedBalance"))},
        {QStringLiteral("usedByDetail"), callText(QStringLiteral("call.wallet.usedByDetail"))},
        {QStringLiteral("topUp"), callText(QStringLiteral("call.wallet.topUp"))},
        {QStringLiteral("autoRow"), callText(QStringLiteral("call.wallet.autoRow"))},
        {QStringLiteral("autoOn"), callText(QStringLiteral("call.wallet.autoOn"))},
        {QStringLiteral("autoOff"), callText(QStringLiteral("call.wallet.autoOff"))},
        {QStringLiteral("paid"), callText(QStringLiteral("call.wallet.paid"))},
        {QStringLiteral("failed"), callText(QStringLiteral("call.wallet.failed"))},
        {QStringLiteral("footnote"), callText(QStringLiteral("call.wallet.footnoteStripe"))},
        {QStringLiteral("yourNumbers"), callText(QStringLiteral("call.plan.yourNumbers"))},
        {QStringLiteral("getNumber"), callText(QStringLiteral("call.numbers.getNumber"))},
        {QStringLiteral("section"), callText(QStringLiteral("call.plan.section"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallPlanModel::openHistory()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/balance"));
}

// The key is stored without checking it against the catalogue, because callSelectedTopup() falls
// back when it finds no match. While a purchase is loading canPay() is false, so the selection
// can't move under it.
void CallPlanModel::pickTopup(const QString &key)
{
    if (!canPay())
        return;
    m_picked = key;
    emit changed();
}

void CallPlanModel::pay()
{
    const QList<api::CallTopupOption> options = m_catalog ? m_catalog->options : QList<api::CallTopupOption>{};
    const auto selected = callSelectedTopup(options, m_picked);
    // Checked again here because the method can be invoked whatever the button's state is. It also
    // refuses a second purchase once m_purchase is loading.
    if (!canPay() || !selected)
        return;
    // Nothing is awaited: topup() takes the outcome from callTopupControllerProvider, whose
    // changes arrive through reload().
    callSettled(m_container.notifier(callTopupControllerProvider)->buy(*selected));
}

void CallPlanModel::openAutoTopup()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/auto-top-up"));
}

void CallPlanModel::getNumber()
{
    if (m_cardPayments && m_platform.push)
        m_platform.push(QStringLiteral("/call/get-number"));
}

// Looks the id up in the current status, so an id that has disappeared since the row was drawn
// does nothing. The direction, release or keep, is decided in runRelease() from the number's own
// state.
void CallPlanModel::releaseOrKeep(const QString &numberId)
{
    if (!m_hasActions || !m_status)
        return;
    for (const CallNumber &number : m_status->numbers) {
        if (number.id == numberId) {
            runRelease(number);
            return;
        }
    }
}

// Asks for confirmation, changes the number, then reports with a toast. The number is taken by
// value because reload() may replace m_status while the dialog is open, which would leave a
// reference into the old list dangling.
QCoro::Task<> CallPlanModel::runRelease(CallNumber number)
{
    // The page may be closed during either wait. Whatever is needed afterwards is therefore put in
    // locals, which live in the coroutine frame, and self tells whether the model still exists.
    QPointer<CallPlanModel> self(this);
    core::ProviderContainer &container = m_container;
    const CallPlatform platform = m_platform;
    // The toast is obtained before the first wait, while parent() can still be asked for.
    const CallToast toast = m_platform.toastFor(parent());
    const auto actions = container.read(callUiActionsProvider);
    if (!actions || !platform.confirm)
        co_return;
    // A number already scheduled for release is offered to be kept; any other is offered for
    // release. The flag picks the texts and the action, and its inverse marks the dialog as
    // destructive.
    const bool keep = number.cancelScheduled;
    const QString shown = formatCallNumber(number.phoneNumber);
    QCoro::Task<bool> asking = platform.confirm(
        parent(),
        callText(keep ? QStringLiteral("call.numbers.keepConfirm") : QStringLiteral("call.numbers.releaseConfirm"),
                 {{QStringLiteral("number"), shown}}),
        callText(keep ? QStringLiteral("call.numbers.keep") : QStringLiteral("call.numbers.release")),
        callText(QStringLiteral("common.cancel")), !keep);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self)
        co_return;
    std::exception_ptr failure;
    try {
        QCoro::Task<Json> changing = keep ? actions->undoCancelNumber(number.id) : actions->cancelNumber(number.id);
        co_await std::move(changing);
        // Reached only when the change succeeded, since an exception skips it. It comes before the
        // check of self and uses the local container, so the refresh is signalled even if the page
        // closed while the request was running.
        bumpCallRefresh(container);
    } catch (...) {
        // Stored so that success and failure share the same check of self and toast below.
        failure = std::current_exception();
    }
    if (!self || !toast)
        co_return;
    if (failure)
        toast(callFailureText(failure), QStringLiteral("error"));
    else
        toast(callText(keep ? QStringLiteral("call.numbers.kept") : QStringLiteral("call.numbers.released")), QStringLiteral("success"));
}

// Asks again for the status and the wallet; the other sources on this page are not part of the
// pull. The reload steps capture the container and not the model.
void CallPlanModel::refresh()
{
    core::ProviderContainer &container = m_container;
    std::vector<std::function<QCoro::Task<void>()>> reloads{
        [&container] { return callSettled(container.future(callStatusProvider)); },
        [&container] { return callSettled(container.future(callWalletProvider)); },
    };
    runCallPagePull(this, m_refreshing, [this] { emit changed(); }, m_container, std::move(reloads), m_platform.timerSource());
}

void CallPlanModel::back() { m_platform.back(QStringLiteral("/call")); }

CallBalanceModel::CallBalanceModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    m_banner = bannerFor(container, this);
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(callWalletHistoryProvider, changed));
    m_watches.push_back(m_container.listen(callWalletProvider, changed));
    reload();
}

CallBalanceModel::~CallBalanceModel() = default;

void CallBalanceModel::reload()
{
    m_entries = callLastValue(m_container.read(callWalletHistoryProvider));
    m_wallet = callLastValue(m_container.read(callWalletProvider));
    emit changed();
}

// Without entries the list is empty, as it is for an empty history; the page tells the two apart
// by loaded(). The wallet contributes nothing but the currency, with USD used until it is known.
QVariantList CallBalanceModel::rows() const
{
    QVariantList rows;
    if (!m_entries)
        return rows;
    const QString currency = m_wallet ? m_wallet->currency : QStringLiteral("USD");
    for (const WalletEntry &entry : *m_entries) {
        QString label;
        switch (entry.kind) {
        case WalletEntryKind::topup: label = callText(QStringLiteral("call.wallet.entryTopup")); break;
        case WalletEntryKind::call:
            // A call entry without a minute count gets the plain call label, so no empty duration
            // is shown.
            label = entry.minutes ? callText(QStringLiteral("call.wallet.entryCall"), {{QStringLiteral("minutes"), *entry.minutes}})
                                  : callText(QStringLiteral("call.keypad.call"));
            break;
        case WalletEntryKind::sms: label = callText(QStringLiteral("call.wallet.entrySms")); break;
        case WalletEntryKind::number: label = callText(QStringLiteral("call.wallet.entryNumber")); break;
        case WalletEntryKind::adjustment: label = callText(QStringLiteral("call.wallet.entryAdjustment")); break;
        }
        rows.append(QVariantMap{
            {QStringLiteral("id"), entry.id},
            {QStringLiteral("label"), label},
            {QStringLiteral("when"), mediumDate(entry.at) + QStringLiteral(" · ") + l10n::formatDateSkeleton(entry.at, QStringLiteral("jm"))},
            {QStringLiteral("amount"), callWalletEntryAmount(entry.amountMicros, currency)},
        });
    }
    return rows;
}

QVariantMap CallBalanceModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.wallet.historyTitle"))},
        {QStringLiteral("empty"), callText(QStringLiteral("call.wallet.historyEmpty"))},
    };
}

// Pulls the history alone, as the wallet supplies just the currency for this page.
void CallBalanceModel::refresh()
{
    core::ProviderContainer &container = m_container;
    std::vector<std::function<QCoro::Task<void>()>> reloads{
        [&container] { return callSettled(container.future(callWalletHistoryProvider)); }};
    runCallPagePull(this, m_refreshing, [this] { emit changed(); }, m_container, std::move(reloads), m_platform.timerSource());
}

void CallBalanceModel::back() { m_platform.back(QStringLiteral("/call/plan")); }

}  // namespace ostrel::call
