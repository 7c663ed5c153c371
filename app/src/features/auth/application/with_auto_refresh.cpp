/*
 * Supplies the token lookup, the 401 test and the user comparison with which runWithAutoRefresh
 * chooses between returning, refreshing and giving up.
 */
#include "features/auth/application/with_auto_refresh.h"

namespace ostrel::auth {

QString currentAccessToken(const MagicLinkSession &session)
{
    if (!session.bundle())
        throw SessionStateError("BFF call attempted while signed out");
    return session.bundle()->tokens.accessToken;
}

api::OstrelApiException unauthorizedError()
{
    api::Problem problem;
    problem.type = QStringLiteral("about:blank");
    problem.message = QStringLiteral("Unauthorized");
    problem.status = 401;
    problem.code = QStringLiteral("unauthorized");
    return api::OstrelApiException(std::move(problem));
}

bool isUnauthorizedAnswer(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &e) {
        // A 403 gives false and so reaches the caller without a refresh.
        return e.status() == 401;
    } catch (...) {
        return false;
    }
}

namespace detail {

bool sameUser(const BundleRef &current, const BundleRef &expected)
{
    // Compares ids, not pointers, so a bundle refreshed by another caller still matches; a null on
    // either side gives false.
    return current && expected && current->userId == expected->userId;
}

}  // namespace detail

}  // namespace ostrel::auth
