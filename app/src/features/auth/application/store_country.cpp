/*
 * Reduces a storefront's answer to a three-letter code or none, with a bounded wait so that a slow
 * or failing reader cannot hold up its caller.
 */
#include "features/auth/application/store_country.h"

#include "core/async/with_timeout.h"

namespace ostrel::auth {

QCoro::Task<std::optional<QString>> StorefrontCountryReader::read()
{
    co_return std::nullopt;
}

std::optional<QString> normalizeStoreCountry(const std::optional<QString> &country)
{
    if (!country)
        return std::nullopt;
    const QString code = country->trimmed().toUpper();
    if (code.size() != 3)
        return std::nullopt;
    // Runs on the upper-cased text: " usa " passes as "USA", "US" has already failed on length,
    // and "U5A" fails here.
    for (const QChar c : code) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            return std::nullopt;
    }
    return code;
}

QCoro::Task<std::optional<QString>> awaitStoreCountry(QCoro::Task<std::optional<QString>> pending,
                                                      std::chrono::milliseconds limit)
{
    try {
        const auto answered = co_await core::withTimeout(std::move(pending), limit);
        if (answered)
            co_return normalizeStoreCountry(*answered);
    } catch (...) {
    }
    co_return std::nullopt;
}

}  // namespace ostrel::auth
