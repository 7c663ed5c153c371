// libFuzzer target of the two text checks that take what the user types: the blocked
// destination form and the smart-route rule check. The first input byte picks the check.
// Built and run by scripts/fuzz-vpn-settings.

#include "smart_route_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    if (data[0] & 1) {
        const ostrel::vpn::VpnSmartRouteValidationResult result = ostrel::vpn::validateVpnSmartRouteRules(text);
        // Every counted rule and every error comes from a line; normalising is stable.
        if (result.ruleCount + result.errors.size() > text.count(u'\n') + 2)
            std::abort();
        if (ostrel::vpn::validateVpnSmartRouteRules(result.normalizedRules).errors != result.errors && result.isValid())
            std::abort();
        return 0;
    }
    const std::optional<QString> normalized = ostrel::vpn::normalizeVpnBlockedDomain(text);
    if (normalized) {
        // The stored form is a fixed point and never longer than a host name may be.
        if (normalized->isEmpty() || normalized->size() > 253)
            std::abort();
        if (ostrel::vpn::normalizeVpnBlockedDomain(*normalized) != normalized)
            std::abort();
    }
    (void)ostrel::vpn::isVpnBlockedIp(text);
    return 0;
}
