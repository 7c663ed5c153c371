/*
 * Provides the title, summary rows and error card of an owned eSIM, together with the logic of its
 * refund link and label editor. The refund link runs eligibility check, confirmation, refund and
 * the explanation of a refusal as one coroutine, and stays busy until the last dialog is answered.
 * The label editor compares trimmed texts to decide whether there is anything to save, then hands
 * the new label to a save function given to it. A successful refund or rename through the
 * container invalidates both the detail and the list provider, so that neither keeps the old
 * record. Outcomes leave the models as toast or route signals.
 */
#include "features/esim/presentation/esim_manage_models.h"

#include "features/auth/application/with_auto_refresh.h"
#include "features/esim/application/esim_checkout_launcher.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/data/esim_offline.h"
#include "features/esim/domain/esim_format.h"
#include "features/offline/application/offline_since.h"
#include "l10n/country_region.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <exceptions.h>
#include <util/record_read.h>

#include <QRegularExpression>

namespace ostrel::esim {

namespace {

QString t(const char *key, const QVariantMap &arguments = {}) { return esimText(QString::fromLatin1(key), arguments); }

// Treats blank text like missing text, so callers can test one condition and get the value already
// trimmed.
std::optional<QString> nonBlank(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

std::optional<qint64> integerMember(const api::Json &raw, const char *name)
{
    return api::integerIfNumber(raw, name);
}

}  // namespace

EsimConfirm esimDialogConfirm(QPointer<QQuickItem> context)
{
    // The item is held weakly, as it may be destroyed before the question is asked; the answer is
    // then false, the same as a cancel. The dialog function takes the cancel label first and the
    // title after the body, so the order here must follow it and not that of the request.
    return [context](EsimConfirmRequest request) -> QCoro::Task<bool> {
        if (!context)
            co_return false;
        auto asking = ui::showOstrelConfirm(context, request.cancelLabel, request.confirmLabel, request.body, request.title,
                                            request.destructive);
        co_return co_await std::move(asking);
    };
}

QString esimOwnedTitle(const api::OstrelEsim &esim)
{
    // The first name that is not blank wins, from the most personal to the most technical:
    // nickname, country, region, plan name, ids and at last the ICCID.
    if (auto nickname = nonBlank(esim.nickname))
        return *nickname;
    if (auto country = nonBlank(esim.country))
        return l10n::esimCountryName(*country);
    // A list with a single country names the eSIM as well as the country field does. With several,
    // no one country fits and the region is tried next.
    if (esim.countries.size() == 1)
        return l10n::esimCountryName(esim.countries.first());
    if (auto region = nonBlank(esim.region))
        return *region;
    if (auto plan = nonBlank(esim.planName))
        return *plan;
    if (esim.id)
        return QStringLiteral("ostrel-%1").arg(*esim.id);
    if (esim.orderId)
        return QStringLiteral("ostrel-%1").arg(*esim.orderId);
    // With fewer than four characters there is no full tail to show, so the plain word is used.
    // Otherwise "8901234" is shown by its last four, "1234".
    if (esim.iccid.size() < 4)
        return t("esimLive.esim");
    return t("esimLive.detail.iccidMasked", {{QStringLiteral("last4"), esim.iccid.right(4)}});
}

// Reads the first run of digits in the error's detail text: "retry in 45 seconds" gives 45.
// Without a detail, without digits, or with a number too large for int, the wait is 30 seconds. A
// literal 0 is kept as 0.
int esimRetryAfterSeconds(const std::optional<QString> &detail)
{
    if (!detail)
        return 30;
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(*detail);
    bool ok = false;
    const int seconds = match.hasMatch() ? match.captured(0).toInt(&ok) : 0;
    return ok ? seconds : 30;
}

// Rethrowing is how the type behind the pointer is found, so the pointer must not be null. A 401
// and a lost session share one card, and whatever has no case of its own, such as a 500 or an
// unknown exception, becomes the connection card.
EsimErrorCard esimErrorCardOf(const std::exception_ptr &error)
{
    using Kind = EsimErrorCard::Kind;
    auto card = [](Kind kind, bool retry, const char *title, const QString &message, int seconds = 0) {
        return EsimErrorCard{kind, retry, seconds, t(title), message};
    };
    const EsimErrorCard signedOut =
        card(Kind::signedOut, true, "esimLive.notices.signInTitle", t("esimLive.notices.signInDetail"));
    const EsimErrorCard transport =
        card(Kind::transport, true, "esimLive.notices.connectionTitle", t("esimLive.notices.connectionMessage"));
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &answer) {
        switch (answer.status()) {
        case 401:
            return signedOut;
        case 404:
            return card(Kind::notFound, false, "esimLive.notices.notFoundTitle", t("esimLive.notices.notFoundMessage"));
        case 429: {
            // The same number goes into the message and into the card's seconds field, so the two
            // agree; the other cards leave that field at 0.
            const int seconds = esimRetryAfterSeconds(answer.problem().detail);
            return card(Kind::retryAfter, true, "esimLive.notices.tooManyTitle",
                        t("esimLive.notices.tooManyRetryIn", {{QStringLiteral("seconds"), seconds}}), seconds);
        }
        default:
            return transport;
        }
    } catch (const auth::SessionStateError &) {
        return signedOut;
    } catch (...) {
        return transport;
    }
}

// Only the ICCID row is unconditional. The service row needs just a plan, since voice is a plain
// yes or no, while speed, provider and carriers are left out when they have nothing to show.
QVariantList esimSummaryRows(const api::OstrelEsim &esim)
{
    QVariantList rows;
    auto add = [&rows](const QString &label, const QString &value) {
        rows.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    add(t("esimLive.manage.iccid"), esimGroupedIccid(esim.iccid));
    if (esim.plan && esim.plan->speed && !esim.plan->speed->isEmpty())
        add(t("esimLive.manage.speed"), *esim.plan->speed);
    if (esim.plan)
        add(t("esimLive.manage.service"),
            t(esim.plan->voice ? "esimLive.manage.serviceDataCalls" : "esimLive.manage.serviceDataOnly"));
    if (esim.plan && esim.plan->provider && !esim.plan->provider->isEmpty())
        add(t("esimLive.manage.provider"), *esim.plan->provider);
    const QStringList carriers = esim.plan ? esim.plan->carriers : QStringList();
    const auto carrierText = esimCarrierText(carriers, [](const QString &names, int count) {
        return t("esim.facts.carrierMore", {{QStringLiteral("names"), names}, {QStringLiteral("count"), count}});
    });
    if (carrierText)
        add(t("esimLive.manage.carrier"), *carrierText);
    return rows;
}

// ---- Refund link

EsimRefundLinkModel::EsimRefundLinkModel(core::ProviderContainer &container, QString iccid, std::optional<int> refundDays,
                                         EsimConfirm confirm, QObject *parent)
    : QObject(parent), m_container(container), m_iccid(std::move(iccid)), m_refundDays(refundDays),
      m_confirm(std::move(confirm))
{
    // Being offline disables the link, so a change there must also make the view read enabled()
    // again. The callback uses a bare this, so the subscription kept in m_offline must not outlive
    // the model.
    m_offline = m_container.listen(offline::offlineSinceProvider(kEsimOfflineFeature),
                                   [this](const std::optional<QDateTime> &) { emit stateChanged(); });
}

bool EsimRefundLinkModel::enabled() const
{
    return !m_busy && !m_container.read(offline::offlineSinceProvider(kEsimOfflineFeature)).has_value();
}

QString EsimRefundLinkModel::label() const { return t(m_busy ? "esimLive.manage.refundChecking" : "esimLive.manage.refundLink"); }

QString EsimRefundLinkModel::windowNote() const
{
    // Tests whether a number is present, not its value: a window of 0 days still produces a note.
    if (!m_refundDays)
        return {};
    return t("esimLive.manage.refundWindowNote", {{QStringLiteral("days"), *m_refundDays}});
}

void EsimRefundLinkModel::setContext(QQuickItem *context)
{
    m_context = context;
    emit contextChanged();
}

void EsimRefundLinkModel::start()
{
    if (!enabled())
        return;
    run();
}

QCoro::Task<bool> EsimRefundLinkModel::ask(EsimConfirmRequest request)
{
    // The dialog is built for each question, not in the constructor, because setContext() supplies
    // its item later. The local copy is needed: a coroutine lambda finds its captures in the
    // lambda object, which therefore has to live in this frame until the answer arrives.
    EsimConfirm confirm = m_confirm ? m_confirm : esimDialogConfirm(m_context);
    auto asking = confirm(std::move(request));
    co_return co_await std::move(asking);
}

QCoro::Task<> EsimRefundLinkModel::run()
{
    QPointer<EsimRefundLinkModel> self(this);
    m_busy = true;
    emit stateChanged();
    // C++ allows no co_await inside a catch handler, and explaining a refusal may have to wait for
    // a dialog. The exception is therefore stored here and looked at after the try block.
    std::exception_ptr failure;
    try {
        auto actions = m_container.read(esimCardActionsProvider);
        auto checking = actions->checkRefund(m_iccid);
        const api::OstrelEsimRefundCheck check = co_await std::move(checking);
        if (!self)
            co_return;
        if (!check.eligible) {
            // Awaited, not just started, so the link keeps its busy label until a support question
            // has been answered.
            auto explaining = explain(check.reason, check.needsSupport, check.ticketId, check.refundDays);
            co_await std::move(explaining);
        } else {
            // This amount, 0 when the check names none, is what the user confirms. If the refund
            // itself reports a sum, that one replaces it in the success toast.
            QString amount = esimMoney(check.amountCents.value_or(0), check.currency);
            EsimConfirmRequest request{t("esimLive.manage.refundConfirmTitle"),
                                       t("esimLive.manage.refundConfirmMessage", {{QStringLiteral("amount"), amount}}) +
                                           QStringLiteral("\n\n") + t("esimLive.manage.refundFeeNote"),
                                       t("esimLive.manage.refundConfirm", {{QStringLiteral("amount"), amount}}),
                                       t("esimLive.manage.refundCancel"), true};
            auto asking = ask(std::move(request));
            const bool confirmed = co_await std::move(asking);
            // The model may have gone while the dialog was open; the refund is then not requested,
            // even after a yes.
            if (self && confirmed) {
                auto refunding = actions->refund(m_iccid);
                const std::optional<qint64> refunded = co_await std::move(refunding);
                if (self) {
                    m_container.invalidate(esimDetailProvider(m_iccid));
                    m_container.invalidate(myEsimsProvider);
                    if (refunded)
                        amount = esimMoney(*refunded, check.currency);
                    emit toastRequested(QStringLiteral("success"),
                                        t("esimLive.manage.refundDone", {{QStringLiteral("amount"), amount}}));
                }
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A 409 of either request is a refusal with its reasons, not an error.
        bool refused = false;
        std::optional<QString> reason;
        bool support = false;
        std::optional<qint64> ticketId;
        std::optional<qint64> refundDays;
        // The handler only copies the answer's members into locals, again because the wait must
        // come later. An exception of another type leaves refused false and ends in the general
        // failure toast.
        try {
            std::rethrow_exception(failure);
        } catch (const api::OstrelApiException &answer) {
            refused = answer.status() == 409;
            const api::Json &raw = answer.problem().raw;
            if (refused && raw.is_object()) {
                // Each member is checked for presence before it is indexed, since indexing a const
                // JSON object with a missing key is not allowed. Only a JSON true sets the support
                // flag; a 1 or the text "true" does not.
                if (raw.contains("reason") && raw["reason"].is_string())
                    reason = QString::fromStdString(raw["reason"].get<std::string>());
                support = raw.contains("needs_support") && raw["needs_support"] == true;
                ticketId = integerMember(raw, "ticket_id");
                refundDays = integerMember(raw, "refund_days");
            }
        } catch (...) {
        }
        if (refused) {
            auto explaining = explain(reason, support, ticketId, refundDays);
            co_await std::move(explaining);
        } else {
            emit toastRequested(QStringLiteral("error"), t("esimLive.manage.refundFailed"));
        }
    }
    if (!self)
        co_return;
    m_busy = false;
    emit stateChanged();
}

QCoro::Task<> EsimRefundLinkModel::explain(std::optional<QString> reason, bool needsSupport, std::optional<qint64> ticketId,
                                           std::optional<qint64> refundDays)
{
    // Needed for the support branch alone, which waits for an answer. The say lambda may use this
    // directly because every branch that calls it does so without waiting.
    QPointer<EsimRefundLinkModel> self(this);
    auto say = [this](const char *kind, const QString &text) { emit toastRequested(QString::fromLatin1(kind), text); };
    // The named reasons are tested before the support flag, so a passed window shows only its
    // toast even when support is also flagged. An absent reason equals none of these texts and
    // falls through to the flag or the general failure.
    if (reason == QStringLiteral("window_passed")) {
        // The number sent with the refusal comes first, then the one the model was built with,
        // then 0. With no number sent and a model value of 14, the toast says 14.
        const qint64 days = refundDays ? *refundDays : m_refundDays.value_or(0);
        say("error", t("esimLive.manage.refundWindowPassed", {{QStringLiteral("days"), days}}));
    } else if (reason == QStringLiteral("installed")) {
        say("error", t("esimLive.manage.refundInstalled"));
    } else if (reason == QStringLiteral("already_refunded")) {
        say("info", t("esimLive.manage.refundAlready"));
    } else if (reason == QStringLiteral("in_progress")) {
        say("info", t("esimLive.manage.refundInProgress"));
    } else if (needsSupport || reason == QStringLiteral("manual_review")) {
        EsimConfirmRequest request{std::nullopt,
                                   t(reason == QStringLiteral("manual_review") ? "esimLive.manage.refundManual"
                                                                               : "esimLive.manage.refundSupport"),
                                   t("esimLive.manage.openSupport"), t("esimLive.manage.close"), false};
        auto asking = ask(std::move(request));
        const bool open = co_await std::move(asking);
        // A ticket id of 42 opens "/settings/support/ticket/42"; without an id the general support
        // page opens.
        if (self && open)
            emit pushRoute(ticketId ? QStringLiteral("/settings/support/ticket/%1").arg(*ticketId)
                                    : QStringLiteral("/settings/support"));
    } else {
        say("error", t("esimLive.manage.refundFailed"));
    }
}

// ---- Label editor

EsimLabelEditorModel::EsimLabelEditorModel(std::optional<QString> nickname, Save save, QObject *parent)
    : QObject(parent), m_nickname(std::move(nickname)), m_save(std::move(save)), m_text(m_nickname.value_or(QString()))
{
}

EsimLabelEditorModel::Save EsimLabelEditorModel::renameThrough(core::ProviderContainer &container, QString iccid)
{
    // Turns every exception into false, so run() can await the save without a try block. The
    // providers are invalidated only after the rename has gone through. The container is captured
    // by reference and must outlive the returned function.
    return [&container, iccid](std::optional<QString> nickname) -> QCoro::Task<bool> {
        try {
            auto actions = container.read(esimCardActionsProvider);
            auto renaming = actions->rename(iccid, std::move(nickname));
            co_await std::move(renaming);
            container.invalidate(esimDetailProvider(iccid));
            container.invalidate(myEsimsProvider);
            co_return true;
        } catch (...) {
            co_return false;
        }
    };
}

void EsimLabelEditorModel::setText(const QString &text)
{
    // Overlong input is cut, not refused, and the length counts UTF-16 units, so an emoji can use
    // up two or more.
    const QString next = text.left(kMaxLength);
    if (next == m_text)
        return;
    m_text = next;
    emit stateChanged();
}

bool EsimLabelEditorModel::canSave() const
{
    // Both sides are trimmed, so "Trip " over a stored "Trip" is no change and cannot be saved.
    // Emptying an existing label is a change and can.
    const QString trimmed = m_text.trimmed();
    return !m_saving && trimmed.size() <= kMaxLength && trimmed != m_nickname.value_or(QString()).trimmed();
}

QVariantMap EsimLabelEditorModel::texts() const
{
    return {{QStringLiteral("label"), t("esimLive.manage.label")},
            {QStringLiteral("placeholder"), t("esimLive.manage.labelPlaceholder")},
            {QStringLiteral("save"), t("esimLive.manage.labelSave")}};
}

void EsimLabelEditorModel::save()
{
    if (!canSave())
        return;
    run();
}

QCoro::Task<> EsimLabelEditorModel::run()
{
    QPointer<EsimLabelEditorModel> self(this);
    const QString trimmed = m_text.trimmed();
    // Fixed before the wait: typing during the save changes m_text but not what is sent and later
    // recorded. An empty text is sent as no label.
    const std::optional<QString> nickname = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    m_saving = true;
    emit stateChanged();
    auto saving = m_save(nickname);
    const bool saved = co_await std::move(saving);
    if (!self)
        co_return;
    m_saving = false;
    // Must come before the signal: canSave() compares with m_nickname, so the view then sees
    // nothing left to save. After a failure the old value stays and the same text can be saved
    // again.
    if (saved)
        m_nickname = nickname;
    emit stateChanged();
    if (saved)
        emit toastRequested(QStringLiteral("success"), t(nickname ? "esimLive.manage.labelSaved" : "esimLive.manage.labelCleared"));
    else
        emit toastRequested(QStringLiteral("error"), t("esimLive.manage.labelFailed"));
}

}  // namespace ostrel::esim
