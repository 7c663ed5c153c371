/*
 * Follows the phone call reported by the voice channel and keeps it as one controller's state. A
 * state event creates, updates or ends the call; when it connects, a polling loop reads the
 * remaining minutes, the end time and a name from the back end and schedules itself again.
 * Stopping the loop raises an epoch number, by which late answers are recognised. The providers at
 * the end build on this: the active call, opening its page, resuming the device at sign-in and
 * cleaning up after a sign-out.
 */
#include "features/call/application/call_voice.h"

#include "core/async/with_timeout.h"
#include "core/platform/platform_providers.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/call/application/call_dialling.h"
#include "features/call/application/call_providers.h"
#include "router/app_router.h"

#include <QDebug>

namespace ostrel::call {

// Polls grow denser towards the end: 200 s left gives 30 s, 180 s gives 10 s, 40 s gives 5 s, and
// so does an end already past. Without an end time it is 30 s.
std::chrono::milliseconds callMinutesPollEvery(const std::optional<QDateTime> &endsAt, const QDateTime &now)
{
    using namespace std::chrono_literals;
    if (!endsAt)
        return 30s;
    const qint64 left = now.msecsTo(*endsAt);
    if (left <= 40'000)
        return 5s;
    if (left <= 180'000)
        return 10s;
    return 30s;
}

// The end time wins over the stored minutes, as it stays right between polls. Whole minutes are
// rounded down: 119,999 ms gives 1, 59,999 ms gives 0, and a past end gives 0.
std::optional<qint64> callMinutesLeft(const ActiveCall &call, const QDateTime &now)
{
    if (!call.endsAt)
        return call.minutesLeft;
    const qint64 left = now.msecsTo(*call.endsAt);
    return left < 0 ? 0 : left / 60'000;
}

const core::Provider<std::shared_ptr<platform::SecureStore>> callVoiceStorageProvider{
    "callVoiceStorageProvider", [](core::Ref &ref) { return ref.watch(platform::secureStoreProvider); }};

CallVoiceController::~CallVoiceController() = default;

std::optional<ActiveCall> CallVoiceController::build(core::Ref &ref)
{
    m_channel = ref.watch(callVoiceChannelProvider);
    m_timing = ref.read(callVoiceTimingProvider);
    m_minutesTimer = m_timing.timers();
    // The context object of the connection below: destroying it disconnects the channel, and a
    // rebuild does so by replacing it.
    m_subscription = std::make_unique<QObject>();
    std::weak_ptr<core::Notifier<std::optional<ActiveCall>>> weak = weak_from_this();
    QObject::connect(m_channel.get(), &CallVoiceChannel::event, m_subscription.get(), [weak](const QVariantMap &event) {
        if (auto self = weak.lock())
            static_cast<CallVoiceController &>(*self).onEvent(event);
    });
    ref.onDispose([weak] {
        if (auto self = weak.lock()) {
            auto &controller = static_cast<CallVoiceController &>(*self);
            controller.m_subscription.reset();
            controller.stopMinutes();
        }
    });
    // A rebuild, for example for a new channel, keeps the present call instead of clearing it.
    if (const auto *current = stateOrNull())
        return *current;
    return std::nullopt;
}

void CallVoiceController::onEvent(const QVariantMap &map)
{
    const CallVoiceEvent event{map};
    if (event.event() == QLatin1String("state"))
        onState(event);
    // "voipToken" and every other event change nothing on this build.
}

// Four state words mean a live call; any other word, known or not, ends it. At the end the minutes
// loop stops, the state empties and the refresh counter goes up, so that reads such as the recent
// calls and the wallet run again.
void CallVoiceController::onState(const CallVoiceEvent &event)
{
    const QString state = event.state();
    std::optional<CallLiveStatus> status;
    if (state == QLatin1String("connecting"))
        status = CallLiveStatus::connecting;
    else if (state == QLatin1String("ringing"))
        status = CallLiveStatus::ringing;
    else if (state == QLatin1String("connected"))
        status = CallLiveStatus::connected;
    else if (state == QLatin1String("reconnecting"))
        status = CallLiveStatus::reconnecting;

    if (!status) {
        m_lastCallFailed = state == QLatin1String("failed");
        stopMinutes();
        setState(std::nullopt);
        if (ref().mounted())
            bumpCallRefresh(ref());
        return;
    }

    const QString peer = event.outgoing() ? event.to() : event.from();
    const std::optional<ActiveCall> *present = stateOrNull();
    // Taken from the old state before it is replaced. Events can repeat, for example with a
    // changed mute, and a repeated "connected" must not restart the clock or the polling.
    const bool wasConnected = present && *present && (*present)->status == CallLiveStatus::connected;
    ActiveCall call;
    // Another id starts a fresh call. The same id copies the present one, so the end time, minutes
    // and name brought by polls and the speaker flag survive; muted and held come from each event.
    if (!present || !*present || event.uuid().value_or(QString()) != (*present)->id) {
        call.id = event.uuid().value_or(QString());
        call.kind = CallKind::mobile;
        call.startedAt = m_timing.clock();
        call.contactName = knownName(peer);
        if (!peer.isEmpty())
            call.number = peer;
        call.status = CallLiveStatus::connected;
        call.outgoing = event.outgoing();
    } else {
        call = **present;
    }
    call.status = *status;
    call.muted = event.muted();
    call.held = event.held();
    const bool justConnected = *status == CallLiveStatus::connected && !wasConnected;
    // The clock restarts on connection, so the time spent ringing is not counted: created at
    // 10:00:00 and connected at 10:00:12, the call starts at 10:00:12.
    if (justConnected)
        call.startedAt = m_timing.clock();
    setState(call);
    // After setState, as the first poll starts at once and works on the stored call. Without a sid
    // there is nothing to ask by, and no polling.
    if (justConnected && event.sid())
        followMinutes(*event.sid());
}

// Searches the contacts, then the recent calls, comparing the keys of the numbers rather than the
// numbers as written. It takes what is loaded and does not wait: a list still loading counts as
// having no match.
std::optional<QString> CallVoiceController::knownName(const QString &number) const
{
    const QString key = callNumberKey(number);
    // An empty key would match other entries whose key is empty, so it ends the search here.
    if (key.isEmpty() || !ref().mounted())
        return std::nullopt;
    try {
        const auto contacts = ref().read(callContactsProvider);
        if (const auto *list = contacts.valueOrNull()) {
            for (const CallContact &contact : *list) {
                if (contact.name.isEmpty())
                    continue;
                for (const QString &phone : contact.phones) {
                    if (callNumberKey(phone) == key)
                        return contact.name;
                }
            }
        }
        const auto calls = ref().read(recentCallsProvider);
        if (const auto *list = calls.valueOrNull()) {
            for (const RecentCall &call : *list) {
                if (call.counterpart && call.contactName && callNumberKey(*call.counterpart) == key)
                    return call.contactName;
            }
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "[call-voice] no name for the caller:" << error.what();
    }
    return std::nullopt;
}

void CallVoiceController::stopMinutes()
{
    // Cancelling reaches a waiting timer but not a read already on its way. Raising the epoch
    // does: a read started under 3 is dropped once the number is 4.
    ++m_minutesEpoch;
    if (m_minutesTimer)
        m_minutesTimer->cancel();
}

void CallVoiceController::followMinutes(QString sid)
{
    // Stops an older loop first, and takes the epoch after the stop has raised it, so that one
    // loop at most is current. The task is not awaited: a QCoro task starts at once and runs on
    // without its handle.
    stopMinutes();
    const quint64 epoch = m_minutesEpoch;
    pollOnce(shared_from_this(), epoch, std::move(sid));
}

// One round: read, then set the next timer, so the rounds of a loop do not overlap. The shared
// pointer keeps the controller alive through the wait. A failed read is logged inside loadMinutes,
// and the loop goes on.
QCoro::Task<void> CallVoiceController::pollOnce(std::shared_ptr<core::Notifier<std::optional<ActiveCall>>> self,
                                                quint64 epoch, QString sid)
{
    auto &controller = static_cast<CallVoiceController &>(*self);
    QCoro::Task<void> loading = controller.loadMinutes(epoch, sid);
    co_await std::move(loading);
    controller.scheduleNextPoll(epoch, sid);
}

QCoro::Task<void> CallVoiceController::loadMinutes(quint64 epoch, QString sid)
{
    auto keep = shared_from_this();
    if (!followUpCurrent(epoch) || !ref().mounted())
        co_return;
    try {
        const std::shared_ptr<CallActions> actions = ref().read(callActionsProvider);
        if (!actions)
            co_return;
        QCoro::Task<std::optional<Json>> reading = actions->callBySid(sid);
        const std::optional<Json> row = co_await std::move(reading);
        // Tested again after the wait: the call may have ended or another loop begun, and the
        // state must still hold a call to be updated below.
        if (!row || !followUpCurrent(epoch))
            co_return;
        std::optional<qint64> minutes;
        if (const Json *left = api::presentMember(*row, "minutes_left"); left && left->is_number())
            minutes = read::integer(*row, "minutes_left");
        // An explicit null and a missing member differ: null asks to clear the end time, a missing
        // member does not.
        const bool clear = row->contains("ends_at") && (*row)["ends_at"].is_null();
        setState((*stateOrNull())->withServiceLimit(clear, read::optionalText(*row, "contact_name"),
                                                    read::time(*row, "ends_at"), minutes));
    } catch (const std::exception &error) {
        qDebug().noquote() << "[call-voice] minutes left not read:" << error.what();
    }
}

void CallVoiceController::scheduleNextPoll(quint64 epoch, QString sid)
{
    if (!followUpCurrent(epoch))
        return;
    const auto delay = callMinutesPollEvery((*stateOrNull())->endsAt, m_timing.clock());
    std::weak_ptr<core::Notifier<std::optional<ActiveCall>>> weak = weak_from_this();
    m_minutesTimer->start(delay, [weak, epoch, sid] {
        auto self = weak.lock();
        if (!self)
            return;
        auto &controller = static_cast<CallVoiceController &>(*self);
        if (!controller.followUpCurrent(epoch))
            return;
        pollOnce(self, epoch, sid);
    });
}

// The state is not touched here: the muted flag changes when onState handles the channel's next
// state event, and held works the same way.
QCoro::Task<void> CallVoiceController::setMuted(bool muted)
{
    auto channel = m_channel;
    co_await channel->setMuted(muted);
}

QCoro::Task<void> CallVoiceController::setHeld(bool held)
{
    auto channel = m_channel;
    co_await channel->setHeld(held);
}

// onState does not set the speaker flag, so it is set here, once the channel has taken the change.
// The state is read after the wait, since the call may have ended by then.
QCoro::Task<void> CallVoiceController::setSpeaker(bool on)
{
    auto keep = shared_from_this();
    auto channel = m_channel;
    co_await channel->setSpeaker(on);
    if (const auto *present = stateOrNull(); present && *present) {
        ActiveCall call = **present;
        call.speaker = on;
        setState(call);
    }
}

QCoro::Task<void> CallVoiceController::sendDigits(QString digits)
{
    auto channel = m_channel;
    co_await channel->sendDigits(digits);
}

QCoro::Task<void> CallVoiceController::end()
{
    auto channel = m_channel;
    co_await channel->end();
}

QCoro::Task<void> CallVoiceController::ensureDevice()
{
    // No voice layer to register with on this build.
    co_return;
}

QCoro::Task<void> CallVoiceController::resumeIfRegistered()
{
    auto keep = shared_from_this();
    const auto store = ref().read(callVoiceStorageProvider);
    QCoro::Task<std::optional<QString>> reading = store->read(kCallVoiceDeviceIdKey);
    const std::optional<QString> deviceId = co_await std::move(reading);
    if (deviceId) {
        QCoro::Task<void> ensuring = ensureDevice();
        co_await std::move(ensuring);
    }
}

QCoro::Task<void> CallVoiceController::signOut()
{
    auto keep = shared_from_this();
    stopMinutes();
    auto channel = m_channel;
    const core::Ref ref = this->ref();
    const auto store = ref.read(callVoiceStorageProvider);
    const auto session = ref.read(callSessionProvider);
    QCoro::Task<std::optional<QString>> reading = store->read(kCallVoiceDeviceIdKey);
    const std::optional<QString> deviceId = co_await std::move(reading);
    // Removed before the channel's steps, awaited after them: a quit right away keeps no device id.
    QCoro::Task<void> removing = store->remove(kCallVoiceDeviceIdKey);
    QCoro::Task<void> silencing = channel->setRingEnabled(false);
    co_await std::move(silencing);
    QCoro::Task<void> untoken = channel->setAccessToken(std::nullopt);
    co_await std::move(untoken);
    co_await std::move(removing);
    if (deviceId) {
        // Built by hand, because callActionsProvider gives null once the user is signed out.
        auto actions = std::make_shared<CallActions>(session);
        QCoro::Task<Json> unregistering = actions->unregisterDevice(*deviceId);
        co_await std::move(unregistering);
    }
}

const core::AsyncProvider<std::optional<ActiveCall>> activeCallProvider{
    "activeCallProvider", [](core::Ref &ref) -> QCoro::Task<std::optional<ActiveCall>> {
        // A call on the voice channel wins, and the repository is then neither asked nor watched.
        const std::optional<ActiveCall> voice = ref.watch(callVoiceProvider);
        if (voice)
            co_return voice;
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        QCoro::Task<std::optional<ActiveCall>> reading = repository->activeCall();
        co_return co_await std::move(reading);
    }};

namespace {

QCoro::Task<void> runCallSignOutCleanup(core::Ref ref, std::shared_ptr<CallSession> session,
                                        std::optional<QString> signedOut)
{
    session->invalidate();
    // The app may quit right after a sign-out: the stored token and address go before any wait.
    QCoro::Task<void> removing = session->removeStored(std::move(signedOut));
    // The voice part is waited for at most five seconds, and its failure is logged, so a dead
    // network there does not keep the wipe below from running.
    try {
        const auto voice = ref.notifier(callVoiceProvider);
        QCoro::Task<void> signingOut = voice->signOut();
        co_await core::withTimeout(std::move(signingOut), std::chrono::seconds(5));
    } catch (const std::exception &error) {
        qDebug().noquote() << "[call] the voice sign-out failed:" << error.what();
    }
    co_await std::move(removing);
    // The wipe comes after the voice sign-out, which may still use the session to unregister the
    // device.
    QCoro::Task<void> wiping = session->wipe();
    co_await std::move(wiping);
}

}  // namespace

const core::Provider<CallSignOutCleanup> callSignOutCleanupProvider{
    "callSignOutCleanupProvider", [](core::Ref &ref) -> CallSignOutCleanup {
        const std::shared_ptr<CallSession> session = ref.watch(callSessionProvider);
        return [ref, session](std::optional<QString> signedOut) {
            return runCallSignOutCleanup(ref, session, std::move(signedOut));
        };
    }};

const core::Provider<std::monostate> callSignOutProvider{
    "callSignOutProvider", [](core::Ref &ref) {
        // The user last signed in: a sign-out forced at start comes before the phone line has
        // loaded anything of theirs, and their stored keys must go all the same.
        auto lastUser = std::make_shared<std::optional<QString>>(ref.read(auth::magicLinkUserIdProvider));
        ref.listen(auth::magicLinkUserIdProvider,
                   [lastUser](const std::optional<std::optional<QString>> &, const std::optional<QString> &next) {
                       // The id turns empty at a sign-out; ignoring that keeps the id of the user
                       // who left for the clean-up.
                       if (next)
                           *lastUser = next;
                   });
        ref.listen(auth::magicLinkSignedInProvider, [ref, lastUser](const std::optional<bool> &previous, bool next) {
            // Only a change from true to false is a sign-out; a first report without a previous
            // value is not.
            if (previous != true || next)
                return;
            try {
                const CallSignOutCleanup cleanup = ref.read(callSignOutCleanupProvider);
                cleanup(*lastUser);  // runs on by itself
            } catch (const std::exception &error) {
                qDebug().noquote() << "[call] the sign-out clean-up did not start:" << error.what();
            }
        });
        return std::monostate{};
    }};

const core::Provider<std::monostate> callVoiceStartupProvider{
    "callVoiceStartupProvider", [](core::Ref &ref) {
        auto resume = [ref](bool signedIn) {
            if (!signedIn)
                return;
            // The controller is a parameter, not a capture: parameters are copied into the
            // coroutine's frame, while captures would go with the temporary closure during the
            // first wait.
            [](std::shared_ptr<CallVoiceController> voice) -> QCoro::Task<void> {
                try {
                    QCoro::Task<void> resuming = voice->resumeIfRegistered();
                    co_await std::move(resuming);
                } catch (const std::exception &error) {
                    qDebug().noquote() << "[call-voice] resuming the registration failed:" << error.what();
                }
            }(ref.notifier(callVoiceProvider));
        };
        // Fires at once too, so a start with the user already signed in also resumes.
        ref.listen(auth::magicLinkSignedInProvider, resume, core::ListenOptions{.fireImmediately = true});
        return std::monostate{};
    }};

// For incoming calls: ringing does not open the page, ringing to connected does, and connected to
// reconnecting of the same call does not, so a page the user has left is not opened again.
bool callShouldAutoOpen(const std::optional<ActiveCall> &previous, const std::optional<ActiveCall> &next)
{
    if (!next || next->outgoing)
        return false;
    if (previous && previous->id == next->id && previous->status != CallLiveStatus::ringing)
        return false;
    return next->status != CallLiveStatus::ringing;
}

const core::Provider<std::monostate> callAutoOpenProvider{
    "callAutoOpenProvider", [](core::Ref &ref) {
        ref.listen(callVoiceProvider, [ref](const std::optional<std::optional<ActiveCall>> &previous,
                                            const std::optional<ActiveCall> &next) {
            if (!callShouldAutoOpen(previous.value_or(std::nullopt), next))
                return;
            const auto router = ref.read(app::appRouterProvider);
            // Without the test a second copy of the page would be pushed over the first.
            if (router->location() != QLatin1String("/call/active"))
                router->push(QStringLiteral("/call/active"));
        });
        return std::monostate{};
    }};

}  // namespace ostrel::call
