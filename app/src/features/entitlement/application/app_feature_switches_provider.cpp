#include "features/entitlement/application/app_feature_switches_provider.h"

#include "api/api_client_providers.h"

#include <QDebug>

#include <memory>

namespace ostrel::entitlement {

AppFeatureSwitchMap AppFeatureSwitches::build(core::Ref &)
{
    return forThisDevice({});
}

QCoro::Task<void> AppFeatureSwitches::refresh()
{
    if (m_inProgress || !mounted())
        co_return;
    // The provider may go while the request runs; the notifier stays until it ends.
    const auto keep = shared_from_this();
    m_inProgress = true;
    std::optional<AppFeatureSwitchMap> next;
    try {
        const auto client = ref().read(app::configClientProvider);
        auto request = client->appFeatures();
        const api::AppFeatureMap answer = co_await std::move(request);
        AppFeatureSwitchMap switches;
        for (const auto &[name, on] : answer)
            switches.insert(name, on);
        next = forThisDevice(std::move(switches));
    } catch (...) {
        // The last switches stay; the next trigger tries again.
    }
    m_inProgress = false;
    if (next && mounted())
        setState(std::move(*next));
}

}  // namespace ostrel::entitlement
