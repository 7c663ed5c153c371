/*
 * Builds the phone line's errors from a status and a short code, which fills both the problem's
 * code and its message, and reads an optional reason back out of the details.
 */
#include "features/call/data/call_api_exception.h"

#include <problem.h>

namespace ostrel::call {

namespace {
api::Problem callProblem(int status, const QString &code)
{
    api::Problem problem;
    problem.type = QStringLiteral("about:blank");
    problem.message = code;
    problem.status = status;
    problem.code = code;
    return problem;
}
}  // namespace

// Details that are not an object, such as null or an array, become an empty object, and reason()
// relies on that for its find().
CallApiException::CallApiException(int status, QString code, api::Json details)
    : api::OstrelApiException(callProblem(status, code)),
      details_(details.is_object() ? std::move(details) : api::Json::object())
{
    // Runs in the body because toString() reads the status and code from the finished base.
    setWhat(toString());
}

std::optional<QString> CallApiException::reason() const
{
    const auto it = details_.find("reason");
    if (it == details_.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QString CallApiException::toString() const
{
    return QStringLiteral("CallApiException(%1 %2)").arg(status()).arg(code());
}

CallApiException signedOutError()
{
    return CallApiException(401, QStringLiteral("signed_out"));
}

}  // namespace ostrel::call
