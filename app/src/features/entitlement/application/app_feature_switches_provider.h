#pragma once

#include "core/providers/providers.h"
#include "features/entitlement/domain/app_feature_switches.h"

#include <qcoro/qcorotask.h>

namespace ostrel::entitlement {

// The server's feature switches for this device. Before any answer, and after failed ones
// only, every feature but "esim" is on. refresh() asks the back end (GET /availability);
// a success always publishes a new state, even an equal one, so that the router re-runs its
// redirect; a failure keeps the last state and says nothing. Overlapping refreshes collapse
// into the one running: a call that comes meanwhile returns at once.
class AppFeatureSwitches : public core::Notifier<AppFeatureSwitchMap> {
public:
    QCoro::Task<void> refresh();
    bool refreshInProgress() const { return m_inProgress; }

protected:
    AppFeatureSwitchMap build(core::Ref &ref) override;

private:
    bool m_inProgress = false;
};

inline const core::NotifierProvider<AppFeatureSwitches> appFeatureSwitchesProvider{
    "appFeatureSwitchesProvider", core::ProviderOptions{.autoDispose = false, .alwaysNotify = true}};

}  // namespace ostrel::entitlement
