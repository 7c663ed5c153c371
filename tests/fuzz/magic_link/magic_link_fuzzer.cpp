// What the user pastes on the welcome page as a sign-in link: the token is taken out, put into
// the app's own verification location and read back by the router. The token the router
// hands to the verification page must be the one pasted, and nothing else may reach the
// route (no second query member, no other path).
#include "core/router/route_match.h"
#include "features/onboarding/presentation/magic_link_paste.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace ostrel;
    const QString pasted = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> token = onboarding::extractMagicToken(pasted.trimmed());
    if (!token)
        return 0;
    if (token->isEmpty())
        abort();
    const core::Location location = core::parseLocation(onboarding::verifyLocationFor(*token));
    if (!location.valid || location.path != QStringLiteral("/login/verify"))
        abort();
    const QVariantMap query = core::parseQuery(location.query);
    if (query.size() != 1 || query.value(QStringLiteral("token")).toString() != *token)
        abort();
    return 0;
}
