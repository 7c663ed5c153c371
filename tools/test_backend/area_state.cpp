/*
 * Finds the caller behind a bearer token and builds the refusals and timestamps that the areas
 * share.
 */
#include "area_state.h"

#include <QDateTime>

namespace ostrel::backend {

// A session whose user is not found counts as no caller, so both pointers are set whenever a
// Caller is returned.
std::optional<Caller> callerOf(Store &store, const Request &request)
{
    Session *session = store.sessionByAccessToken(request.bearerToken());
    if (!session)
        return std::nullopt;
    User *user = store.user(session->userId);
    if (!user)
        return std::nullopt;
    return Caller{user, session};
}

Response unauthorizedAnswer(const Request &request)
{
    return problemResponse(401, "Unauthorized", "unauthorized",
                           request.bearerToken().empty() ? "no bearer token" : "unknown access token");
}

Response validationProblem(std::string detail, Json errors)
{
    Json problem{{"type", "about:blank"},
                 {"title", "Unprocessable Entity"},
                 {"status", 422},
                 {"code", "validation"},
                 {"detail", std::move(detail)}};
    // Without field errors the member is left out rather than sent empty.
    if (!errors.empty())
        problem["errors"] = std::move(errors);
    return problemResponse(422, std::move(problem));
}

Response notFoundProblem(std::string_view code, std::string_view detail)
{
    return problemResponse(404, "Not Found", code, detail);
}

std::string isoFromNow(long long seconds)
{
    // A negative offset gives a past time: -10800 at 12:00:00 UTC yields 09:00:00Z of the same
    // day.
    return QDateTime::currentDateTimeUtc().addSecs(seconds).toString(Qt::ISODate).toStdString();
}

}  // namespace ostrel::backend
