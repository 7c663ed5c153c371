#pragma once

#include "problem.h"

#include <QString>

#include <exception>
#include <string>

namespace ostrel::api {

// The server answered with a status outside 200-299.
class OstrelApiException : public std::exception {
public:
    explicit OstrelApiException(Problem problem);

    const Problem &problem() const { return problem_; }
    int status() const { return problem_.status; }
    const QString &code() const { return problem_.code; }
    const QString &message() const { return problem_.message; }

    // "OstrelApiException(code: message)"
    virtual QString toString() const;
    const char *what() const noexcept override { return what_.c_str(); }

protected:
    // For subclasses that print themselves differently.
    void setWhat(const QString &text) { what_ = text.toStdString(); }

private:
    Problem problem_;
    std::string what_;
};

// No usable answer came: time-out, network error, a body that is not JSON or not of the
// expected shape. The cause is kept for diagnostics and never printed.
class OstrelTransportException : public std::exception {
public:
    explicit OstrelTransportException(QString message, std::exception_ptr cause = {});

    const QString &message() const { return message_; }
    std::exception_ptr cause() const { return cause_; }

    // "OstrelTransportException(message)"
    QString toString() const;
    const char *what() const noexcept override { return what_.c_str(); }

private:
    QString message_;
    std::exception_ptr cause_;
    std::string what_;
};

// The failure as an E, or null when it is none (or no failure); the pointer lives as long as
// the failure it points into.
template <typename E>
const E *failureAs(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const E &failure) {
        return &failure;
    } catch (...) {
    }
    return nullptr;
}

// The answer came whole but cannot be read: not JSON, nested too deep, not valid in its
// character set or not of the shape its reader expects, itself or as the cause of a transport
// failure. Fetched again, the same bytes fail the same way.
bool isUnreadableAnswer(const std::exception_ptr &error);
// A transport failure for an answer of the wrong shape, with a cause that says so.
OstrelTransportException unreadableAnswer(const QString &message);

// Why a request failed, in words a reader of the log can act on: the server's status and
// reason, or that no usable answer came.
QString failureReason(const std::exception_ptr &error);

}  // namespace ostrel::api
