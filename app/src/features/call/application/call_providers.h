#pragma once

#include "core/providers/providers.h"
#include "features/call/data/call_actions.h"
#include "features/call/data/call_repository.h"
#include "features/call/data/call_session.h"
#include "features/call/domain/call_records.h"

#include <models/billing_models.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <tuple>

namespace ostrel::call {

// The one call session of the run, with its own platform HTTP client (closed when the
// provider goes). It reads, and does not watch, the app session and the other providers.
extern const core::Provider<std::shared_ptr<CallSession>> callSessionProvider;

// Whether the switch "call" is on; watchers hear only of changes.
extern const core::Provider<bool> callFeatureEnabledProvider;

// The writes, while signed in with the switch "call" on; null otherwise.
extern const core::Provider<std::shared_ptr<CallActions>> callActionsProvider;
// What the screens use: null also while an offline copy is on screen.
extern const core::Provider<std::shared_ptr<CallActions>> callUiActionsProvider;

// The remote repository with offline copies while signed in with the switch on, else the
// not-connected one.
extern const core::Provider<std::shared_ptr<CallRepository>> callRepositoryProvider;

// Bumped after every successful write, top-up and call end; every read provider watches it.
inline const core::StateProvider<int> callRefreshProvider{"callRefreshProvider", [](core::Ref &) { return 0; }};
void bumpCallRefresh(core::ProviderContainer &container);
void bumpCallRefresh(const core::Ref &ref);

// The own number the user picked, device-wide in the preference below.
inline const QString kCallSelectedNumberPreference = QStringLiteral("ostrel.call.selected_number.v1");
class CallPickedNumber : public core::Notifier<std::optional<QString>> {
public:
    // The state changes at once; the preference is written after (a failed write is ignored).
    void pick(const QString &numberId);

protected:
    std::optional<QString> build(core::Ref &ref) override;
};
inline const core::NotifierProvider<CallPickedNumber> callPickedNumberProvider{"callPickedNumberProvider"};

// The status with the picked number selected, when it is one of the status's numbers.
CallStatus withPickedNumber(CallStatus status, const std::optional<QString> &pickedId);

extern const core::AsyncProvider<CallStatus> callStatusProvider;
extern const core::AsyncProvider<CallWallet> callWalletProvider;
extern const core::AsyncProvider<QList<WalletEntry>> callWalletHistoryProvider;
extern const core::AsyncProvider<QList<RecentCall>> recentCallsProvider;
extern const core::AsyncProvider<QList<SmsThread>> smsThreadsProvider;
extern const core::AsyncFamily<std::optional<QList<SmsMessage>>, QString> smsMessagesProvider;
extern const core::AsyncProvider<QList<Voicemail>> voicemailsProvider;
extern const core::AsyncFamily<std::optional<Voicemail>, QString> voicemailProvider;
extern const core::AsyncProvider<QList<CallContact>> callContactsProvider;
extern const core::AsyncFamily<std::optional<CallContact>, QString> callContactProvider;
extern const core::AsyncProvider<ForwardingSettings> forwardingProvider;
extern const core::AsyncProvider<GreetingSettings> greetingProvider;
extern const core::AsyncProvider<QList<NumberCountry>> numberCountriesProvider;

struct NumberSearchArgs {
    std::optional<QString> area;
    QString country;
    NumberType type = NumberType::local;
    friend bool operator<(const NumberSearchArgs &a, const NumberSearchArgs &b)
    {
        return std::tie(a.area, a.country, a.type) < std::tie(b.area, b.country, b.type);
    }
};
extern const core::AsyncFamily<QList<NumberOffer>, NumberSearchArgs> availableNumbersProvider;

struct AreaDirectoryArgs {
    QString country;
    NumberType type = NumberType::local;
    friend bool operator<(const AreaDirectoryArgs &a, const AreaDirectoryArgs &b)
    {
        return std::tie(a.country, a.type) < std::tie(b.country, b.type);
    }
};
extern const core::AsyncFamily<QList<AreaMatch>, AreaDirectoryArgs> areaDirectoryProvider;

// Recent area picks of the number search, in memory only.
inline const core::StateProvider<QStringList> callRecentAreasProvider{"callRecentAreasProvider",
                                                                      [](core::Ref &) { return QStringList{}; }};

// The price offer of the phone line's plan, from the products catalogue.
struct CallPlanOffer {
    QString offerName;
    std::optional<qint64> cents;
    QString currency = QStringLiteral("USD");
    std::optional<QString> interval;
    bool monthly() const;
    bool yearly() const;
    friend bool operator==(const CallPlanOffer &, const CallPlanOffer &) = default;
};
// The first priced, available yearly plan of the product "call", else its first priced,
// available plan; nothing without that product.
std::optional<CallPlanOffer> callPlanOfferFrom(const api::ProductCatalog &catalog);
extern const core::AsyncProvider<std::optional<CallPlanOffer>> callPlanOfferProvider;

}  // namespace ostrel::call
