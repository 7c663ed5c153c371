/*
 * Keeps the last asynchronous value a screen was given and derives from it which body, label,
 * spinner and retry action to show. A settled transient error starts a timer that asks for a
 * reload; a tap asks at once and raises a retrying flag that a second timer bounds. Both routes
 * end in requestRetry(), and the outcome of the reload comes back through setValue(). The view
 * state is computed on read, so a new value, a tap or an expired timer is followed by changed().
 */
#include "ui/ostrel/widgets/async_retry.h"

#include "ui/ostrel/widgets/friendly_error.h"

#include "bounded_send.h"
#include "exceptions.h"

#include "l10n/translations.h"

namespace ostrel::ui {

bool isAnswerOfNoUse(const std::exception_ptr &error)
{
    if (api::isUnreadableAnswer(error) || api::failureAs<api::ResponseTooLargeException>(error))
        return true;
    // The transport may have wrapped the size failure, so its cause is looked at as well.
    const auto *transport = api::failureAs<api::OstrelTransportException>(error);
    return transport && api::failureAs<api::ResponseTooLargeException>(transport->cause());
}

bool isTransientError(const std::exception_ptr &error)
{
    // Fetching such an answer every few seconds would only pull the same bytes again.
    if (!error || isAnswerOfNoUse(error))
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelTransportException &) {
        return true;
    } catch (const api::OstrelApiException &e) {
        return e.status() >= 500;
    } catch (...) {
    }
    return true;
}

// These labels are fixed English by design.
OstrelAsyncRetryModel::OstrelAsyncRetryModel(QObject *parent)
    : QObject(parent),
      m_timers(&UiTimerSource::system()),
      m_loadingLabel(QStringLiteral("Loading\u2026")),
      m_reconnectingLabel(QStringLiteral("Reconnecting\u2026"))
{
}

OstrelAsyncRetryModel::~OstrelAsyncRetryModel() = default;

void OstrelAsyncRetryModel::setValue(const RetryValue &value)
{
    // Exception pointers compare by identity: the same failure thrown anew counts as a new value.
    if (value == m_value)
        return;
    // Taken before m_value is replaced, because settledError() reads it.
    const bool wasSettledError = settledError();
    m_value = value;
    // A new value that is not loading answers any retry the user asked for.
    if (!value.loading)
        setRetrying(false);
    // The automatic retry is keyed on the settled error: a change restarts it or cancels it.
    if (settledError() != wasSettledError) {
        m_autoRetry.reset();
        if (settledError() && isTransientError(m_value.error)) {
            m_autoRetry = m_timers->start(m_retryDelay, [this] {
                // Cleared before the callback runs: label() and showsSpinner() read the handle as
                // "a retry is due", and clearing it later could cancel a timer that a failure
                // delivered during the callback has just started.
                m_autoRetry.reset();
                requestRetry();
                emit changed();
            });
        }
    }
    emit changed();
}

OstrelAsyncRetryModel::View OstrelAsyncRetryModel::view() const
{
    if (m_value.loading && !m_value.hasData && !m_value.error)
        return View::Status;
    if (m_value.error) {
        // A kept error that is being loaded again shows as loading, even for a region refusal.
        if (!showLoading() && isUnavailableInCountry(m_value.error))
            return View::RegionUnavailable;
        return View::Status;
    }
    return View::Data;
}

QString OstrelAsyncRetryModel::label() const
{
    if (view() != View::Status)
        return {};
    if (!hasRetryAction())
        return m_loadingLabel;
    // Reconnecting only while a retry is due; otherwise what went wrong.
    if (m_autoRetry)
        return m_reconnectingLabel;
    const QString said = loadFailureText(m_value.error);
    // A 503 has no text of its own, so once its timer has fired this falls back to the
    // reconnecting label.
    return said.isEmpty() ? m_reconnectingLabel : said;
}

bool OstrelAsyncRetryModel::showsSpinner() const
{
    return view() == View::Status && (!hasRetryAction() || m_autoRetry);
}

bool OstrelAsyncRetryModel::hasRetryAction() const
{
    return m_value.error && !showLoading() && !isUnavailableInCountry(m_value.error);
}

QString OstrelAsyncRetryModel::regionText() const
{
    return l10n::tr().common().friendlyError().unavailableInCountry();
}

void OstrelAsyncRetryModel::setLoadingLabel(const QString &label)
{
    if (label == m_loadingLabel)
        return;
    m_loadingLabel = label;
    emit changed();
}

void OstrelAsyncRetryModel::setReconnectingLabel(const QString &label)
{
    if (label == m_reconnectingLabel)
        return;
    m_reconnectingLabel = label;
    emit changed();
}

void OstrelAsyncRetryModel::retryNow()
{
    if (!hasRetryAction())
        return;
    // Set before the request: a value that arrives during the callback must find the flag up to
    // clear it. While it is up hasRetryAction() is false, so further taps do nothing.
    setRetrying(true);
    emit changed();
    requestRetry();
}

void OstrelAsyncRetryModel::setRetrying(bool retrying)
{
    if (retrying == m_retrying)
        return;
    m_retrying = retrying;
    m_retryingTimeout.reset();
    if (retrying) {
        // Without this limit a reload that never yields a value would leave the loading label up.
        m_retryingTimeout = m_timers->start(kRetryingTimeout, [this] {
            m_retryingTimeout.reset();
            setRetrying(false);
            emit changed();
        });
    }
}

void OstrelAsyncRetryModel::requestRetry()
{
    if (m_onRetry)
        m_onRetry();
    emit retryRequested();
}

}  // namespace ostrel::ui
