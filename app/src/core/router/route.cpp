#include "core/router/route.h"

namespace ostrel::core {

QVariantMap Page::toVariantMap() const
{
    return {
        {QStringLiteral("key"), key},
        {QStringLiteral("name"), name},
        {QStringLiteral("component"), component},
        {QStringLiteral("location"), location},
        {QStringLiteral("uri"), uri},
        {QStringLiteral("pathParams"), pathParams},
        {QStringLiteral("queryParams"), queryParams},
        {QStringLiteral("arguments"), arguments},
        {QStringLiteral("extra"), extra},
        {QStringLiteral("error"), error},
        {QStringLiteral("shell"), shell},
    };
}

}  // namespace ostrel::core
