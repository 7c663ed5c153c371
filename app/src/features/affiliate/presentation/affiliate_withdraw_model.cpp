/*
 * Runs a withdrawal in three steps held in m_step: 0 for the amount and payout method, 1 for the
 * review, 2 for the outcome. proceed() starts runQuote(), which freezes amount, method, fee and a
 * new key into m_snapshot; confirm() then sends that snapshot and not the typed text, and
 * runConfirm() keeps the returned withdrawal in m_result. The getters compute their texts anew
 * from the account data and these members, so a method that alters what is shown has to emit
 * changed() afterwards. Amounts stay in whole cents and become text through affMoney or
 * centsAsAmountText.
 */
#include "features/affiliate/presentation/affiliate_withdraw_model.h"

#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/presentation/affiliate_ui.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QPointer>
#include <QTimer>

namespace ostrel::affiliate {

namespace {

const QString kDot = QStringLiteral(" \u00b7 ");
// Put before the "$" of a fee: a fee of 250 cents reads "−$2.50", while affMoney(-250) would give
// "$-2.50".
const QString kMinus = QStringLiteral("\u2212");

// One row of the review's "lines". `strong` is set for the net amount alone, and `mono` is
// switched off for the arrival time alone, as that is wording and not a figure.
QVariantMap line(const QString &key, const QString &value, bool strong = false, bool mono = true)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}, {QStringLiteral("strong"), strong}, {QStringLiteral("mono"), mono}};
}

// A missing rule and a rule of zeros mean the same here. An upper limit is not looked at, since a
// limit on nothing charges nothing.
bool noFeeRule(const std::optional<api::AffiliatePayoutFee> &fee)
{
    return !fee || (fee->percentBps == 0 && fee->minCents == 0 && fee->fixedCents == 0);
}

}  // namespace

AffiliateWithdrawModel::AffiliateWithdrawModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent)
{
    // The account may arrive after construction or be there already, so the prefill is tried on
    // each change and once directly.
    connect(this, &AffiliatePageModel::changed, this, &AffiliateWithdrawModel::prefillOnce);
    prefillOnce();
}

void AffiliateWithdrawModel::prefillOnce()
{
    if (m_prefilled || !affiliate())
        return;
    // Marked before the checks below, so the one attempt is used up even when nothing gets filled
    // in. A balance that grows later does not write into the field.
    m_prefilled = true;
    const qint64 available = affiliate()->availableCents();
    // A balance below the minimum is not suggested, because validation() would reject it at once.
    if (!m_amountText.isEmpty() || available < affiliate()->minWithdrawCents())
        return;
    // After the current frame, as a field's text is set once it is built.
    QTimer::singleShot(0, this, [this, available] {
        // Looked at again because the user may have typed before the timer fired. With `this` as
        // the timer's context, the call is dropped if the model is destroyed first.
        if (m_amountText.isEmpty())
            setAmountText(centsAsAmountText(available));
    });
}

int AffiliateWithdrawModel::step() const
{
    // A review needs its snapshot. Without one, step 1 reads as step 0, so the page never shows a
    // review with no content.
    if (m_step == 1 && !m_snapshot)
        return 0;
    return m_step;
}

void AffiliateWithdrawModel::setAmountText(const QString &text)
{
    // The amount is locked while a quote is being fetched, so the answer still fits the text.
    // Leaving on equal text also ends the loop between the field and the property bound to it.
    if (m_quoting || text == m_amountText)
        return;
    // Only digits, points and commas are typed.
    QString kept;
    for (const QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
            kept.append(c);
    }
    // Typing "12a" over "12" keeps "12", yet changed() is still emitted, so that the field can
    // return to the stored text.
    m_amountText = kept;
    emit changed();
}

// The user's pick is just one input here: effectiveMethodType weighs it against the account. Code
// that needs the method in force asks this and not m_selected, which is empty until a row is
// picked.
std::optional<QString> AffiliateWithdrawModel::effectiveType() const
{
    return affiliate() ? effectiveMethodType(*affiliate(), m_selected) : std::nullopt;
}

// The first failing check gives the text: the number itself, the minimum, the balance, then the
// method. Empty means nothing to complain about, which is not yet the same as ready to continue.
QString AffiliateWithdrawModel::validation() const
{
    if (!affiliate())
        return {};
    const std::optional<qint64> cents = parseWithdrawCents(m_amountText);
    // A blank field gets no error, as the user has not typed anything wrong yet. canContinue() has
    // to catch that case itself.
    if (!cents)
        return m_amountText.trimmed().isEmpty() ? QString() : affText(QStringLiteral("affiliate.withdrawFlow.errInvalidAmount"));
    // Both limits are inclusive. With a minimum of 2500 and 8000 available, 2500 and 8000 pass,
    // while 2499 and 8001 are refused.
    if (*cents < affiliate()->minWithdrawCents())
        return affText(QStringLiteral("affiliate.withdrawFlow.errBelowMin"), {{QStringLiteral("amount"), affMoney(affiliate()->minWithdrawCents())}});
    if (*cents > affiliate()->availableCents())
        return affText(QStringLiteral("affiliate.withdrawFlow.errAboveAvailable"), {{QStringLiteral("amount"), affMoney(affiliate()->availableCents())}});
    const auto type = effectiveType();
    if (!type || !affiliate()->methodOf(*type))
        return affText(QStringLiteral("affiliate.withdrawFlow.errNoMethod"));
    return {};
}

QString AffiliateWithdrawModel::methodNotice() const
{
    const auto type = effectiveType();
    if (!affiliate() || !type)
        return {};
    const auto method = affiliate()->methodOf(*type);
    if (!method)
        return {};
    // Checked before the cooldown, so that no waiting time is given for a method that would still
    // be unusable afterwards.
    if (!method->usable)
        return affText(QStringLiteral("affiliate.withdrawFlow.ibanUnsupported"));
    if (method->coolingDown())
        return affText(QStringLiteral("affiliate.withdrawFlow.cooldown"), {{QStringLiteral("time"), affDateTime(method->cooldownUntil)}});
    return {};
}

bool AffiliateWithdrawModel::canContinue() const
{
    // The amount is parsed separately because validation() is also empty for a blank field, which
    // would otherwise pass.
    return parseWithdrawCents(m_amountText).has_value() && validation().isEmpty() && methodNotice().isEmpty();
}

bool AffiliateWithdrawModel::continueEnabled() const
{
    // Adds to canContinue() the conditions outside the form: no request of this model is running,
    // and the account has no withdrawal in progress.
    return affiliate() && canContinue() && !m_busy && !affiliate()->inProgress;
}

QString AffiliateWithdrawModel::inProgressText() const
{
    if (!affiliate() || !affiliate()->inProgress)
        return {};
    return affText(QStringLiteral("affiliate.dash.inProgress"), {{QStringLiteral("reference"), affiliate()->inProgress->reference}});
}

QString AffiliateWithdrawModel::subtitle() const
{
    if (!affiliate())
        return {};
    return affText(QStringLiteral("affiliate.withdrawFlow.availableLine"),
                   {{QStringLiteral("amount"), affMoney(affiliate()->availableCents())},
                    {QStringLiteral("min"), affMoney(affiliate()->minWithdrawCents())}});
}

QVariantList AffiliateWithdrawModel::chips() const
{
    if (!affiliate())
        return {};
    // Text that does not parse counts as 0 cents, which matches neither fixed preset.
    const qint64 parsed = parseWithdrawCents(m_amountText).value_or(0);
    const qint64 minimum = affiliate()->minWithdrawCents();
    const qint64 available = affiliate()->availableCents();
    QVariantList out;
    // A chip is selected by comparing cents, not by remembering a tap, so typing the same amount
    // marks it too. With a minimum of 3000 and 8000 available, $25 is disabled while $50 and the
    // last chip, worth 8000, are enabled. With exactly 5000 available and 50 typed, both $50 and
    // the last chip are marked.
    const auto chip = [&](const QString &label, qint64 cents) {
        out.append(QVariantMap{{QStringLiteral("label"), label},
                               {QStringLiteral("key"), QStringLiteral("wd-chip-") + label},
                               {QStringLiteral("cents"), cents},
                               {QStringLiteral("selected"), parsed == cents},
                               {QStringLiteral("enabled"), !m_quoting && cents >= minimum && cents <= available}});
    };
    chip(QStringLiteral("$25"), 2500);
    chip(QStringLiteral("$50"), 5000);
    chip(affText(QStringLiteral("affiliate.withdrawFlow.max")), available);
    return out;
}

QVariantList AffiliateWithdrawModel::payTo() const
{
    if (!affiliate())
        return {};
    const auto effective = effectiveType();
    QVariantList rows;
    // Both types are listed whether or not the account has them; a missing one shows the "not set"
    // text and a link to add it.
    for (const QString &type : {QStringLiteral("bank"), QStringLiteral("paypal")}) {
        const auto method = affiliate()->methodOf(type);
        QString extra;
        const QString fee = affFeeText(feeOf(*affiliate(), type));
        if (type == QStringLiteral("bank")) {
            // The bank row carries this note whatever the fee, so its extra part is never built
            // from the fee alone.
            extra = affText(QStringLiteral("affiliate.withdrawFlow.usOnly"));
            if (!fee.isEmpty())
                extra += kDot + fee;
        } else {
            extra = fee;
        }
        // The detail is label, holder, then the extra part, joined by dots. Absent parts are left
        // out before joining, so no dot stands alone.
        QStringList detail{method ? method->label : affText(QStringLiteral("affiliate.withdrawFlow.notSet"))};
        if (method && method->holder)
            detail.append(*method->holder);
        if (!extra.isEmpty())
            detail.append(extra);
        // A row is marked only if its method exists, even when its type is the effective one.
        rows.append(QVariantMap{
            {QStringLiteral("type"), type},
            {QStringLiteral("title"), methodName(type)},
            {QStringLiteral("detail"), detail.join(kDot)},
            {QStringLiteral("marked"), method.has_value() && effective == type},
            {QStringLiteral("link"), method ? affText(QStringLiteral("affiliate.withdrawFlow.change")) : affText(QStringLiteral("affiliate.withdrawFlow.add"))},
        });
    }
    return rows;
}

bool AffiliateWithdrawModel::showReceive() const
{
    const auto type = effectiveType();
    // Without a fee rule the typed amount is also what arrives, so it can be shown before the
    // server is asked. No effective type counts as no rule.
    return affiliate() && noFeeRule(type ? feeOf(*affiliate(), *type) : std::nullopt);
}

// The typed amount with nothing taken off, so it holds only where showReceive() is true. Text that
// does not parse shows as $0.00.
QString AffiliateWithdrawModel::receive() const { return affMoney(parseWithdrawCents(m_amountText).value_or(0)); }

QVariantMap AffiliateWithdrawModel::review() const
{
    if (!m_snapshot || !affiliate())
        return {};
    // Everything about the request comes from the snapshot, so the review shows what confirm()
    // will send, while arrival time, balance and maturity days are the account's current ones.
    const WithdrawSnapshot &s = *m_snapshot;
    const qint64 fee = s.quote.feeCents;
    // For 10000 cents with a fee of 250 the lines read "$100.00", "−$2.50" and "$97.50".
    // runQuote() makes a snapshot only when the fee is below the amount, so the net is at least
    // one cent.
    const qint64 net = s.amountCents - fee;
    QStringList payTo{s.method.label};
    if (s.method.holder)
        payTo.append(*s.method.holder);
    QVariantList lines{line(affText(QStringLiteral("affiliate.withdrawFlow.amount")), affMoney(s.amountCents))};
    if (fee > 0)
        lines.append(line(affText(QStringLiteral("affiliate.withdrawFlow.fee")), kMinus + affMoney(fee)));
    lines.append(line(affText(QStringLiteral("affiliate.withdrawFlow.youReceive")), affMoney(net), true));
    if (affiliate()->payoutEta && !affiliate()->payoutEta->trimmed().isEmpty())
        lines.append(line(affText(QStringLiteral("affiliate.withdrawFlow.arrives")), *affiliate()->payoutEta, false, false));
    // The whole amount leaves the balance and the fee is part of it, so the fee is not taken off
    // again: 25000 available less 10000 leaves "$150.00".
    lines.append(line(affText(QStringLiteral("affiliate.withdrawFlow.leftInBalance")), affMoney(affiliate()->availableCents() - s.amountCents)));
    return {
        {QStringLiteral("payToName"), methodName(s.method.type)},
        {QStringLiteral("payToLabel"), payTo.join(kDot)},
        {QStringLiteral("payToMono"), !s.method.isPaypal()},
        {QStringLiteral("lines"), lines},
        {QStringLiteral("matureNote"), affText(QStringLiteral("affiliate.withdrawFlow.matureNote"), {{QStringLiteral("days"), affiliate()->matureDays}})},
        {QStringLiteral("confirm"), affText(QStringLiteral("affiliate.withdrawFlow.confirm"), {{QStringLiteral("amount"), affMoney(net)}})},
    };
}

QVariantMap AffiliateWithdrawModel::done() const
{
    if (m_step != 2)
        return {};
    // The amount from the snapshot serves only when there is no withdrawal record to read.
    qint64 amount = m_snapshot ? m_snapshot->amountCents : 0;
    // The server's net amount wins; without one it is worked out, so 10000 less a fee of 250 gives
    // 9750.
    if (m_result)
        amount = m_result->netCents.value_or(m_result->amountCents - m_result->feeCents);
    QString method;
    if (m_snapshot)
        method = methodName(m_snapshot->method.type) + QLatin1Char(' ') + m_snapshot->method.label;
    QString body = affText(QStringLiteral("affiliate.withdrawFlow.doneBody"), {{QStringLiteral("amount"), affMoney(amount)}, {QStringLiteral("method"), method}});
    if (m_result && m_result->eta && !m_result->eta->trimmed().isEmpty())
        body += QLatin1Char(' ') + *m_result->eta;
    QVariantMap out{{QStringLiteral("body"), body}, {QStringLiteral("hasSteps"), m_result.has_value()}};
    // Without a record there is no reference and no dates, so the map ends with the body, and
    // hasSteps tells the page not to expect the other keys.
    if (!m_result)
        return out;
    const api::AffiliateWithdrawal &w = *m_result;
    const bool rejected = w.status == QStringLiteral("rejected");
    out[QStringLiteral("header")] = affText(QStringLiteral("affiliate.withdrawFlow.statusHeader"), {{QStringLiteral("reference"), w.reference}});
    if (w.feeCents > 0)
        out[QStringLiteral("feeLine")] = affText(QStringLiteral("affiliate.withdrawFlow.feeAndReceived"),
                                                 {{QStringLiteral("fee"), affMoney(w.feeCents)},
                                                  {QStringLiteral("net"), affMoney(w.netCents.value_or(w.amountCents - w.feeCents))}});
    QVariantList steps;
    // A step counts as done exactly when it has a time; otherwise the waiting text takes the place
    // of the date. The key doubles as the last part of the translation path, so it must be one
    // that exists under affiliate.status.
    const auto stepOf = [&](const QString &key, const std::optional<QDateTime> &time, bool danger) {
        steps.append(QVariantMap{{QStringLiteral("label"), affText(QStringLiteral("affiliate.status.") + key)},
                                 {QStringLiteral("time"), time ? affDate(time) : affText(QStringLiteral("affiliate.withdrawFlow.waiting"))},
                                 {QStringLiteral("done"), time.has_value()},
                                 {QStringLiteral("danger"), danger}});
    };
    stepOf(QStringLiteral("requested"), w.requestedAt, false);
    // A request rejected before approval skips this step, which could otherwise only show as
    // waiting. The rows are then requested and rejected; after an approval they are requested,
    // approved and rejected; in the normal course requested, approved and paid.
    if (!(rejected && !w.approvedAt))
        stepOf(QStringLiteral("approved"), w.approvedAt, false);
    if (rejected)
        stepOf(QStringLiteral("rejected"), w.rejectedAt, true);
    else
        stepOf(QStringLiteral("paid"), w.paidAt, false);
    out[QStringLiteral("steps")] = steps;
    if (rejected && w.rejectionReason)
        out[QStringLiteral("rejected")] = affText(QStringLiteral("affiliate.withdrawFlow.rejectedReason"), {{QStringLiteral("reason"), *w.rejectionReason}});
    return out;
}

QVariantMap AffiliateWithdrawModel::texts() const
{
    return {
        {QStringLiteral("title"), affText(QStringLiteral("affiliate.withdrawFlow.title"))},
        {QStringLiteral("amountHeader"), affText(QStringLiteral("affiliate.withdrawFlow.amountHeader"))},
        {QStringLiteral("payTo"), affText(QStringLiteral("affiliate.withdrawFlow.payTo"))},
        {QStringLiteral("youReceive"), affText(QStringLiteral("affiliate.withdrawFlow.youReceive"))},
        {QStringLiteral("continue"), affText(QStringLiteral("affiliate.withdrawFlow.continueBtn"))},
        {QStringLiteral("reviewTitle"), affText(QStringLiteral("affiliate.withdrawFlow.reviewTitle"))},
        {QStringLiteral("reviewIntro"), affText(QStringLiteral("affiliate.withdrawFlow.reviewIntro"))},
        {QStringLiteral("edit"), affText(QStringLiteral("affiliate.withdrawFlow.edit"))},
        {QStringLiteral("doneTitle"), affText(QStringLiteral("affiliate.withdrawFlow.doneTitle"))},
        {QStringLiteral("backToAffiliate"), affText(QStringLiteral("affiliate.withdrawFlow.backToAffiliate"))},
    };
}

void AffiliateWithdrawModel::takeChip(qint64 cents)
{
    if (!m_quoting)
        setAmountText(centsAsAmountText(cents));
}

void AffiliateWithdrawModel::pick(const QString &type)
{
    if (m_quoting || !affiliate())
        return;
    // A type without a method cannot be paid to, so its form opens and the earlier pick stays as
    // it was.
    if (!affiliate()->methodOf(type)) {
        editMethod(type);
        return;
    }
    m_selected = type;
    emit changed();
}

void AffiliateWithdrawModel::editMethod(const QString &type)
{
    // The type becomes part of the route, so only the two types with a payout page are let
    // through.
    if (!m_quoting && (type == QStringLiteral("bank") || type == QStringLiteral("paypal")))
        push(QStringLiteral("/affiliate/payout/") + type);
}

void AffiliateWithdrawModel::proceed()
{
    const std::optional<qint64> cents = parseWithdrawCents(m_amountText);
    const auto type = effectiveType();
    // The page can call this whatever its button shows, so the conditions are checked again.
    // continueEnabled() also ensures that the account is there for the line below.
    if (!cents || !type || m_quoting || !continueEnabled())
        return;
    const auto method = affiliate()->methodOf(*type);
    if (!method)
        return;
    runQuote(*cents, *method);
}

// Both arguments come by value because the coroutine goes on after proceed() has returned and its
// locals are gone.
QCoro::Task<> AffiliateWithdrawModel::runQuote(qint64 cents, api::AffiliatePayoutMethod method)
{
    // Each quote takes the next number. An answer whose number is no longer the current one
    // returns without touching the busy marks, which by then belong to the newer quote.
    const int generation = ++m_quoteGeneration;
    m_quoting = true;
    m_busy = true;
    m_error.reset();
    // The old snapshot goes before the request starts, so an earlier fee cannot be confirmed while
    // a new one is on its way.
    m_snapshot.reset();
    emit changed();
    QPointer<AffiliateWithdrawModel> self(this);
    const auto actions = container().read(affiliateActionsProvider);
    std::optional<api::AffiliateWithdrawQuote> quote;
    std::exception_ptr failure;
    try {
        auto asking = actions->quoteWithdrawal(cents, method.type);
        quote = co_await std::move(asking);
    } catch (...) {
        // The exception is kept instead of handled here, so that the check that the model still
        // exists comes first for both outcomes.
        failure = std::current_exception();
    }
    if (!self || generation != m_quoteGeneration)
        co_return;
    if (quote) {
        // A quote is used only if it still fits the form. If the amount or the pick has changed,
        // it is dropped without an error and the user stays on the amount step. No pick counts as
        // unchanged.
        const bool sameAmount = parseWithdrawCents(m_amountText) == cents;
        const bool sameMethod = !m_selected || *m_selected == method.type;
        if (sameAmount && sameMethod) {
            // Something must be left to pay out: for 2500 cents a fee of 2499 passes, while 2500
            // gives the error.
            if (quote->feeCents < cents) {
                // The key is made once per review and not per tap, so confirming again after a
                // failure repeats the same key and the server can tell it from a second
                // withdrawal.
                m_snapshot = WithdrawSnapshot{cents, method, *quote, affNewKey()};
                m_step = 1;
            } else {
                m_error = affText(QStringLiteral("affiliate.withdrawFlow.errFeeTooHigh"));
            }
        }
    } else {
        m_error = isAffiliateFrozenError(failure) ? affText(QStringLiteral("affiliate.home.frozen"))
                                                  : affText(QStringLiteral("affiliate.withdrawFlow.quoteFailed"));
    }
    m_quoting = false;
    m_busy = false;
    emit changed();
}

void AffiliateWithdrawModel::confirm()
{
    // The busy mark makes a second tap while one request runs do nothing.
    if (!m_snapshot || m_busy)
        return;
    runConfirm(*m_snapshot);
}

QCoro::Task<> AffiliateWithdrawModel::runConfirm(WithdrawSnapshot snapshot)
{
    m_busy = true;
    m_error.reset();
    emit changed();
    QPointer<AffiliateWithdrawModel> self(this);
    const auto actions = container().read(affiliateActionsProvider);
    std::optional<api::AffiliateWithdrawResult> result;
    std::exception_ptr failure;
    try {
        auto sending = actions->withdraw(snapshot.amountCents, snapshot.idempotencyKey, snapshot.method.type);
        result = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    // The model may be destroyed during the request, so no member is touched before this check.
    if (!self)
        co_return;
    // Only a result moves on to step 2. After a failure the step and the snapshot stay, so the
    // user can confirm again from the same review.
    if (result) {
        m_result = result->withdrawal;
        m_step = 2;
    } else {
        // Thrown again just to sort it by type: an API error gets its own wording or the frozen
        // notice, anything else the general failure text.
        try {
            std::rethrow_exception(failure);
        } catch (const api::OstrelApiException &) {
            m_error = isAffiliateFrozenError(failure) ? affText(QStringLiteral("affiliate.home.frozen")) : ui::friendlyErrorText(failure);
        } catch (...) {
            m_error = affText(QStringLiteral("affiliate.withdrawFlow.failed"));
        }
    }
    m_busy = false;
    emit changed();
}

void AffiliateWithdrawModel::edit()
{
    // A confirmation already sent cannot be edited. Dropping the snapshot now would also take away
    // the method that done() names.
    if (m_busy && m_step == 1)
        return;
    // The key goes with the snapshot, so the next review is a new request. The typed amount and
    // the pick stay for editing.
    m_snapshot.reset();
    m_error.reset();
    m_step = 0;
    emit changed();
}

void AffiliateWithdrawModel::back()
{
    // Asks step() and not m_step, so that a review without a snapshot closes the page like the
    // amount step it is shown as.
    if (step() == 1)
        edit();
    else
        close();
}

}  // namespace ostrel::affiliate
