/*
 * Drives the pages that list, show, add, change and remove the PayPal and bank payout methods. The
 * list and detail models compute their rows from the base class's account on each read, and adding
 * or changing leads to the form routes. The two forms write every edit both to their own fields
 * and to a kept draft taken from a provider, so a form opened again starts from that draft. Their
 * requests run as coroutines through submit(), with refusals turned into texts for the user. A
 * successful save or confirmation empties the draft, shows a toast and closes the page.
 */
#include "features/affiliate/presentation/affiliate_payout_models.h"

#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/domain/affiliate_rules.h"
#include "features/affiliate/presentation/affiliate_ui.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QPointer>
#include <QRegularExpression>

namespace ostrel::affiliate {

namespace {

// Middle dot with a blank on both sides, set between a method's label and its holder.
const QString kDot = QStringLiteral(" \u00b7 ");

QString trimmedOf(const QString &text) { return text.trimmed(); }

bool hasEmailShape(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return shape.match(text.trimmed()).hasMatch();
}

}  // namespace

// An empty result means the method is ready, and rows() relies on that. Not being usable is tested
// first, so a method that is also cooling down is not given a time after which it would seem to
// work.
QString payoutMethodStatus(const api::AffiliatePayoutMethod &method)
{
    if (!method.usable)
        return affText(QStringLiteral("affiliate.payoutMethods.notUsable"));
    if (method.coolingDown())
        return affText(QStringLiteral("affiliate.payoutMethods.usableAfter"), {{QStringLiteral("time"), affDateTime(method.cooldownUntil)}});
    return {};
}

// Payout methods list.

AffiliatePayoutMethodsModel::AffiliatePayoutMethodsModel(core::ProviderContainer &container, AffiliateNavigation navigation,
                                                         QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent)
{
}

// Builds the list anew on each read, so it follows the account and the language without a cache.
// It is empty while no account is loaded as well as when nothing is saved.
QVariantList AffiliatePayoutMethodsModel::saved() const
{
    QVariantList out;
    if (!affiliate())
        return out;
    for (const api::AffiliatePayoutMethod &method : savedMethodsInOrder(*affiliate())) {
        QString label = method.label;
        // The holder is optional; without one the label stands alone, with no dangling dot.
        if (method.holder)
            label += kDot + *method.holder;
        out.append(QVariantMap{{QStringLiteral("type"), method.type},
                               {QStringLiteral("name"), methodName(method.type)},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("status"), payoutMethodStatus(method)},
                               {QStringLiteral("icon"), method.isPaypal() ? QStringLiteral("mail") : QStringLiteral("card")}});
    }
    return out;
}

QVariantList AffiliatePayoutMethodsModel::missing() const
{
    QVariantList out;
    // The account goes in as a pointer that is null until it has loaded, so this list, unlike
    // saved(), has no early return of its own.
    for (const QString &type : missingMethodTypes(affiliate())) {
        out.append(QVariantMap{{QStringLiteral("type"), type},
                               {QStringLiteral("label"), type == QStringLiteral("paypal") ? affText(QStringLiteral("affiliate.payoutMethods.addPaypal"))
                                                                                          : affText(QStringLiteral("affiliate.payoutMethods.addBank"))}});
    }
    return out;
}

QVariantMap AffiliatePayoutMethodsModel::texts() const
{
    return {{QStringLiteral("title"), affText(QStringLiteral("affiliate.payoutMethods.title"))},
            {QStringLiteral("intro"), affText(QStringLiteral("affiliate.payoutMethods.intro"))},
            {QStringLiteral("note"), affText(QStringLiteral("affiliate.payoutMethods.note"))}};
}

// The type arrives from the view and becomes part of a route, so anything but the two known names
// is dropped. Looking at a method also works offline.
void AffiliatePayoutMethodsModel::openMethod(const QString &type)
{
    if (type == QStringLiteral("bank") || type == QStringLiteral("paypal"))
        push(QStringLiteral("/affiliate/payout-methods/") + type);
}

// Leads to the form route "/affiliate/payout/", not to the detail route
// "/affiliate/payout-methods/" that openMethod() uses. Nothing happens offline, since a form needs
// the server to save.
void AffiliatePayoutMethodsModel::add(const QString &type)
{
    if (!offline() && (type == QStringLiteral("bank") || type == QStringLiteral("paypal")))
        push(QStringLiteral("/affiliate/payout/") + type);
}

// Payout method detail.

AffiliatePayoutMethodDetailModel::AffiliatePayoutMethodDetailModel(core::ProviderContainer &container,
                                                                   AffiliateNavigation navigation, QString type, QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent), m_type(std::move(type))
{
}

// Looks the method up afresh each time, so a reloaded account shows at once. An empty result
// covers both an account that is not loaded and a type that is not saved.
std::optional<api::AffiliatePayoutMethod> AffiliatePayoutMethodDetailModel::method() const
{
    return affiliate() ? affiliate()->methodOf(m_type) : std::nullopt;
}

// Gives no rows without a saved method. Otherwise the label row comes first and the status row
// last; a bank account with a known holder has a third row between them, so the list has two or
// three rows.
QVariantList AffiliatePayoutMethodDetailModel::rows() const
{
    const auto shown = method();
    if (!shown)
        return {};
    // The flags concern the status row only: status marks the row as one, ok tells whether the
    // method is ready. Plain rows leave both false.
    const auto row = [](const QString &label, const QString &value, bool status = false, bool ok = false) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("status"), status}, {QStringLiteral("ok"), ok}};
    };
    QVariantList out{row(shown->isPaypal() ? affText(QStringLiteral("affiliate.payoutMethods.email")) : affText(QStringLiteral("affiliate.payoutMethods.account")),
                         shown->label)};
    if (!shown->isPaypal() && shown->holder)
        out.append(row(affText(QStringLiteral("affiliate.payoutMethods.holder")), *shown->holder));
    const QString status = payoutMethodStatus(*shown);
    // The empty status of a ready method is replaced by a text here, while ok is still taken from
    // the empty string. A method that is cooling down therefore shows its time with ok false.
    out.append(row(affText(QStringLiteral("affiliate.payoutMethods.status")),
                   status.isEmpty() ? affText(QStringLiteral("affiliate.payoutMethods.ready")) : status, true, status.isEmpty()));
    return out;
}

// The same button adds or changes, and change() opens the same form for both; only the wording
// depends on whether a method is saved.
QString AffiliatePayoutMethodDetailModel::changeLabel() const
{
    const bool paypal = m_type == QStringLiteral("paypal");
    if (!hasMethod())
        return paypal ? affText(QStringLiteral("affiliate.payoutMethods.addPaypal")) : affText(QStringLiteral("affiliate.payoutMethods.addBank"));
    return paypal ? affText(QStringLiteral("affiliate.payoutMethods.changePaypal")) : affText(QStringLiteral("affiliate.payoutMethods.changeBank"));
}

QString AffiliatePayoutMethodDetailModel::removeBody() const
{
    QString body = affText(QStringLiteral("affiliate.payoutMethod.removeBody"));
    // An open payout request adds one more sentence to the question, so the user learns about it
    // before removing the method.
    if (affiliate() && affiliate()->inProgress)
        body += QLatin1Char(' ') + affText(QStringLiteral("affiliate.payoutMethods.removeOpenNote"));
    return body;
}

QVariantMap AffiliatePayoutMethodDetailModel::texts() const
{
    return {{QStringLiteral("title"), methodName(m_type)},
            {QStringLiteral("notSet"), affText(QStringLiteral("affiliate.withdrawFlow.notSet"))},
            {QStringLiteral("note"), affText(QStringLiteral("affiliate.payoutMethods.note"))},
            {QStringLiteral("removeMethod"), affText(QStringLiteral("affiliate.payoutMethods.removeMethod"))},
            {QStringLiteral("removeTitle"), affText(QStringLiteral("affiliate.payoutMethod.removeTitle"))},
            {QStringLiteral("remove"), affText(QStringLiteral("affiliate.payoutMethod.remove"))},
            {QStringLiteral("cancel"), affText(QStringLiteral("common.cancel"))}};
}

void AffiliatePayoutMethodDetailModel::change()
{
    if (!offline())
        push(QStringLiteral("/affiliate/payout/") + m_type);
}

// The view may call this whatever state its button shows, so the conditions are tested again.
// m_removing keeps a second tap from sending a second delete while the first one runs.
void AffiliatePayoutMethodDetailModel::remove()
{
    if (offline() || !hasMethod() || m_removing)
        return;
    runRemove();
}

QCoro::Task<> AffiliatePayoutMethodDetailModel::runRemove()
{
    m_removing = true;
    emit changed();
    // The page can be closed while the server answers. The guarded pointer turns null once the
    // model is destroyed, and after the co_await it has to be tested before any member is touched.
    QPointer<AffiliatePayoutMethodDetailModel> self(this);
    // Held in the coroutine's own frame, so the call does not depend on the model after it is
    // suspended.
    const auto actions = container().read(affiliateActionsProvider);
    try {
        auto removing = actions->deletePayoutMethod(m_type);
        co_await std::move(removing);
    } catch (...) {
        // On failure the flag is cleared so that the user can try again, and the page stays open
        // with the error as a toast. If the model is gone there is nobody to tell.
        if (self) {
            m_removing = false;
            emit changed();
            emit toast(ui::friendlyErrorText(std::current_exception()), QStringLiteral("error"));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_removing = false;
    emit changed();
    // Kept as the last step, as leaving the page may end the model's life.
    close();
}

// PayPal form.

AffiliatePaypalModel::AffiliatePaypalModel(core::ProviderContainer &container, AffiliateNavigation navigation,
                                           ui::UiTimerSource *timers, QObject *parent)
    : AffiliateFormModel(container, std::move(navigation), parent), m_timers(timers ? timers : &ui::UiTimerSource::system()),
      m_kept(container.read(affiliatePaypalKeptProvider)), m_email(m_kept->email), m_code(m_kept->code),
      m_sentTo(m_kept->sentTo)
{
}

void AffiliatePaypalModel::setEmail(const QString &email)
{
    // Writing the same text again emits nothing, which keeps a field bound in both directions from
    // going round in circles. A real change goes to the draft too, so it outlives this form.
    if (email != m_email) {
        m_email = email;
        m_kept->email = email;
        emit changed();
    }
}

// Keeps the first six ASCII digits and drops everything else, so a pasted "12 34-567" becomes
// "123456".
void AffiliatePaypalModel::setCode(const QString &code)
{
    QString digits;
    for (const QChar c : code) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < 6)
            digits.append(c);
    }
    if (digits != m_code) {
        m_code = digits;
        m_kept->code = digits;
        // Covers input that is filtered back to the same code: with "12" kept, typing "12a"
        // changes nothing here, but without this signal the field would go on showing the "a".
        emit changed();
    } else if (digits != code) {
        emit changed();  // the field shows the kept digits again
    }
}

// Counts down by calling itself once a second: from 3 it goes to 2, 1 and 0, and at 0 no new timer
// is started. Negative input counts as 0. Each step emits changed, as the labels and the send
// button depend on the number.
void AffiliatePaypalModel::setCooldown(int seconds)
{
    m_cooldown = std::max(0, seconds);
    // The old timer is dropped before a new one starts; otherwise a new cooldown would run beside
    // the previous countdown and the seconds would fall too fast.
    m_tick.reset();
    if (m_cooldown > 0) {
        // The timer callback holds a guarded pointer, so a tick that comes after the form is gone
        // does nothing.
        QPointer<AffiliatePaypalModel> self(this);
        m_tick = m_timers->start(std::chrono::seconds(1), [self] {
            if (self)
                self->setCooldown(self->m_cooldown - 1);
        });
    }
    emit changed();
}

// An empty field is not reported as an error; the send button simply stays off until there is an
// address of the right shape.
QString AffiliatePaypalModel::emailError() const
{
    const QString trimmed = trimmedOf(m_email);
    return !trimmed.isEmpty() && !hasEmailShape(trimmed) ? affText(QStringLiteral("affiliate.payoutMethod.errEmail")) : QString();
}

bool AffiliatePaypalModel::sendEnabled() const { return hasEmailShape(m_email) && m_cooldown == 0 && !busy(); }

QString AffiliatePaypalModel::sendLabel() const
{
    // While the cooldown runs both labels show the same countdown; they differ only at zero, where
    // this one offers a first code and resendLabel() a further one.
    return m_cooldown < 1 ? affText(QStringLiteral("affiliate.payoutMethod.sendCode"))
                          : affText(QStringLiteral("affiliate.payoutMethod.resendIn"), {{QStringLiteral("seconds"), m_cooldown}});
}

QString AffiliatePaypalModel::resendLabel() const
{
    return m_cooldown < 1 ? affText(QStringLiteral("affiliate.payoutMethod.resendCode"))
                          : affText(QStringLiteral("affiliate.payoutMethod.resendIn"), {{QStringLiteral("seconds"), m_cooldown}});
}

// Only a complete code can be confirmed: setCode() lets at most six digits through, and five are
// still too few here.
bool AffiliatePaypalModel::confirmEnabled() const
{
    static const QRegularExpression six(QStringLiteral("^\\d{6}$"));
    return six.match(m_code.trimmed()).hasMatch() && !busy();
}

bool AffiliatePaypalModel::hasCurrent() const { return affiliate() && affiliate()->methodOf(QStringLiteral("paypal")); }

// hasCurrent() comes first because it covers both the missing account and the missing method; the
// dereference behind it would be invalid in either case.
QString AffiliatePaypalModel::currentLabel() const
{
    return hasCurrent() ? affiliate()->methodOf(QStringLiteral("paypal"))->label : QString();
}

bool AffiliatePaypalModel::currentConfirmed() const
{
    return hasCurrent() && affiliate()->methodOf(QStringLiteral("paypal"))->verified;
}

// The fee sentence is added only if there is a fee text, so an account that is not loaded leaves
// the general note without a stray full stop.
QString AffiliatePaypalModel::note() const
{
    QString note = affText(QStringLiteral("affiliate.payoutMethod.changeNote"));
    const QString fee = affiliate() ? affFeeText(feeOf(*affiliate(), QStringLiteral("paypal"))) : QString();
    if (!fee.isEmpty())
        note += QLatin1Char(' ') + fee + QLatin1Char('.');
    return note;
}

QVariantMap AffiliatePaypalModel::texts() const
{
    // One map serves both steps of the form. The intro dereferences m_sentTo in the code step, so
    // codeStep() may be true only while that address is set.
    return {{QStringLiteral("title"), codeStep() ? affText(QStringLiteral("affiliate.payoutMethod.verifyTitle"))
                                                 : affText(QStringLiteral("affiliate.payoutMethod.paypalTitle"))},
            {QStringLiteral("intro"), codeStep() ? affText(QStringLiteral("affiliate.payoutMethod.codeSent"), {{QStringLiteral("email"), *m_sentTo}})
                                                 : affText(QStringLiteral("affiliate.payoutMethod.paypalIntroP"))},
            {QStringLiteral("current"), affText(QStringLiteral("affiliate.payoutMethod.current"))},
            {QStringLiteral("confirmed"), QStringLiteral("\u2713 ") + affText(QStringLiteral("affiliate.payoutMethod.confirmed"))},
            {QStringLiteral("newEmail"), affText(QStringLiteral("affiliate.payoutMethod.newEmail"))},
            {QStringLiteral("changeEmail"), affText(QStringLiteral("affiliate.payoutMethod.changeEmail"))},
            {QStringLiteral("confirm"), affText(QStringLiteral("affiliate.payoutMethod.confirmCode"))}};
}

// Turns the reason in a refusal into a text of this form. An error without a reason compares
// unequal to all of them and ends at the friendly text, as an unknown reason does.
QString AffiliatePaypalModel::payoutErrorText(const std::exception_ptr &error) const
{
    const std::optional<QString> reason = refusalReason(error);
    if (reason == QStringLiteral("invalid_email"))
        return affText(QStringLiteral("affiliate.payoutMethod.errEmail"));
    if (reason == QStringLiteral("wrong")) {
        // Stays 0 if the server sends no numeric count; with "attempts_left": 2 the text gets 2.
        qint64 left = 0;
        try {
            // The exception pointer cannot be looked into directly, so the error is thrown again
            // here and caught by its type to reach the problem's JSON.
            std::rethrow_exception(error);
        } catch (const api::OstrelApiException &refusal) {
            const api::Json &raw = refusal.problem().raw;
            if (raw.is_object() && raw.contains("attempts_left") && raw["attempts_left"].is_number())
                left = raw["attempts_left"].get<qint64>();
        } catch (...) {
        }
        return affText(QStringLiteral("affiliate.payoutMethod.errWrong"), {{QStringLiteral("count"), left}});
    }
    if (reason == QStringLiteral("locked"))
        return affText(QStringLiteral("affiliate.payoutMethod.errLocked"));
    // An expired code and one that does not exist share a text, since the user needs a new code in
    // both cases.
    if (reason == QStringLiteral("expired") || reason == QStringLiteral("no_code"))
        return affText(QStringLiteral("affiliate.payoutMethod.errExpired"));
    if (reason == QStringLiteral("too_soon"))
        return affText(QStringLiteral("affiliate.payoutMethod.errTooSoon"));
    if (reason == QStringLiteral("daily_limit"))
        return affText(QStringLiteral("affiliate.payoutMethod.errDaily"));
    return ui::friendlyErrorText(error);
}

void AffiliatePaypalModel::send()
{
    // The code step's resend link shares this, with the cooldown as its guard.
    if (busy() || m_cooldown > 0 || !hasEmailShape(m_email))
        return;
    runSend();
}

QCoro::Task<> AffiliatePaypalModel::runSend()
{
    const auto actions = container().read(affiliateActionsProvider);
    // Taken before the first suspension, so typing during the request cannot change the address
    // that is sent.
    const QString email = m_email.trimmed();
    std::optional<api::AffiliatePaypalCodeSent> sent;
    // Sent, the code is awaited when the form opens again, also when it closed meanwhile.
    auto request = [actions, email, &sent, kept = m_kept]() -> QCoro::Task<void> {
        auto sending = actions->sendPaypalCode(email);
        sent = co_await std::move(sending);
        // Written inside the request and through the captured draft, not through the model, so it
        // takes place even if the form has gone by then.
        kept->sentTo = sent->sentTo;
        // A code typed earlier belongs to an earlier message and would be wrong for the new one.
        kept->code.clear();
    };
    auto running = submit(request, [this](const std::exception_ptr &error) { return std::optional(payoutErrorText(error)); });
    const bool done = co_await std::move(running);
    // The form's own copies follow only after success; on failure the entered address and code
    // stay as they are. The address shown is the one the server returned, not the one typed.
    if (done) {
        m_sentTo = sent->sentTo;
        m_code.clear();
        // Starts the wait the server asked for. It also emits changed, which covers the two
        // assignments above, so it has to come after them.
        setCooldown(int(sent->resendAfter));
    }
}

void AffiliatePaypalModel::confirm()
{
    // Applies the same test as the button, so an incomplete code or a second tap during a request
    // sends nothing.
    if (!confirmEnabled())
        return;
    runConfirm();
}

QCoro::Task<> AffiliatePaypalModel::runConfirm()
{
    const auto actions = container().read(affiliateActionsProvider);
    const QString code = m_code.trimmed();
    // Confirmed, the address is no draft any more, also when the form closed meanwhile.
    auto request = [actions, code, kept = m_kept]() -> QCoro::Task<void> {
        auto confirming = actions->confirmPaypalCode(code);
        co_await std::move(confirming);
        *kept = {};
    };
    auto running = submit(request, [this](const std::exception_ptr &error) { return std::optional(payoutErrorText(error)); });
    const bool done = co_await std::move(running);
    if (done) {
        emit toast(affText(QStringLiteral("affiliate.payoutMethod.saved")), QStringLiteral("success"));
        close();
    }
}

// Goes back to the address step in the form and in the draft, since a draft that kept sentTo would
// open at the code step next time. The typed address stays for correction, and a running cooldown
// goes on.
void AffiliatePaypalModel::changeEmail()
{
    if (busy() || !m_sentTo)
        return;
    m_sentTo.reset();
    m_kept->sentTo.reset();
    emit changed();
}

// In the code step the first back only returns to the address; the next one leaves the page. The
// draft is updated as well, so opening the form again shows the step the user left.
void AffiliatePaypalModel::back()
{
    if (m_sentTo) {
        m_sentTo.reset();
        m_kept->sentTo.reset();
        emit changed();
        return;
    }
    close();
}

// Bank form.

AffiliateBankModel::AffiliateBankModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : AffiliateFormModel(container, std::move(navigation), parent),
      m_kept(container.read(affiliateBankKeptProvider)), m_holder(m_kept->holder), m_account(m_kept->account),
      m_routing(m_kept->routing)
{
}

// Like the other two setters below, stores the text as typed, in the field and in the draft.
// Blanks are trimmed only for the checks and for saving, so they do not vanish while the user
// types a name of two words.
void AffiliateBankModel::setHolder(const QString &text)
{
    if (text != m_holder) {
        m_holder = text;
        m_kept->holder = text;
        emit changed();
    }
}

void AffiliateBankModel::setAccount(const QString &text)
{
    if (text != m_account) {
        m_account = text;
        m_kept->account = text;
        emit changed();
    }
}

void AffiliateBankModel::setRouting(const QString &text)
{
    if (text != m_routing) {
        m_routing = text;
        m_kept->routing = text;
        emit changed();
    }
}

// Checks only that something plausible is there: "A " has one character after trimming and keeps
// the button off, "Al" is enough. Whether the numbers are valid is decided by the server, whose
// refusal goes through refusalLine().
bool AffiliateBankModel::saveEnabled() const
{
    return m_holder.trimmed().size() >= 2 && !m_account.trimmed().isEmpty() && !m_routing.trimmed().isEmpty() && !busy();
}

bool AffiliateBankModel::hasCurrent() const { return affiliate() && affiliate()->methodOf(QStringLiteral("bank")); }

QString AffiliateBankModel::currentLabel() const { return hasCurrent() ? affiliate()->methodOf(QStringLiteral("bank"))->label : QString(); }

QString AffiliateBankModel::currentHolder() const
{
    return hasCurrent() ? affiliate()->methodOf(QStringLiteral("bank"))->holder.value_or(QString()) : QString();
}

// False also when no bank account is saved or loaded, so it does not by itself mean that there is
// a usable one.
bool AffiliateBankModel::currentUnusable() const { return hasCurrent() && !affiliate()->methodOf(QStringLiteral("bank"))->usable; }

QVariantMap AffiliateBankModel::texts() const
{
    QVariantMap texts;
    // Each key serves twice, as the name the view reads and as the end of the translation key:
    // "save" becomes "affiliate.payoutMethod.save". A new entry must therefore exist under that
    // group; the IBAN text belongs to another one and is added separately.
    for (const char *key : {"bankTitle", "bankIntro", "current", "holder", "holderHelp", "accountNumber", "accountHelp",
                            "routingNumber", "routingHelp", "save"})
        texts.insert(QString::fromLatin1(key), affText(QStringLiteral("affiliate.payoutMethod.") + QString::fromLatin1(key)));
    texts.insert(QStringLiteral("ibanUnsupported"), affText(QStringLiteral("affiliate.withdrawFlow.ibanUnsupported")));
    return texts;
}

// Picks the text for a refused field, preferring a translated one. The server's own text is used
// only for fields this form does not know.
QString AffiliateBankModel::bankFieldText(const QString &field, const QString &typed, const QString &serverText)
{
    static const QRegularExpression blanksAndDashes(QStringLiteral("[\\s-]"));
    // Blanks and dashes are left out of the count, so a number typed in groups is not called too
    // long.
    const QString cleaned = QString(typed).remove(blanksAndDashes);
    if (field == QStringLiteral("holder_name"))
        return affText(QStringLiteral("affiliate.payoutMethod.errHolder"));
    if (field == QStringLiteral("account_number"))
        return affText(QStringLiteral("affiliate.payoutMethod.errAccount"));
    if (field == QStringLiteral("routing_number")) {
        // With nine characters the length is right, so the text speaks of the check instead: "123
        // 456-789" gets that one, while "1234 567" is told that it has 7.
        if (cleaned.size() == 9)
            return affText(QStringLiteral("affiliate.payoutMethod.errRoutingCheck"));
        return affText(QStringLiteral("affiliate.payoutMethod.errRoutingLength"), {{QStringLiteral("count"), cleaned.size()}});
    }
    return serverText;
}

void AffiliateBankModel::save()
{
    if (!saveEnabled())
        return;
    runSave();
}

QCoro::Task<> AffiliateBankModel::runSave()
{
    // Errors of the last attempt go first. Otherwise a corrected field would keep its message, and
    // refusalLine() would take the old entry for a new one and hold back the general text.
    m_fieldErrors.clear();
    const auto actions = container().read(affiliateActionsProvider);
    // The three values are copied before the request starts, so edits made while it runs affect
    // the form and not what is being saved.
    const QString account = m_account.trimmed();
    const QString holder = m_holder.trimmed();
    const QString routing = m_routing.trimmed();
    // Saved, the details are no draft any more, also when the form closed meanwhile.
    auto request = [actions, account, holder, routing, kept = m_kept]() -> QCoro::Task<void> {
        auto saving = actions->saveBankAccount(account, holder, routing);
        co_await std::move(saving);
        *kept = {};
    };
    auto running = submit(request, [this](const std::exception_ptr &error) { return refusalLine(error); });
    const bool done = co_await std::move(running);
    if (done) {
        emit toast(affText(QStringLiteral("affiliate.payoutMethod.saved")), QStringLiteral("success"));
        close();
    }
}

// Sorts a refusal into m_fieldErrors and returns the line for the whole form. No value means that
// at least one of the three fields has its own message, so a general line would only repeat it.
std::optional<QString> AffiliateBankModel::refusalLine(const std::exception_ptr &error)
{
    const auto *refusal = api::failureAs<api::OstrelApiException>(error);
    const api::Json &raw = refusal->problem().raw;
    const auto errors = raw.is_object() ? raw.find("errors") : raw.end();
    if (raw.is_object() && errors != raw.end() && errors->is_object()) {
        for (auto it = errors->begin(); it != errors->end(); ++it) {
            const QString field = QString::fromStdString(it.key());
            // The routing text counts what the user typed, so the current entry is passed along; a
            // field the form does not have passes an empty one.
            const QString typed = field == QStringLiteral("holder_name")      ? m_holder
                                  : field == QStringLiteral("account_number") ? m_account
                                  : field == QStringLiteral("routing_number") ? m_routing
                                                                              : QString();
            // An error may come as a string or as a list, of which the first string is taken:
            // ["too short", "bad"] gives "too short". Any other form, an empty list included, is
            // kept as its JSON text so that nothing is lost.
            QString serverText;
            if (it->is_string())
                serverText = QString::fromStdString(it->get<std::string>());
            else if (it->is_array() && !it->empty() && it->front().is_string())
                serverText = QString::fromStdString(it->front().get<std::string>());
            else
                serverText = QString::fromStdString(it->dump());
            m_fieldErrors.insert(field, bankFieldText(field, typed, serverText));
        }
    }
    // Refusals that name none of the three fields show the friendly message here.
    static const QStringList shown{QStringLiteral("holder_name"), QStringLiteral("account_number"), QStringLiteral("routing_number")};
    // A field unknown to the form is stored too but does not count here. If "country" is the only
    // one named, none of the three inputs would show it, so the friendly message is returned.
    const bool anyShown = std::any_of(shown.begin(), shown.end(), [this](const QString &f) { return m_fieldErrors.contains(f); });
    if (anyShown)
        return std::nullopt;
    return ui::friendlyErrorText(error);
}

}  // namespace ostrel::affiliate
