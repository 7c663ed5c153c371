#pragma once

#include "core/async/detail/outcome.h"
#include "core/async/single_flight.h"
#include "core/platform/secure_store.h"
#include "features/auth/domain/session_stamp.h"
#include "features/call/data/call_api_client.h"
#include "features/offline/data/serial_chain.h"

#include <models/billing_models.h>

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel::call {

// The secure-store entries of one user's call-server token and call URL.
struct CallSessionKeys {
    static QString token(const QString &userId) { return QStringLiteral("ostrel.call.token.u.") + userId; }
    static QString url(const QString &userId) { return QStringLiteral("ostrel.call.url.u.") + userId; }
    // Older device-wide entries: never written, deleted on every load and wipe.
    static inline const QString olderToken = QStringLiteral("ostrel.call.token");
    static inline const QString olderUrl = QStringLiteral("ostrel.call.url");
};

// Taken before an asynchronous step to tell afterwards that nothing changed.
struct CallSessionMark {
    auth::SessionStamp stamp;
    quint64 epoch = 0;
};

// What the session is built from.
struct CallSessionSources {
    std::function<QCoro::Task<api::CallSessionTicket>()> ticket;               // asks the main back end
    std::function<std::shared_ptr<CallApiClient>(const QUrl &callUrl)> client;  // a client per call URL
    std::function<QCoro::Task<QString>()> deviceName;                          // sent with the exchange
    std::function<auth::SessionStamp()> stamp;                                 // the app session now
    std::shared_ptr<platform::SecureStore> store;
};

// Access to the call server for the signed-in user: a one-time ticket of the main back end
// is traded for a bearer token, kept per user in the secure store with the call URL; every
// call-server operation runs through run(). Concurrent callers share one exchange, a 401
// renews the token once, 410 "account_deleted" forgets everything. One for the whole run.
class CallSession : public std::enable_shared_from_this<CallSession> {
public:
    explicit CallSession(CallSessionSources sources);

    using Pair = std::pair<std::shared_ptr<CallApiClient>, QString>;

    template <typename Operation>
    auto run(Operation operation)
        -> decltype(std::declval<Operation &>()(std::shared_ptr<CallApiClient>(), QString()))
    {
        using Task = decltype(operation(std::shared_ptr<CallApiClient>(), QString()));
        return runOperation(shared_from_this(), std::function<Task(std::shared_ptr<CallApiClient>, QString)>(
                                                    std::move(operation)));
    }

    // The signed-in user's client and token when held or stored; never exchanges.
    QCoro::Task<std::optional<Pair>> current();

    CallSessionMark mark() const;
    bool isCurrent(const CallSessionMark &mark) const;
    void invalidate();
    // Deletes the keys of the user signed out (the session's own user when it loaded, and
    // `signedOut` whether or not it did) and the older keys from the store at once; the token
    // held in memory stays for the last requests of a sign-out, until wipe().
    QCoro::Task<void> removeStored(std::optional<QString> signedOut = std::nullopt);
    // Forgets token, client and owner and deletes the user's and the older keys.
    QCoro::Task<void> wipe();

    // For tests: whether a token is held in memory.
    bool holdsToken() const { return token_.has_value() && client_ != nullptr; }

private:
    template <typename T>
    static QCoro::Task<T> runOperation(std::shared_ptr<CallSession> self,
                                       std::function<QCoro::Task<T>(std::shared_ptr<CallApiClient>, QString)> operation)
    {
        const CallSessionMark mark = self->mark();
        QCoro::Task<Pair> readying = self->ready();
        const Pair first = co_await std::move(readying);
        QCoro::Task<T> firstRun = operation(first.first, first.second);
        core::detail::Outcome<T> outcome = co_await core::detail::captureOutcome(std::move(firstRun));
        if (!outcome.error)
            co_return outcome.take();
        const int status = self->failureStatus(outcome.error);
        if (status != 401) {
            if (self->isAccountDeleted(outcome.error)) {
                QCoro::Task<void> wiping = self->wipe();
                co_await std::move(wiping);
            }
            std::rethrow_exception(outcome.error);
        }
        if (!self->isCurrent(mark))
            std::rethrow_exception(outcome.error);
        QCoro::Task<void> dropping = self->dropToken();
        co_await std::move(dropping);
        QCoro::Task<Pair> renewing = self->ready();
        const Pair second = co_await std::move(renewing);
        QCoro::Task<T> secondRun = operation(second.first, second.second);
        co_return co_await std::move(secondRun);
    }

    // 401 for a CallApiException that is not stale, else 0 (or its status).
    int failureStatus(const std::exception_ptr &error) const;
    bool isAccountDeleted(const std::exception_ptr &error) const;

    QCoro::Task<void> load();
    QCoro::Task<void> ensure();
    QCoro::Task<Pair> ready();
    QCoro::Task<api::CallSessionTicket> ticket();
    QCoro::Task<void> exchange();
    QCoro::Task<void> exchangeOnce(CallSessionMark mark, QString userId);
    QCoro::Task<void> dropToken();
    // Runs one secure-store task after every earlier one; its errors are swallowed.
    QCoro::Task<void> serial(std::function<QCoro::Task<void>()> task);

    CallSessionSources sources_;
    std::optional<QString> token_;
    std::shared_ptr<CallApiClient> client_;
    std::optional<QString> owner_;
    bool loaded_ = false;
    // Replaced by invalidate(): a running exchange ends for its callers but no new caller joins it.
    std::unique_ptr<core::SingleFlight<void>> exchange_ = std::make_unique<core::SingleFlight<void>>();
    quint64 epoch_ = 0;
    std::shared_ptr<offline::SerialChain> chain_ = std::make_shared<offline::SerialChain>();
};

}  // namespace ostrel::call
