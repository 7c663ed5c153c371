#pragma once

#include "features/call/presentation/call_screens.h"

#include "core/providers/providers.h"

#include <functional>
#include <vector>

namespace ostrel::call::bench {

// One container and screens for a run over the phone-line data that `data` makes: the QML
// singleton serves one engine, so it is registered once a process and every repetition of a
// benchmark shares it.
inline core::ProviderContainer &registeredLine(const std::function<std::vector<core::Override>()> &data)
{
    static core::ProviderContainer container(data());
    static CallScreens screens(container, callPlatformOver([](const QString &) {}, [] {}, [] { return false; }, [](const QString &) {}));
    static const bool registered = (registerCallQmlTypes(&screens), true);
    (void)registered;
    return container;
}

}  // namespace ostrel::call::bench
