/*
 * Turns the affiliate value into the texts and enabled flags of the affiliate home page, and runs
 * its two requests, opting in and agreeing to the rules. The getters work out their result from
 * the current value on every call, so nothing they return has to be kept in step; a change only
 * has to emit `changed`. That same signal also feeds the retry model and starts or stops the
 * referrals subscription. Navigation methods check their condition again before they push a route.
 */
#include "features/affiliate/presentation/affiliate_home_model.h"

#include "features/affiliate/application/affiliate_providers.h"
#include "features/affiliate/domain/affiliate_rules.h"
#include "features/affiliate/presentation/affiliate_ui.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QPointer>

namespace ostrel::affiliate {

namespace {
const QString kDot = QStringLiteral(" \u00b7 ");
}

// The base class's `changed` drives `sync`, and the direct call at the end covers the value
// already there before any signal. The retry callback holds the container by reference, so the
// container has to outlive this model.
AffiliateHomeModel::AffiliateHomeModel(core::ProviderContainer &container, AffiliateNavigation navigation, QObject *parent)
    : AffiliatePageModel(container, std::move(navigation), parent)
{
    m_retry.setOnRetry([&container] { container.invalidate(affiliateProvider); });
    const auto sync = [this] {
        m_retry.setValue(affiliateValue());
        watchReferrals();
    };
    connect(this, &AffiliatePageModel::changed, this, sync);
    sync();
}

// Called on every `changed`, so it has to be cheap to repeat: it acts only when the enrolled state
// and `m_watchingReferrals` disagree.
void AffiliateHomeModel::watchReferrals()
{
    // The referrals are read only while the enrolled view shows.
    if (enrolled() && !m_watchingReferrals) {
        // Set before `listen`, because the callback emits `changed`, which leads back into this
        // method; with the flag still false, that would subscribe a second time.
        m_watchingReferrals = true;
        m_referralsWatch = container().listen(affiliateReferralsProvider, [this](const core::AsyncValue<api::AffiliateReferrals> &value) {
            // A loading or failed value leaves the last good figures in place, so the visitors
            // note doesn't lose its sales amount during a reload.
            if (value.hasValue() && !value.hasError())
                m_referrals = value.value();
            emit changed();
        });
    } else if (!enrolled() && m_watchingReferrals) {
        // Clearing the figures along with the subscription sends `visitorsNote` back to its
        // wording without sales and keeps old figures from showing at a later enrolment.
        m_watchingReferrals = false;
        m_referralsWatch = {};
        m_referrals.reset();
    }
}

bool AffiliateHomeModel::showReviewRules() const
{
    // False until the affiliate value is there, and also when it carries no rules at all; offline
    // hides the prompt because `agreeRules` would do nothing then.
    return affiliate() && affiliate()->rules && !affiliate()->rules->accepted && !offline();
}

bool AffiliateHomeModel::hasLink() const
{
    return affiliate() && affiliate()->referralLink && !affiliate()->referralLink->isEmpty();
}

QString AffiliateHomeModel::link() const { return hasLink() ? withoutWebScheme(*affiliate()->referralLink) : QString(); }

// Reads as a zero amount, not an empty text, while there is no affiliate value; the other figures
// do the same.
QString AffiliateHomeModel::available() const { return affMoney(affiliate() ? affiliate()->availableCents() : 0); }

QString AffiliateHomeModel::pendingNote() const
{
    return affText(QStringLiteral("affiliate.dash.pendingNote"), {{QStringLiteral("amount"), affMoney(affiliate() ? affiliate()->pendingCents : 0)}});
}

QString AffiliateHomeModel::paidLifetime() const { return affMoney(affiliate() ? affiliate()->paidLifetimeCents : 0); }

QString AffiliateHomeModel::payoutsNote() const
{
    return affText(QStringLiteral("affiliate.dash.payoutsCount"), {{QStringLiteral("count"), affiliate() ? affiliate()->paidCount : 0}});
}

QString AffiliateHomeModel::visitors() const { return QString::number(affiliate() ? affiliate()->visitors : 0); }

QString AffiliateHomeModel::visitorsNote() const
{
    // The signups come from the affiliate value and the sales from the referrals, which arrive
    // separately, so the shorter wording stands in until the referrals are there.
    const qint64 signups = affiliate() ? affiliate()->signups : 0;
    if (m_referrals)
        return affText(QStringLiteral("affiliate.home.visitorsLine"),
                       {{QStringLiteral("signups"), signups}, {QStringLiteral("amount"), affMoney(m_referrals->referredSalesCents)}});
    return affText(QStringLiteral("affiliate.dash.visitorsSub"), {{QStringLiteral("signups"), signups}});
}

// `hasOpenRequest` has to imply both an affiliate and its `inProgress`, since both are
// dereferenced here without another check.
QString AffiliateHomeModel::openRequestAmount() const
{
    if (!hasOpenRequest())
        return {};
    const api::AffiliateWithdrawal &w = *affiliate()->inProgress;
    QString text = affMoney(w.amountCents);
    // An empty `payoutType` equals neither string, so the dereference below is reached only when
    // it holds a value. Any other type leaves the amount alone, without the dot.
    if (w.payoutType == QStringLiteral("paypal") || w.payoutType == QStringLiteral("bank"))
        text += kDot + methodName(*w.payoutType);
    return text;
}

QString AffiliateHomeModel::openRequestLine() const
{
    if (!hasOpenRequest())
        return {};
    return affText(QStringLiteral("affiliate.home.withdrawPending"), {{QStringLiteral("reference"), affiliate()->inProgress->reference}}).toUpper();
}

QString AffiliateHomeModel::withdrawLabel() const
{
    if (!affiliate())
        return {};
    // With a minimum of 5000 cents, 4999 available gives the below-minimum label naming the
    // minimum, while 5000 gives the request label naming the available amount.
    if (affiliate()->availableCents() < affiliate()->minWithdrawCents())
        return affText(QStringLiteral("affiliate.home.belowMinBtn"), {{QStringLiteral("amount"), affMoney(affiliate()->minWithdrawCents())}});
    return affText(QStringLiteral("affiliate.dash.request"), {{QStringLiteral("amount"), affMoney(affiliate()->availableCents())}});
}

// Uses the same limit as `withdrawLabel`, with the exact minimum allowed. Being offline, frozen or
// having a withdrawal in progress disables the button without changing its label.
bool AffiliateHomeModel::withdrawEnabled() const
{
    return affiliate() && !offline() && !affiliate()->frozen && !affiliate()->inProgress
        && affiliate()->availableCents() >= affiliate()->minWithdrawCents();
}

QString AffiliateHomeModel::minLine() const
{
    if (!affiliate())
        return {};
    const QString minimum = affMoney(affiliate()->minWithdrawCents());
    // A missing estimate and one of only spaces both end up empty, and so take the wording without
    // an estimate.
    const QString eta = affiliate()->payoutEta.value_or(QString()).trimmed();
    const QString text = eta.isEmpty() ? affText(QStringLiteral("affiliate.home.minOnly"), {{QStringLiteral("amount"), minimum}})
                                       : affText(QStringLiteral("affiliate.home.minLine"), {{QStringLiteral("amount"), minimum}, {QStringLiteral("eta"), eta}});
    return text.toUpper();
}

QString AffiliateHomeModel::payoutMethods() const
{
    QStringList parts;
    if (affiliate()) {
        // The outer loop fixes the order: bank methods come before PayPal ones however the list
        // was received, several of one type are all listed, and other types are left out.
        for (const QString &type : {QStringLiteral("bank"), QStringLiteral("paypal")}) {
            for (const api::AffiliatePayoutMethod &method : affiliate()->payoutMethods) {
                if (method.type == type)
                    parts.append(methodName(type) + QLatin1Char(' ') + method.label);
            }
        }
    }
    return parts.isEmpty() ? affText(QStringLiteral("affiliate.withdrawFlow.notSet")) : parts.join(kDot);
}

QVariantMap AffiliateHomeModel::texts() const
{
    QVariantMap texts;
    // Each name serves twice, as the key in the returned map and as the end of the translation key
    // under "affiliate.home.", so renaming one means changing both its translation and its reader.
    for (const char *key : {"eyebrowNotEnrolled", "headline1", "headline2", "bodyP", "step1Title", "step1Body", "step2Title",
                            "step2Body", "step3Title", "step3Body", "rulesHeader", "rule1Title", "rule1Body", "rule2Title",
                            "rule2Body", "frozen", "reviewRules", "agreeRules", "enrolledBadge", "eyebrowEnrolled",
                            "headlineEnrolled", "yourLink"})
        texts.insert(QString::fromLatin1(key), affText(QStringLiteral("affiliate.home.") + QString::fromLatin1(key)));
    // The label depends on `m_busy`, which is why `runOptIn` emits `changed` each time it flips
    // the flag.
    texts.insert(QStringLiteral("optIn"), affText(m_busy ? QStringLiteral("affiliate.home.optingIn") : QStringLiteral("affiliate.home.agree")));
    texts.insert(QStringLiteral("available"), affText(QStringLiteral("affiliate.home.available")).toUpper() + QStringLiteral(" \u203a"));
    texts.insert(QStringLiteral("paidLifetime"), affText(QStringLiteral("affiliate.dash.paidLifetime")).toUpper() + QStringLiteral(" \u203a"));
    texts.insert(QStringLiteral("visitors"), affText(QStringLiteral("affiliate.dash.visitors")).toUpper());
    texts.insert(QStringLiteral("view"), affText(QStringLiteral("affiliate.dash.view")));
    texts.insert(QStringLiteral("share"), affText(QStringLiteral("affiliate.dash.share")));
    texts.insert(QStringLiteral("linkPending"), affText(QStringLiteral("affiliate.share.linkPending")));
    texts.insert(QStringLiteral("payoutMethods"), affText(QStringLiteral("affiliate.payoutMethods.title")).toUpper());
    texts.insert(QStringLiteral("cancel"), affText(QStringLiteral("common.cancel")));
    return texts;
}

void AffiliateHomeModel::optIn()
{
    if (!optInEnabled())
        return;
    runOptIn();
}

QCoro::Task<> AffiliateHomeModel::runOptIn()
{
    m_busy = true;
    m_error.reset();
    emit changed();
    // The page may close while the request runs; the guarded pointer turns null then, and the
    // coroutine ends without touching its members.
    QPointer<AffiliateHomeModel> self(this);
    const AffiliateStep optingIn = container().read(affiliateOptInProvider);
    // The failure is kept and sorted after the await, so that a single check of `self` covers
    // success and failure alike.
    std::exception_ptr failure;
    try {
        auto running = optingIn();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        try {
            // Rethrown to pick the line by type: an API refusal gets its friendly text, a
            // transport failure the network line, and anything else leaves `m_error` empty.
            std::rethrow_exception(failure);
        } catch (const api::OstrelApiException &) {
            m_error = ui::friendlyErrorText(failure);
        } catch (const api::OstrelTransportException &) {
            m_error = affText(QStringLiteral("common.errorNetwork"));
        } catch (...) {
            // Not shown here: the app's error reporting takes it.
            qWarning().noquote() << "[affiliate] opt-in failed:" << ui::errorTextForm(failure);
        }
    }
    m_busy = false;
    emit changed();
}

void AffiliateHomeModel::agreeRules()
{
    if (offline())
        return;
    runAgree();
}

// A failure goes out as a toast and leaves `m_error` alone, as that line belongs to opting in.
// Success changes nothing here.
QCoro::Task<> AffiliateHomeModel::runAgree()
{
    QPointer<AffiliateHomeModel> self(this);
    const AffiliateStep agreeing = container().read(affiliateAgreeRulesProvider);
    try {
        auto running = agreeing();
        co_await std::move(running);
    } catch (...) {
        if (self)
            emit toast(ui::friendlyErrorText(std::current_exception()), QStringLiteral("error"));
    }
}

// Drops both values because the page mixes them, as in `visitorsNote`; the retry callback
// invalidates only the affiliate one.
void AffiliateHomeModel::refresh()
{
    container().invalidate(affiliateProvider);
    container().invalidate(affiliateReferralsProvider);
}

void AffiliateHomeModel::openShare()
{
    if (shareEnabled())
        push(QStringLiteral("/affiliate/share"));
}

void AffiliateHomeModel::openWithdraw()
{
    if (withdrawEnabled())
        push(QStringLiteral("/affiliate/withdraw"));
}

void AffiliateHomeModel::openRequest()
{
    // The reference goes into the query encoded, so that "&" or "#" in it stay inside it.
    if (hasOpenRequest())
        push(QStringLiteral("/affiliate/payouts?ref=") + encodedTag(affiliate()->inProgress->reference));
}

}  // namespace ostrel::affiliate
