/*
 * Builds the text of the API and transport failures and sorts a caught exception_ptr by type.
 * isUnreadableAnswer and failureReason both probe with failureAs, the one to recognise answers
 * that could not be decoded, the other to word a log line.
 */
#include "exceptions.h"

#include "client_errors.h"
#include "util/json_read.h"

namespace ostrel::api {

OstrelApiException::OstrelApiException(Problem problem) : problem_(std::move(problem))
{
    // Virtual calls in a constructor stop at this class, so a subclass with its own text must call
    // setWhat itself.
    setWhat(OstrelApiException::toString());
}

QString OstrelApiException::toString() const
{
    return QStringLiteral("OstrelApiException(%1: %2)").arg(problem_.code, problem_.message);
}

OstrelTransportException::OstrelTransportException(QString message, std::exception_ptr cause)
    : message_(std::move(message)), cause_(std::move(cause)), what_(toString().toStdString())
{
}

QString OstrelTransportException::toString() const
{
    return QStringLiteral("OstrelTransportException(%1)").arg(message_);
}

bool isUnreadableAnswer(const std::exception_ptr &error)
{
    if (failureAs<FormatError>(error) || failureAs<JsonReadError>(error) || failureAs<Json::exception>(error))
        return true;
    // Follows nested transport failures; one without a cause ends in false, since failureAs gives
    // null for an empty pointer.
    if (const auto *transport = failureAs<OstrelTransportException>(error))
        return isUnreadableAnswer(transport->cause());
    return false;
}

OstrelTransportException unreadableAnswer(const QString &message)
{
    return OstrelTransportException(message, std::make_exception_ptr(FormatError(message.toStdString())));
}

QString failureReason(const std::exception_ptr &error)
{
    if (const auto *refused = failureAs<OstrelApiException>(error))
        return QStringLiteral("status %1, %2").arg(refused->status()).arg(refused->code());
    if (const auto *unanswered = failureAs<OstrelTransportException>(error))
        return QStringLiteral("no usable answer: ") + unanswered->message();
    // Must come last: both types above also derive from std::exception.
    if (const auto *other = failureAs<std::exception>(error))
        return QString::fromUtf8(other->what());
    return QStringLiteral("an unknown failure");
}

}  // namespace ostrel::api
