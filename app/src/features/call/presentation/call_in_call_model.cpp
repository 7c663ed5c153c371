/*
 * Presents the current call from two sources: callVoiceProvider, whose value takes precedence, and
 * activeCallProvider, used when the first has no call. shown() makes that choice, and state(),
 * call() and controls() build on it. Provider changes and a one-second tick both end in changed(),
 * which makes the views read the texts again. Commands go to the voice controller without altering
 * the call held here, so a button shows its new state once the provider reports it. The page
 * closes when the voice call goes from present to absent.
 */
#include "features/call/presentation/call_in_call_model.h"

#include "features/call/application/call_dialling.h"
#include "features/call/application/call_voice.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_keypad_model.h"
#include "features/call/presentation/call_settled.h"
#include "features/call/presentation/call_texts.h"
#include "ui/ostrel/primitives/ostrel_icon.h"

#include <QPointer>

namespace ostrel::call {

namespace {

using namespace std::chrono_literals;

}  // namespace

// The first three states have fixed texts; a connected call falls through to the running time. The
// time is held at 0 when startedAt lies ahead of the local clock.
QString callInCallStateLine(const ActiveCall &call, const QDateTime &now)
{
    switch (call.status) {
    case CallLiveStatus::connecting: return callText(QStringLiteral("call.inCall.calling"));
    case CallLiveStatus::ringing: return callText(QStringLiteral("call.inCall.ringing"));
    case CallLiveStatus::reconnecting: return callText(QStringLiteral("call.inCall.reconnecting"));
    case CallLiveStatus::connected: break;
    }
    return callTimerText(std::chrono::seconds(std::max<qint64>(0, call.startedAt.secsTo(now))));
}

// Gives a value for the last 30 seconds only. Whole seconds are cut, not rounded: 30.9 seconds
// left gives 30 and is shown, 31.0 gives 31 and is not. A moment already past gives 0.
std::optional<qint64> callEndsInSeconds(const ActiveCall &call, const QDateTime &now)
{
    if (!call.endsAt)
        return std::nullopt;
    const qint64 seconds = std::max<qint64>(0, now.msecsTo(*call.endsAt) / 1000);
    return seconds <= 30 ? std::optional<qint64>(seconds) : std::nullopt;
}

CallInCallModel::CallInCallModel(core::ProviderContainer &container, CallPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform))
{
    m_watches.push_back(m_container.listen(activeCallProvider, [this](const auto &) { reload(); }));
    m_watches.push_back(m_container.listen(callVoiceProvider, [this](const std::optional<ActiveCall> &next) { voiceChanged(next); }));
    // voiceChanged() recognises the end of a call by comparing with this field, so it has to start
    // with the call that is already running.
    m_voice = m_container.read(callVoiceProvider);
    reload();
    tick();
}

CallInCallModel::~CallInCallModel() = default;

// Starts one wait of a second, whose callback starts the next. The QPointer turns null when the
// model is destroyed, so a callback that still fires then does nothing and the chain stops.
void CallInCallModel::tick()
{
    // Redrawn once a second for the running time and the cut-off warning.
    QPointer<CallInCallModel> self(this);
    m_timer = m_platform.timerSource().start(1s, [self] {
        if (!self)
            return;
        emit self->changed();
        self->tick();
    });
}

void CallInCallModel::reload()
{
    m_active = m_container.read(activeCallProvider);
    // Replaced only when there is a value, so loading or an error leaves the previous call in
    // m_kept. A loaded "no call" is a value too and clears it.
    if (const auto *value = m_active.valueOrNull())
        m_kept = *value;
    emit changed();
}

void CallInCallModel::voiceChanged(const std::optional<ActiveCall> &next)
{
    // Must be worked out before m_voice is overwritten. Starting with no call and hearing "no
    // call" again is not an end, so the page stays open.
    const bool ended = m_voice.has_value() && !next.has_value();
    m_voice = next;
    reload();
    if (!ended)
        return;
    auto voice = m_container.notifier(callVoiceProvider);
    if (voice->lastCallFailed()) {
        // Cleared before the toast, so that one failure is reported once, even if no toast can be
        // shown.
        voice->clearLastCallFailed();
        if (const CallToast toast = m_platform.toastFor(parent()))
            toast(callText(QStringLiteral("call.inCall.failed")), QStringLiteral("error"));
    }
    close();
}

// The voice call wins over whatever the other provider says. Without one, an error hides the call
// even if m_kept still holds it, and a load in progress shows m_kept.
std::optional<ActiveCall> CallInCallModel::shown() const
{
    if (m_voice)
        return m_voice;
    if (m_active.hasError())
        return std::nullopt;
    // A reload keeps the call shown before it.
    return m_active.isLoading() ? m_kept : (m_active.hasValue() ? m_active.value() : std::nullopt);
}

QString CallInCallModel::state() const
{
    if (shown())
        return QStringLiteral("call");
    // "loading" is for a load with nothing to show yet; a reload that has an earlier value but no
    // call reads as "none", so the page does not flicker back to loading.
    return m_active.isLoading() && !m_active.hasValue() && !m_voice ? QStringLiteral("loading") : QStringLiteral("none");
}

QVariantMap CallInCallModel::call() const
{
    const auto current = shown();
    if (!current)
        return {};
    // One moment serves the running time, the minutes left and the warning, so they agree with
    // each other.
    const QDateTime now = m_platform.currentTime();
    // Falls back from the contact's name to the number and then to an empty text. The initials
    // below use the contact's name alone.
    const QString name = current->contactName.value_or(current->number.value_or(QString()));
    const std::optional<qint64> minutes = callMinutesLeft(*current, now);
    const std::optional<qint64> endsIn = callEndsInSeconds(*current, now);
    return {
        {QStringLiteral("name"), formatCallNumber(name)},
        {QStringLiteral("initials"), callInitials(current->contactName)},
        {QStringLiteral("stateLine"), callInCallStateLine(*current, now)},
        {QStringLiteral("minutesLeft"), minutes ? callText(QStringLiteral("call.wallet.minutesLeft"), {{QStringLiteral("minutes"), *minutes}}) : QString()},
        {QStringLiteral("endsSoon"), endsIn ? callText(QStringLiteral("call.wallet.endsSoon"), {{QStringLiteral("seconds"), *endsIn}}) : QString()},
    };
}

QVariantList CallInCallModel::controls() const
{
    const auto current = shown();
    const bool isLive = live();
    struct Control {
        const char *key, *label;
        int icon;
        bool enabled, on;
    };
    using Icon = ui::OstrelIconName;
    // Mute, speaker and hold need a live call, and adding someone needs the opposite. For a live,
    // muted call the first three are enabled, mute is on and add is disabled. The "current &&"
    // guards keep an absent call from being dereferenced.
    const Control all[] = {
        {"mute", "call.inCall.mute", int(Icon::Mic), isLive, current && current->muted},
        {"keypad", "call.inCall.keypad", int(Icon::Keypad), true, false},
        {"speaker", "call.inCall.speaker", int(Icon::Speaker), isLive, current && current->speaker},
        {"video", "call.inCall.video", int(Icon::Video), false, false},
        {"add", "call.inCall.add", int(Icon::Plus), !isLive, false},
        {"hold", "call.inCall.hold", int(Icon::Pause), isLive, current && current->held},
    };
    QVariantList rows;
    for (const Control &c : all) {
        rows.append(QVariantMap{{QStringLiteral("key"), QLatin1String(c.key)},
                                {QStringLiteral("label"), callText(QLatin1String(c.label))},
                                {QStringLiteral("icon"), c.icon},
                                {QStringLiteral("enabled"), c.enabled},
                                {QStringLiteral("on"), c.on}});
    }
    return rows;
}

QVariantList CallInCallModel::keys() const { return callDialPadKeys(); }

QVariantMap CallInCallModel::texts() const
{
    return {
        {QStringLiteral("kind"), callText(QStringLiteral("call.inCall.phoneNetwork"))},
        {QStringLiteral("end"), callText(QStringLiteral("call.inCall.end"))},
        {QStringLiteral("noVideo"), callText(QStringLiteral("call.inCall.noVideo"))},
        {QStringLiteral("hideKeypad"), callText(QStringLiteral("call.inCall.hideKeypad"))},
        {QStringLiteral("notFound"), callText(QStringLiteral("call.inCall.notFound"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

void CallInCallModel::control(const QString &key)
{
    const auto current = shown();
    // Handled before the check for a live call, because the keypad can be opened without one.
    if (key == QLatin1String("keypad")) {
        m_padOpen = true;
        emit changed();
        return;
    }
    // Adding someone is offered only on a call that is not live here.
    if (key == QLatin1String("add")) {
        // m_addOpen holds back further requests until closeAdd() resets it, so repeated taps emit
        // addRequested() once.
        if (current && !live() && !m_addOpen) {
            m_addOpen = true;
            emit changed();
            emit addRequested();
        }
        return;
    }
    if (!current || !live())
        return;
    auto voice = m_container.notifier(callVoiceProvider);
    // Sends the opposite of the state shown. Keys without a branch, such as "video", do nothing.
    if (key == QLatin1String("mute"))
        callSettled(voice->setMuted(!current->muted));
    else if (key == QLatin1String("speaker"))
        callSettled(voice->setSpeaker(!current->speaker));
    else if (key == QLatin1String("hold"))
        callSettled(voice->setHeld(!current->held));
}

void CallInCallModel::closeAdd()
{
    m_addOpen = false;
    emit changed();
}

// The digits pile up for display, "1" then "2" giving "12", whether or not the call is live; just
// the sending depends on that.
void CallInCallModel::tone(const QString &key)
{
    m_tones += key;
    emit changed();
    if (live())
        callSettled(m_container.notifier(callVoiceProvider)->sendDigits(key));
}

void CallInCallModel::hidePad()
{
    m_padOpen = false;
    emit changed();
}

// For a live call this only asks for the end: the page closes later, when voiceChanged() sees the
// call disappear. Without a live call no such change would come, so it closes at once.
void CallInCallModel::end()
{
    if (live())
        callSettled(m_container.notifier(callVoiceProvider)->end());
    else
        close();
}

void CallInCallModel::close() { m_platform.back(QStringLiteral("/call")); }

}  // namespace ostrel::call
