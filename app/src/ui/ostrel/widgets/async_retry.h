#pragma once

#include "core/providers/async_value.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>

namespace ostrel::ui {

// Transport failures and server errors (status 500 and up) are retried by themselves; every
// other answer of the back end, an answer over its cap and one that cannot be read wait for
// the user; anything else counts as transient.
bool isTransientError(const std::exception_ptr &error);
// An answer over its cap or one that cannot be read: fetched again, the same bytes come back,
// so only the user asks for it again.
bool isAnswerOfNoUse(const std::exception_ptr &error);

// An asynchronous value as the retry view sees it: loading or not, whether data (current or
// kept from before) is there, and the error (current or kept while loading again).
struct RetryValue {
    bool loading = true;
    bool hasData = false;
    std::exception_ptr error;

    template <typename T>
    static RetryValue of(const core::AsyncValue<T> &value)
    {
        return {value.isLoading(), value.hasValue(), value.error()};
    }
    friend bool operator==(const RetryValue &, const RetryValue &) = default;
};

// The body where a screen shows an asynchronously loaded value: the data through the
// screen's view, "Loading…" while loading, and on failure "RETRY NOW" under "Reconnecting…"
// with a spinner while a retry is due, else under what went wrong; or the region text for
// status 451. Once a transient failure has settled, onRetry is called
// after retryDelay (3 s), again after every further settled transient failure. A tap on
// RETRY NOW shows "Loading…" until a new settled value comes, for at most 30 s.
class OstrelAsyncRetryModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(View view READ view NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool retryAction READ hasRetryAction NOTIFY changed)
    Q_PROPERTY(bool spinner READ showsSpinner NOTIFY changed)
    Q_PROPERTY(QString regionText READ regionText NOTIFY changed)
    Q_PROPERTY(QString loadingLabel READ loadingLabel WRITE setLoadingLabel NOTIFY changed)
    Q_PROPERTY(QString reconnectingLabel READ reconnectingLabel WRITE setReconnectingLabel NOTIFY changed)

public:
    enum class View { Data, Status, RegionUnavailable };
    Q_ENUM(View)

    static constexpr std::chrono::milliseconds kRetryDelay{3000};
    static constexpr std::chrono::milliseconds kRetryingTimeout{30000};

    explicit OstrelAsyncRetryModel(QObject *parent = nullptr);
    ~OstrelAsyncRetryModel() override;

    void setTimerSource(UiTimerSource &timers) { m_timers = &timers; }
    void setRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }
    // Starts a new load, as a rule by invalidating the provider behind the value. The
    // retryRequested signal is emitted as well.
    void setOnRetry(std::function<void()> onRetry) { m_onRetry = std::move(onRetry); }

    void setValue(const RetryValue &value);
    template <typename T>
    void setValue(const core::AsyncValue<T> &value)
    {
        setValue(RetryValue::of(value));
    }
    const RetryValue &value() const { return m_value; }

    View view() const;
    QString label() const;  // the status line (Loading… or Reconnecting…)
    bool hasRetryAction() const;
    // Only while loading or while an automatic retry is due.
    bool showsSpinner() const;
    QString regionText() const;
    bool retrying() const { return m_retrying; }
    QString loadingLabel() const { return m_loadingLabel; }
    void setLoadingLabel(const QString &label);
    QString reconnectingLabel() const { return m_reconnectingLabel; }
    void setReconnectingLabel(const QString &label);

    // The "RETRY NOW" tap.
    Q_INVOKABLE void retryNow();

signals:
    void changed();
    void retryRequested();

private:
    bool settledError() const { return m_value.error && !m_value.loading; }
    bool showLoading() const { return m_value.error && (m_value.loading || m_retrying); }
    void setRetrying(bool retrying);
    void requestRetry();

    UiTimerSource *m_timers;
    std::chrono::milliseconds m_retryDelay = kRetryDelay;
    std::function<void()> m_onRetry;
    RetryValue m_value;
    bool m_retrying = false;
    QString m_loadingLabel;
    QString m_reconnectingLabel;
    std::unique_ptr<UiTimerHandle> m_autoRetry;
    std::unique_ptr<UiTimerHandle> m_retryingTimeout;
};

}  // namespace ostrel::ui
