#pragma once

#include "http_client.h"
#include "models/magic_link_models.h"
#include "util/json_read.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ostrel::api {

// A failure of the sign-in API: the server's answer outside 2xx (with its status and the
// problem's code), or no answer at all (time-out, network error, a 2xx body of the wrong
// shape), which carries no status.
class MagicLinkException : public std::exception {
public:
    MagicLinkException(QString message, std::optional<int> status = std::nullopt,
                       std::optional<QString> code = std::nullopt, std::exception_ptr cause = {});

    const QString &message() const { return message_; }
    std::optional<int> status() const { return status_; }
    const std::optional<QString> &code() const { return code_; }
    std::exception_ptr cause() const { return cause_; }

    // "MagicLinkException(401): HTTP 401 from …", "MagicLinkException(-): timeout contacting …
    // (cause: …)"
    QString toString() const;
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::optional<int> status_;
    std::optional<QString> code_;
    std::exception_ptr cause_;
    std::string what_;
};

// The server wants the unknown address registered first; `pending` is what to complete.
class RegistrationRequiredException : public MagicLinkException {
public:
    RegistrationRequiredException(QString message, int status, std::optional<QString> code,
                                  PendingRegistration pending);

    const PendingRegistration &pending() const { return pending_; }

private:
    PendingRegistration pending_;
};

// The passwordless sign-in API under "/api/auth": the e-mailed link, registration, the
// device-code flow of the desktop QR sign-in, refresh, whoami and logout. Every call is
// bounded by the client's time-out and fails with MagicLinkException; a 2xx answer that is
// not JSON throws FormatError, and a record that does not read JsonReadError. Stateless
// apart from its HTTP client; calls may run concurrently.
class MagicLinkAuthClient {
public:
    using Clock = std::function<QDateTime()>;

    // `base`: the web origin whose "/api/auth" paths are called (the transport sends them to
    // the current API host). `clock` gives the local time for registration expiries.
    MagicLinkAuthClient(QUrl base, std::shared_ptr<HttpClient> transport,
                        std::chrono::milliseconds timeout = std::chrono::seconds(45), Clock clock = {});

    // POST /api/auth/request-link {"email"}: asks the server to e-mail a sign-in link.
    QCoro::Task<MagicLinkRequestResult> requestLink(QString email);
    // POST /api/auth/verify-link {"token", "store_country"?}: the link's token for a session.
    // An unknown address throws RegistrationRequiredException.
    QCoro::Task<MobileAuthBundle> verifyLink(std::optional<QString> storeCountry, QString token);
    // POST /api/auth/complete-registration; the age is always confirmed as true.
    QCoro::Task<MobileAuthBundle> completeRegistration(QString declarationVersion, QString registrationToken);
    // POST /api/auth/device/start {"client"}.
    QCoro::Task<DeviceLoginGrant> deviceStart(QString clientKind);
    // POST /api/auth/device/poll {"device_code"}: signed in with the bundle, or the pending,
    // expired and denied states of the server's codes.
    QCoro::Task<DeviceLoginPoll> devicePoll(QString deviceCode);
    // POST /api/auth/refresh {"refresh_token"}.
    QCoro::Task<MobileTokenPair> refresh(QString refreshToken);
    // GET /api/auth/whoami with the bearer token: false on 401; true on 2xx and on 404 (a
    // server without the endpoint).
    QCoro::Task<bool> whoami(QString accessToken);
    // POST /api/auth/logout {"refresh_token"}; 404 counts as done.
    QCoro::Task<> logout(QString refreshToken);

    const QUrl &base() const { return base_; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    // The address of a path under the base (its trailing "/" removed).
    QUrl endpoint(const QString &path) const;

private:
    enum class Method { Get, Post };
    QCoro::Task<Json> send(Method method, QString path, std::optional<QString> accessToken, std::optional<Json> body);

    QUrl base_;
    std::shared_ptr<HttpClient> transport_;
    std::chrono::milliseconds timeout_;
    Clock clock_;
};

// The quoted part of an error body in a MagicLinkException: at most 240 characters and "…",
// "(empty body)" when empty, with the values of token members ("registration_token",
// "access_token", "device_code" and the like) replaced by "<redacted>".
QString magicLinkBodySnippet(const QString &body);

}  // namespace ostrel::api
