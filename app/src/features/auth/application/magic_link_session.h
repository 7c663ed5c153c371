#pragma once

#include "core/async/detail/outcome.h"
#include "core/async/detail/wake_event.h"
#include "core/platform/secure_store.h"
#include "features/auth/domain/session_stamp.h"

#include <magic_link_auth_client.h>
#include <models/magic_link_models.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ostrel::auth {

using api::MobileAuthBundle;
using api::MobileTokenPair;

// The current bundle. Steps that must notice any sign-in, refresh or sign-out in between
// compare these pointers (identity), not the bundles' contents.
using BundleRef = std::shared_ptr<const MobileAuthBundle>;

// The secure-store entry of the signed-in bundle (its JSON), nothing else.
inline const QString kMagicLinkSessionKey = QStringLiteral("ostrel.magic_link_session.v1");

// How long the start-up probe waits for its two answers, and how many token refreshes may start
// within a minute of the clock.
struct MagicLinkSessionOptions {
    std::chrono::milliseconds probeWhoamiLimit = std::chrono::seconds(5);
    std::chrono::milliseconds probeRefreshLimit = std::chrono::seconds(8);
    int refreshesPerMinute = 3;
    std::function<std::chrono::steady_clock::time_point()> clock;  // steady_clock::now when empty
};

// What a refresh fails with when the minute's refreshes are spent: an endpoint that answers 401
// to fresh tokens too would otherwise rotate the pair, and wake every listener, without end.
class RefreshLimitReached : public std::runtime_error {
public:
    RefreshLimitReached() : std::runtime_error("too many token refreshes within a minute") {}
};

// The one signed-in session of the app: the current bundle, kept in the secure store across
// restarts, and a generation that changes on every sign-out and on every sign-in of another
// user (a token refresh keeps it), so that callers can tell with a SessionStamp whether the
// session they started under is still current. It also runs the one token refresh that every
// caller shares, checks a restored session at start (probeFreshness) and signs the user out
// when the server refuses the session (forcedSignOut).
//
// None of its operations throws: failures of the store, the revoke and the probe are
// absorbed, and the in-memory state is the truth. UI thread only.
class MagicLinkSession : public QObject {
    Q_OBJECT

public:
    // Told of a forced sign-out before it happens: the step that saw the refusal ("refresh"
    // or "probe") and the refusal.
    using OnForcedSignOut = std::function<void(const QString &via, const std::exception_ptr &error)>;

    using Options = MagicLinkSessionOptions;

    // What a caller of the shared refresh gets: the new pair, and whether its call started the
    // refresh (the starter stores the pair) or joined one already running.
    struct RefreshOutcome {
        MobileTokenPair pair;
        bool started = false;
    };

    // `client` may be null (no revoke, no probe, no refresh). The initial bundle becomes
    // current as it is: nothing is written and nobody is told.
    MagicLinkSession(std::shared_ptr<platform::SecureStore> store, std::shared_ptr<api::MagicLinkAuthClient> client,
                     std::optional<MobileAuthBundle> initialBundle = std::nullopt, OnForcedSignOut onForcedSignOut = {},
                     Options options = {}, QObject *parent = nullptr);
    ~MagicLinkSession() override;

    // The stored bundle, or none when there is none or it cannot be read (a warning
    // breadcrumb then says why; the entry is left as it is). Never throws.
    static QCoro::Task<std::optional<MobileAuthBundle>> restore(std::shared_ptr<platform::SecureStore> store);

    const BundleRef &bundle() const { return m_bundle; }
    bool isSignedIn() const { return m_bundle != nullptr; }
    std::optional<QString> userId() const;
    qint64 generation() const { return m_generation; }
    SessionStamp stamp() const { return SessionStamp{userId(), m_generation}; }
    bool isCurrent(const SessionStamp &stamp) const { return stamp == this->stamp(); }
    const std::shared_ptr<api::MagicLinkAuthClient> &client() const { return m_client; }

    // Makes the bundle current at once, stores it, then tells the listeners (or, with
    // deferNotify, keeps that for flushPendingNotification).
    QCoro::Task<> signIn(MobileAuthBundle bundle, bool deferNotify = false);
    // Drops the session, tells the listeners, revokes the refresh token on the server in the
    // background and deletes the stored record; returns when that delete is done.
    QCoro::Task<> signOut();
    // Tells the forced-sign-out callback why (whatever it throws is swallowed), then signs out.
    QCoro::Task<> forcedSignOut(QString via, std::exception_ptr error);
    // The start-up check of a restored session: whoami, and on a refused token one refresh;
    // a refresh refused with 401 or 403 signs the user out, any other failure keeps the session.
    QCoro::Task<> probeFreshness();
    void flushPendingNotification();

    // The one token refresh: the first caller starts it with `refreshToken`, callers that come
    // while it runs join it and get the same pair or failure. The slot empties when the
    // refresh ends, whichever way, and on sign-out. Past the minute's limit no refresh starts
    // and the caller gets RefreshLimitReached.
    QCoro::Task<RefreshOutcome> refreshShared(QString refreshToken);
    bool refreshInFlight() const { return m_inFlightRefresh != nullptr; }

signals:
    // Signed in (a token refresh included) or out.
    void changed();

private:
    struct RefreshFlight {
        std::optional<core::detail::Outcome<MobileTokenPair>> outcome;
        core::detail::WakeEvent done;
    };

    static QCoro::Task<> runRefresh(std::shared_ptr<api::MagicLinkAuthClient> client, QString refreshToken,
                                    std::shared_ptr<RefreshFlight> flight, QPointer<MagicLinkSession> session);
    // Awaits the probe's own refresh and stores its pair while the session holds `probed`.
    static QCoro::Task<> storeProbedRefresh(QPointer<MagicLinkSession> session, BundleRef probed,
                                            QCoro::Task<RefreshOutcome> refreshing);
    static QCoro::Task<> revokeOnBff(std::shared_ptr<api::MagicLinkAuthClient> client, QString refreshToken);
    QCoro::Task<> clearStored();
    static QCoro::Task<RefreshOutcome> joinRefresh(std::shared_ptr<RefreshFlight> flight, bool started);

    std::shared_ptr<platform::SecureStore> m_store;
    std::shared_ptr<api::MagicLinkAuthClient> m_client;
    BundleRef m_bundle;
    qint64 m_generation = 0;
    std::shared_ptr<RefreshFlight> m_inFlightRefresh;
    std::deque<std::chrono::steady_clock::time_point> m_refreshStarts;  // within the last minute
    bool m_clearPending = false;
    bool m_notifyPending = false;
    OnForcedSignOut m_onForcedSignOut;
    Options m_options;
};

// Whether a refresh refused with `error` ends the session: an OstrelApiException of status
// 401 or 403 (except 403 "access.denied") or a MagicLinkException of status 401 or 403.
bool refreshFailureRevokesSession(const std::exception_ptr &error);

// The restore of start-up: the stored bundle, or none when the store fails or does not answer
// within `limit`.
QCoro::Task<std::optional<MobileAuthBundle>> restoreSessionAtStartup(std::shared_ptr<platform::SecureStore> store,
                                                                      std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace ostrel::auth
