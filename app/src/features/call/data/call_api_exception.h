#pragma once

#include <exceptions.h>
#include <util/json_read.h>

#include <QString>

#include <exception>
#include <optional>

namespace ostrel::call {

// A refusal of the phone line: the call server's error answer, or the session's own
// ("signed_out", "call_disabled", ...). Its problem carries "about:blank", the status and
// the code (also the message); details come from the server's "details" object.
class CallApiException : public api::OstrelApiException {
public:
    CallApiException(int status, QString code, api::Json details = api::Json::object());

    const api::Json &details() const { return details_; }
    // The details' "reason" when it is a text.
    std::optional<QString> reason() const;

    // "CallApiException(404 call_disabled)"
    QString toString() const override;

private:
    api::Json details_;
};

// The app session changed (sign-out, another user, an invalidate) while a session step ran:
// its result must not be used. Always 401 "signed_out".
class CallSessionStale : public CallApiException {
public:
    CallSessionStale() : CallApiException(401, QStringLiteral("signed_out")) {}
};

// Message content was asked for while no answer can be had (messages are never kept).
class CallOfflineContentException : public std::exception {
public:
    const char *what() const noexcept override { return "CallOfflineContentException"; }
};

// A file of a download could not be written.
class CallDownloadFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The session's and the client's status-code helpers.
CallApiException signedOutError();  // 401 "signed_out"

}  // namespace ostrel::call
