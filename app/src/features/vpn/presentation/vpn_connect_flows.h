#pragma once

#include "core/async/detail/wake_event.h"
#include "core/providers/providers.h"
#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/data/mobile_vpn_models.h"
#include "features/vpn/data/vpn_secure_stores.h"
#include "features/vpn/domain/active_vpn_selection.h"

#include <models/vpn_models.h>

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The home screen's connect flows that run on after the button press: the typed rail over the
// account's subscription configuration, with the last dialled server and the older service
// road as fallbacks, and the fastest-server connect. Each flow holds the engine's connect
// intent of its start and stops quietly as soon as a cancel or a newer connect moves it.
namespace ostrel::vpn::home {

inline constexpr std::chrono::seconds kTypedRailWait{10};

// Lower-case ASCII words of 3 letters or more.
QSet<QString> tokenize(const QString &text);
// The enabled subscription with an id that belongs to the service: current ones before expired
// ones, then by words shared with the service's label; the first on a tie or no match.
std::optional<api::OstrelVpnSubscription> pickSubscriptionForService(const QList<api::OstrelVpnSubscription> &subscriptions,
                                                                     const MobileService &service);

// What a flow may do to the screen that started it, and only while that screen is shown.
struct ConnectScreen {
    QPointer<QObject> screen;
    std::function<void(const QString &message, const QString &kind)> toast;  // "info", "success", "error"
    std::function<void()> startTimeout;
    std::function<void()> cancelTimeout;
    // A destructive confirmation: true only when confirmed. None: nothing is confirmed.
    std::function<QCoro::Task<bool>(QString title, QString body, QString cancel, QString confirm)> confirm;

    bool mounted() const { return !screen.isNull(); }
    void showToast(const QString &message, const QString &kind) const;
    void start() const;
    void cancel() const;
};

// The remembered selection as it was when a connect began, loaded at once and awaited only
// when a fallback needs it.
class PendingSelection {
public:
    static std::shared_ptr<PendingSelection> load(std::shared_ptr<ActiveVpnSelectionStore> store);
    static std::shared_ptr<PendingSelection> ready(std::optional<ActiveVpnSelection> selection);
    QCoro::Task<std::optional<ActiveVpnSelection>> get();

private:
    static QCoro::Task<> run(std::shared_ptr<PendingSelection> self, std::shared_ptr<ActiveVpnSelectionStore> store);

    core::detail::WakeEvent done_;
    std::optional<ActiveVpnSelection> value_;
    std::exception_ptr error_;
};

// One connect attempt of the home screen.
struct ConnectContext {
    core::ProviderContainer *container = nullptr;
    std::shared_ptr<V2rayEngine> engine;
    MobileService service;
    QString accessToken;
    qint64 intent = 0;
    std::shared_ptr<PendingSelection> previous;
    ConnectScreen screen;

    bool cancelled() const { return engine->connectIntent() != intent; }
};

// The typed rail; never throws: what it does not handle ends the attempt with
// disconnect("typed_rail_failed") and a friendly error toast.
QCoro::Task<> typedRailConnect(ConnectContext context);
// The typed rail's local fallback: the remembered server link after a time-out, a transport
// failure or a status of 500 or more. True when handled (dialled, or the connect was overtaken).
QCoro::Task<bool> dialLastNode(const ConnectContext &context, std::exception_ptr error);
// The service's current link (typed rail, else the subscription link body); none on any failure.
QCoro::Task<std::optional<QString>> resolveCurrentServiceUri(core::ProviderContainer &container, MobileService service);
// Remembers that link, when found, as a server selection under the service's label.
QCoro::Task<> persistLegacyServiceUri(core::ProviderContainer &container, MobileService service);
void showFallbackSnackbar(const ConnectScreen &screen);

// Pre-flight at once, then the measurement and the dial as a task nobody awaits.
void connectAutoFastest(core::ProviderContainer &container, const ConnectScreen &screen);

}  // namespace ostrel::vpn::home
