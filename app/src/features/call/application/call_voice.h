#pragma once

#include "core/platform/secure_store.h"
#include "core/providers/providers.h"
#include "features/auth/application/one_shot_timer.h"
#include "features/call/data/call_voice_channel.h"
#include "features/call/domain/call_records.h"

#include <QDateTime>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace ostrel::call {

// The secure-store entry of this device's voice registration; this build never writes it.
inline const QString kCallVoiceDeviceIdKey = QStringLiteral("ostrel.call.device_id");

// The delay before the next minutes poll: 5 s within 40 s of the end (or past it), 10 s
// within 180 s, else 30 s, also without an end time.
std::chrono::milliseconds callMinutesPollEvery(const std::optional<QDateTime> &endsAt, const QDateTime &now);
// Whole minutes left: until the end time when there is one (0 when past), else as the
// server last said.
std::optional<qint64> callMinutesLeft(const ActiveCall &call, const QDateTime &now);

// What the voice controller is built with, so that tests can drive time.
struct CallVoiceTiming {
    auth::OneShotTimerFactory timers;
    std::function<QDateTime()> clock;
};
inline const core::Provider<CallVoiceTiming> callVoiceTimingProvider{
    "callVoiceTimingProvider",
    [](core::Ref &) { return CallVoiceTiming{auth::qtOneShotTimers(), [] { return QDateTime::currentDateTime(); }}; }};

// The one bridge to the voice layer: inert on this build.
inline const core::Provider<std::shared_ptr<CallVoiceChannel>> callVoiceChannelProvider{
    "callVoiceChannelProvider", [](core::Ref &) -> std::shared_ptr<CallVoiceChannel> {
        return std::make_shared<InertCallVoiceChannel>();
    }};

// The store of the voice registration: the app's secure store.
extern const core::Provider<std::shared_ptr<platform::SecureStore>> callVoiceStorageProvider;

// Turns the voice layer's events into the app's one active call, gives the in-call screen its
// commands, follows the call's remaining minutes from the call server and silences the layer
// on sign-out.
class CallVoiceController : public core::Notifier<std::optional<ActiveCall>> {
public:
    ~CallVoiceController() override;

    QCoro::Task<void> setMuted(bool muted);
    QCoro::Task<void> setHeld(bool held);
    QCoro::Task<void> setSpeaker(bool on);
    QCoro::Task<void> sendDigits(QString digits);
    QCoro::Task<void> end();
    // The voice registration of this device: nothing to register on this build.
    QCoro::Task<void> ensureDevice();
    QCoro::Task<void> resumeIfRegistered();
    QCoro::Task<void> signOut();

    bool lastCallFailed() const { return m_lastCallFailed; }
    void clearLastCallFailed() { m_lastCallFailed = false; }

    void onEvent(const QVariantMap &event);

protected:
    std::optional<ActiveCall> build(core::Ref &ref) override;

private:
    void onState(const CallVoiceEvent &event);
    std::optional<QString> knownName(const QString &number) const;
    void followMinutes(QString sid);
    void stopMinutes();
    QCoro::Task<void> loadMinutes(quint64 epoch, QString sid);
    void scheduleNextPoll(quint64 epoch, QString sid);
    static QCoro::Task<void> pollOnce(std::shared_ptr<core::Notifier<std::optional<ActiveCall>>> self, quint64 epoch,
                                      QString sid);
    bool followUpCurrent(quint64 epoch) const { return epoch == m_minutesEpoch && stateOrNull() && *stateOrNull(); }

    std::shared_ptr<CallVoiceChannel> m_channel;
    std::unique_ptr<QObject> m_subscription;
    CallVoiceTiming m_timing;
    std::unique_ptr<auth::OneShotTimer> m_minutesTimer;
    quint64 m_minutesEpoch = 0;
    bool m_lastCallFailed = false;
};

inline const core::NotifierProvider<CallVoiceController> callVoiceProvider{"callVoiceProvider"};

// The call in progress: the voice controller's, else the repository's (nothing on this build).
extern const core::AsyncProvider<std::optional<ActiveCall>> activeCallProvider;

// The sign-out clean-up of the phone line for the user signed out: invalidate the call
// session, sign the voice layer out (5 s at most, errors ignored), then wipe the stored token
// and address, the user's too when the session never loaded in this run.
using CallSignOutCleanup = std::function<QCoro::Task<void>(std::optional<QString> signedOut)>;
extern const core::Provider<CallSignOutCleanup> callSignOutCleanupProvider;

// The three listeners the root keeps alive for the whole run.
extern const core::Provider<std::monostate> callSignOutProvider;
extern const core::Provider<std::monostate> callVoiceStartupProvider;
extern const core::Provider<std::monostate> callAutoOpenProvider;

// Whether a change of the active call opens the in-call page: a new incoming call that is not
// ringing, or an incoming call that just left ringing.
bool callShouldAutoOpen(const std::optional<ActiveCall> &previous, const std::optional<ActiveCall> &next);

}  // namespace ostrel::call
