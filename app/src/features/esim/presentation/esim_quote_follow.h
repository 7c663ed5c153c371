#pragma once

#include "core/providers/providers.h"

#include <models/esim_catalog.h>

#include <functional>
#include <optional>

namespace ostrel::esim {

// Follows a checkout's quote from its provider: `quote` keeps the last value (none until the
// first comes), `failed` says whether the last load failed, and `changed` is called on each.
template <typename Member>
core::Subscription esimFollowQuote(core::ProviderContainer &container, const Member &member,
                                   std::optional<api::OstrelEsimQuote> &quote, bool &failed, std::function<void()> changed)
{
    quote.reset();
    failed = false;
    return container.listen(
        member,
        [&quote, &failed, changed = std::move(changed)](const core::AsyncValue<api::OstrelEsimQuote> &value) {
            if (value.hasValue())
                quote = value.value();
            failed = value.hasError();
            changed();
        },
        {.fireImmediately = true});
}

}  // namespace ostrel::esim
