/*
 * Runs the two steps of proving a phone number: asking for a code, then checking it. Each step is
 * a coroutine that sets m_busy, awaits the server and goes on only if the model still exists. A
 * successful send fixes the number and starts a countdown that holds back the next send; a
 * successful check closes the page. The page result is answered once, by close() or else by the
 * destructor.
 */
#include "features/call/presentation/call_verify_phone_model.h"

#include "features/call/application/call_providers.h"
#include "features/call/data/call_actions.h"
#include "features/call/data/call_api_exception.h"
#include "features/call/presentation/call_forwarding_model.h"
#include "features/call/presentation/call_texts.h"

#include <QPointer>

namespace ostrel::call {

namespace {

using namespace std::chrono_literals;

// Seconds between a successful send and the next one allowed. A failed send starts no countdown
// and can be repeated at once.
const int kResendSeconds = 60;
const int kCodeLength = 8;

}  // namespace

CallVerifyPhoneModel::CallVerifyPhoneModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    // The result is taken at construction and then owned here; without one the page still works
    // and simply answers nobody.
    if (m_platform.results)
        m_result = m_platform.results->take(QStringLiteral("/call/verify-phone"));
    m_watches.push_back(m_container.listen(callUiActionsProvider, [this](const auto &) { reload(); }));
    reload();
}

CallVerifyPhoneModel::~CallVerifyPhoneModel()
{
    // Dismissed without a result.
    if (m_result)
        m_result->answer(QVariant());
}

void CallVerifyPhoneModel::reload()
{
    // Only whether the actions exist is remembered, for sendEnabled(). The coroutines read the
    // provider again when they run.
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    emit changed();
}

void CallVerifyPhoneModel::setPhone(const QString &phone)
{
    // Once a code has been sent the number is locked, so a resend goes to the phone shown in the
    // sent line.
    if (!phoneEditable() || phone == m_phone)
        return;
    m_phone = phone;
    emit changed();
}

void CallVerifyPhoneModel::setCode(const QString &code)
{
    QString digits;
    for (const QChar c : code) {
        // isDigit() also accepts digits of other scripts, so the bound of 128 keeps ASCII ones
        // only. Pasting "12 34-56" leaves "123456"; digits past the eighth are dropped.
        if (c.isDigit() && c.unicode() < 128 && digits.size() < kCodeLength)
            digits.append(c);
    }
    if (digits == m_code)
        return;
    m_code = digits;
    emit changed();
}

QString CallVerifyPhoneModel::sentLine() const
{
    return m_sentTo ? callText(QStringLiteral("call.verify.sent"), {{QStringLiteral("phone"), *m_sentTo}}) : QString();
}

QString CallVerifyPhoneModel::sendLabel() const
{
    return m_countdown < 1 ? callText(QStringLiteral("call.verify.textMe"))
                           : callText(QStringLiteral("call.verify.resendIn"), {{QStringLiteral("seconds"), qint64(m_countdown)}});
}

QVariantMap CallVerifyPhoneModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.verify.title"))},
        {QStringLiteral("why"), callText(QStringLiteral("call.verify.why"))},
        {QStringLiteral("phone"), callText(QStringLiteral("call.verify.phone"))},
        {QStringLiteral("phoneHint"), callText(QStringLiteral("call.verify.phoneHint"))},
        {QStringLiteral("callMe"), callText(QStringLiteral("call.verify.callMe"))},
        {QStringLiteral("code"), callText(QStringLiteral("call.verify.code"))},
        {QStringLiteral("confirm"), callText(QStringLiteral("call.verify.confirm"))},
    };
}

QString CallVerifyPhoneModel::errorLine(const std::exception_ptr &error) const
{
    if (const auto *refusal = api::failureAs<CallApiException>(error)) {
        if (refusal->status() == 429)
            return callText(QStringLiteral("call.verify.tooMany"));
        // The same status is read by the step reached: before a code was sent it is worded as a
        // bad number, afterwards as a wrong code.
        if (refusal->status() == 422)
            return callText(m_sentTo ? QStringLiteral("call.verify.wrongCode") : QStringLiteral("call.verify.badNumber"));
    }
    return callFailureText(error);
}

void CallVerifyPhoneModel::sendCode(const QString &channel)
{
    if (!sendEnabled())
        return;
    const std::optional<QString> number = callForwardNumber(m_phone);
    // A number that can't be normalised is refused here, with no request made and m_busy left
    // alone.
    if (!number) {
        m_error = callText(QStringLiteral("call.verify.badNumber"));
        emit changed();
        return;
    }
    runSend(*number, channel);
}

QCoro::Task<> CallVerifyPhoneModel::runSend(QString number, QString channel)
{
    // The page may be closed while the request runs. The guarded pointer turns null then, and
    // members must not be touched after the await until it has been checked.
    QPointer<CallVerifyPhoneModel> self(this);
    const auto actions = m_container.read(callUiActionsProvider);
    // Leaves before m_busy is set, so the buttons are not left disabled.
    if (!actions)
        co_return;
    m_busy = true;
    m_error.reset();
    emit changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<api::Json> sending = actions->sendPhoneCode(number, channel);
        co_await std::move(sending);
    } catch (...) {
        // Kept for later, so that the check of `self` comes before the error is written to the
        // model.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = errorLine(failure);
    } else {
        m_sentTo = number;
        // The countdown starts only on success: 60 ticks of one second, during which sendEnabled()
        // is false.
        m_countdown = kResendSeconds;
        m_tick = m_platform.timerSource().start(1s, [this] { tick(); });
    }
    m_busy = false;
    emit changed();
}

void CallVerifyPhoneModel::tick()
{
    m_countdown = std::max(0, m_countdown - 1);
    // Each tick starts the next one until the count reaches 0, when the label changes back to the
    // plain send text.
    if (m_countdown > 0)
        m_tick = m_platform.timerSource().start(1s, [this] { tick(); });
    else
        m_tick.reset();
    emit changed();
}

void CallVerifyPhoneModel::verify()
{
    if (verifyEnabled())
        runVerify(m_code.trimmed());
}

QCoro::Task<> CallVerifyPhoneModel::runVerify(QString code)
{
    QPointer<CallVerifyPhoneModel> self(this);
    m_busy = true;
    m_error.reset();
    emit changed();
    std::exception_ptr failure;
    try {
        const auto actions = m_container.read(callUiActionsProvider);
        // Thrown inside the try, so missing actions take the same path as a failed request and end
        // in an error line with m_busy cleared.
        if (!actions)
            throw CallApiException(503, QStringLiteral("call_unavailable"));
        QCoro::Task<api::Json> verifying = actions->verifyPhoneCode(code);
        co_await std::move(verifying);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // close() may end this model, so nothing of it is used afterwards. m_busy stays true,
        // which keeps a second check from starting while the page leaves.
        close(true);
        co_return;
    }
    m_error = errorLine(failure);
    m_busy = false;
    emit changed();
}

void CallVerifyPhoneModel::close(bool verified)
{
    if (m_result) {
        m_result->answer(verified);
        // Dropping the result keeps the destructor from answering a second time with an empty
        // value.
        m_result.reset();
    }
    // Going back ends this model: what follows uses a copy.
    const CallPlatform platform = m_platform;
    platform.back(QStringLiteral("/call"));
}

}  // namespace ostrel::call
