#include "exceptions.h"

namespace ostrel::api {

OstrelApiException::OstrelApiException(Problem problem) : problem_(std::move(problem))
{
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

}  // namespace ostrel::api
