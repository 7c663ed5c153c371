/*
 * Turns provider state and the audio player's signals into the values a voicemail page shows, and
 * the user's taps into playback, navigation and deletion. reload() copies the provider values into
 * members, the getters compute their maps from those members, and the single changed() signal
 * tells the page to read them again. The playing flag follows the player's signals, not the taps.
 * The model's coroutines may outlast it, so they hold a QPointer to it, and runToggle adds a
 * generation number that also retires an older tap.
 */
#include "features/call/presentation/call_voicemail_model.h"

#include "core/router/route_match.h"
#include "features/call/application/call_dialling.h"
#include "features/call/application/call_providers.h"
#include "features/call/data/call_api_exception.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_settled.h"
#include "features/call/presentation/call_texts.h"

#include <QDebug>
#include <QFile>
#include <QPointer>

#include <stdexcept>

namespace ostrel::call {

namespace {

// Wraps a plain function call in a task, because runToggle awaits whatever the directory callback
// returns.
QCoro::Task<QString> runDirectory() { co_return callVoicemailRunDirectory(); }

// A recording that was downloaded but cannot be played here; worded so that the friendly text
// is the plain "went wrong" one.
std::exception_ptr playbackFailure()
{
    // Built without being thrown, so that showError takes it on the same path as a caught
    // exception.
    return std::make_exception_ptr(std::runtime_error("the recording could not be played"));
}

// Disposes the player after its page went; failures are ignored.
QCoro::Task<> disposeLater(std::unique_ptr<CallAudioPlayer> audio)
{
    try {
        // The player is a by-value parameter, so the coroutine's frame owns it until dispose() has
        // ended; the destructor that starts this cannot wait for it.
        QCoro::Task<void> disposing = audio->dispose();
        co_await std::move(disposing);
    } catch (...) {
    }
}

}  // namespace

const core::Provider<CallVoicemailIo> callVoicemailIoProvider{
    "callVoicemailIoProvider", [](core::Ref &) {
        return CallVoicemailIo{.directory = runDirectory, .newPlayer = createMediaAudioPlayer};
    }};

double callNextRate(double rate)
{
    // Exact comparison works here: 1, 1.5 and 2 have exact double values, and m_rate starts at 1.0
    // and is assigned from this function alone. Any other input falls back to 1.
    if (rate == 1.0)
        return 1.5;
    if (rate == 1.5)
        return 2.0;
    return 1.0;
}

QString callRateText(double rate)
{
    if (rate == 1.0)
        return QStringLiteral("1×");
    if (rate == 1.5)
        return QStringLiteral("1.5×");
    return QStringLiteral("2×");
}

CallVoicemailModel::CallVoicemailModel(core::ProviderContainer &container, CallPlatform platform, QString messageId,
                                       QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_messageId(std::move(messageId))
{
    m_watch = m_container.listen(voicemailProvider(m_messageId), [this](const auto &) { reload(); });
    m_actionsWatch = m_container.listen(callUiActionsProvider, [this](const auto &) { reload(); });
    m_io = m_container.read(callVoicemailIoProvider);
    // m_audio stays null when there is no factory or it returns nothing; the page still loads, and
    // runToggle reports the missing player after the download.
    if (m_io.newPlayer)
        m_audio = m_io.newPlayer();
    if (m_audio) {
        connect(m_audio.get(), &CallAudioPlayer::position, this, [this](qint64 ms) {
            m_position = ms;
            emit changed();
        });
        // A start clears m_finished, so a pause during a replay resumes at the paused position
        // instead of at 0.
        connect(m_audio.get(), &CallAudioPlayer::playing, this, [this](bool playing) {
            m_playing = playing;
            if (playing)
                m_finished = false;
            emit changed();
        });
        connect(m_audio.get(), &CallAudioPlayer::finished, this, [this] { m_finished = true; });
        connect(m_audio.get(), &CallAudioPlayer::failed, this, [this](const QString &reason) {
            qDebug().noquote() << "[call/voicemail] the recording could not be played:" << reason;
            m_playing = false;
            emit changed();
            showError(playbackFailure());
        });
    }
    reload();
}

CallVoicemailModel::~CallVoicemailModel()
{
    // The QPointer is not cleared until the QObject base is destroyed, so this step is what makes
    // alive() false for a running toggle from here on.
    ++m_generation;
    if (m_audio) {
        // Disconnecting comes first, so that signals sent while the player is being disposed do
        // not reach a half-destroyed model.
        m_audio->disconnect(this);
        disposeLater(std::move(m_audio));
    }
    // m_file is set after a completed download. One still in flight has its file removed by
    // runToggle itself, which sees that the model is gone.
    if (m_file)
        QFile::remove(*m_file);
}

void CallVoicemailModel::reload()
{
    m_voicemail = m_container.read(voicemailProvider(m_messageId));
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    // Needs both the record and the actions, which may arrive in either order; the two
    // subscriptions each lead here, so the later one triggers the marking.
    if (!m_markedRead && m_hasActions && m_voicemail.hasValue() && m_voicemail.value()) {
        // Set before the request starts, because a reload during or after it would otherwise send
        // another. It stays set if the request fails, so this model does not try again.
        m_markedRead = true;
        markRead();
    }
    emit changed();
}

QString CallVoicemailModel::state() const
{
    // A loaded but empty value means that the voicemail does not exist. A load error gives the
    // page the same "notFound" state.
    if (m_voicemail.hasValue())
        return m_voicemail.value() ? QStringLiteral("ready") : QStringLiteral("notFound");
    if (m_voicemail.hasError())
        return QStringLiteral("notFound");
    return QStringLiteral("loading");
}

QVariantMap CallVoicemailModel::body() const
{
    if (!m_voicemail.hasValue() || !m_voicemail.value())
        return {};
    const Voicemail &voicemail = *m_voicemail.value();
    // The contact's name wins, then the caller's number, then an empty string.
    const QString name = voicemail.contactName.value_or(voicemail.callerNumber.value_or(QString()));
    return {
        {QStringLiteral("initials"), callInitials(voicemail.contactName)},
        {QStringLiteral("name"), formatCallNumber(name)},
        {QStringLiteral("when"), callDayTimeText(voicemail.createdAt, m_platform.currentTime())},
        {QStringLiteral("transcript"), QStringLiteral("\u201C") + voicemail.transcript + QStringLiteral("\u201D")},
    };
}

QVariantMap CallVoicemailModel::player() const
{
    // The length comes from the voicemail record, so it can be shown before anything is
    // downloaded; without a record it is 0.
    const std::chrono::seconds duration =
        m_voicemail.hasValue() && m_voicemail.value() ? m_voicemail.value()->duration : std::chrono::seconds(0);
    // m_position is in milliseconds and the division drops the remainder: 42900 shows as 42
    // seconds.
    return {
        {QStringLiteral("position"), callDurationText(std::chrono::seconds(m_position / 1000))},
        {QStringLiteral("duration"), callDurationText(duration)},
        {QStringLiteral("playing"), m_playing},
        {QStringLiteral("playLabel"), callText(m_playing ? QStringLiteral("call.voicemail.pause") : QStringLiteral("call.voicemail.play"))},
        {QStringLiteral("playEnabled"), m_hasActions && !m_downloading},
        {QStringLiteral("rate"), callRateText(m_rate)},
        {QStringLiteral("rateEnabled"), m_hasActions},
        {QStringLiteral("notYet"), !m_hasActions},
    };
}

QVariantMap CallVoicemailModel::actions() const
{
    const bool hasNumber = m_voicemail.hasValue() && m_voicemail.value() && m_voicemail.value()->callerNumber &&
                           !m_voicemail.value()->callerNumber->isEmpty();
    return {
        {QStringLiteral("callBackEnabled"), false},
        {QStringLiteral("textEnabled"), m_hasActions && hasNumber},
        {QStringLiteral("deleteEnabled"), m_hasActions},
        {QStringLiteral("notYet"), !m_hasActions},
    };
}

QVariantMap CallVoicemailModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.voicemail.title"))},
        {QStringLiteral("notFound"), callText(QStringLiteral("call.voicemail.notFound"))},
        {QStringLiteral("transcriptLabel"), callText(QStringLiteral("call.voicemail.transcript"))},
        {QStringLiteral("speaker"), callText(QStringLiteral("call.voicemail.speaker"))},
        {QStringLiteral("callBack"), callText(QStringLiteral("call.voicemail.callBack"))},
        {QStringLiteral("text"), callText(QStringLiteral("call.keypad.text"))},
        {QStringLiteral("delete"), callText(QStringLiteral("call.voicemail.delete"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
    };
}

QCoro::Task<> CallVoicemailModel::markRead()
{
    QPointer<CallVoicemailModel> self(this);
    // Taken before the first await, since members cannot be read once the model is gone. The
    // container itself must outlive the request.
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(callUiActionsProvider);
    if (!actions)
        co_return;
    try {
        QCoro::Task<Json> marking = actions->markVoicemailRead(m_messageId);
        co_await std::move(marking);
    } catch (...) {
        // Marking is a side effect of opening the page, so its failure is not shown to the user.
        co_return;
    }
    if (self)
        bumpCallRefresh(container);
}

void CallVoicemailModel::toggle()
{
    if (!m_hasActions || m_downloading)
        return;
    // The new number makes an earlier run that is still waiting stale: if run 1 is inside playFile
    // when run 2 starts, run 1 skips its rate change and its error message.
    runToggle(++m_generation);
}

QCoro::Task<> CallVoicemailModel::runToggle(quint64 generation)
{
    QPointer<CallVoicemailModel> self(this);
    auto alive = [self, generation] { return self && self->m_generation == generation; };
    // Pausing leaves m_playing alone; the player's own playing signal changes it and updates the
    // page.
    if (m_playing) {
        if (m_audio) {
            QCoro::Task<> pausing = callSettled(m_audio->pause());
            co_await std::move(pausing);
        }
        co_return;
    }
    // The first play downloads the file, and later ones reuse m_file and go straight to playback.
    if (!m_file) {
        const auto actions = m_container.read(callUiActionsProvider);
        if (!actions || !m_io.directory)
            co_return;
        // Blocks further taps through toggle() and disables the play control, so two downloads
        // cannot write to the same path. Every exit below has to reset it while the model lives.
        m_downloading = true;
        emit changed();
        QString directory;
        try {
            QCoro::Task<QString> asking = m_io.directory();
            directory = co_await std::move(asking);
        } catch (...) {
        }
        // An exception from the directory call leaves the string empty, so it ends here like an
        // empty answer, without a message.
        if (!alive() || directory.isEmpty()) {
            if (self) {
                m_downloading = false;
                emit changed();
            }
            co_return;
        }
        const QString path = callVoicemailFilePath(directory, m_messageId);
        std::exception_ptr failure;
        try {
            QCoro::Task<void> downloading = actions->voicemailAudioTo(m_messageId, path);
            co_await std::move(downloading);
        } catch (...) {
            failure = std::current_exception();
        }
        // path is a local copy, so the partial file can be removed even after the model is gone.
        // The error is shown just for the current run, and members are touched only behind the
        // self check.
        if (!alive() || failure) {
            if (failure && alive())
                showError(failure);
            QFile::remove(path);
            if (self) {
                m_downloading = false;
                emit changed();
            }
            co_return;
        }
        m_file = path;
        m_downloading = false;
        emit changed();
    }
    // A slot connected to changed() may have started a newer toggle or destroyed the model.
    if (!alive())
        co_return;
    if (!m_audio) {
        // No media module here: the file stays, the control stays Play, and the page says so.
        showError(playbackFailure());
        co_return;
    }
    // Paused at 42000 ms, playback continues from 42000; after the finished signal it starts from
    // 0.
    try {
        // After a pause it goes on where it stopped; a finished recording starts again.
        const std::chrono::milliseconds from(m_finished ? 0 : m_position);
        QCoro::Task<void> playing = m_audio->playFile(*m_file, from);
        co_await std::move(playing);
        // The chosen rate is applied after playFile, since cycleRate sends it to the player just
        // while something is playing.
        if (alive()) {
            QCoro::Task<void> rating = m_audio->setRate(m_rate);
            co_await std::move(rating);
        }
    } catch (...) {
        if (alive())
            showError(std::current_exception());
    }
}

void CallVoicemailModel::showError(const std::exception_ptr &error)
{
    // Without a toast for this parent the error is dropped.
    const CallToast toast = m_platform.toastFor(parent());
    if (!toast)
        return;
    // The "no_audio" refusal has its own wording; other failures, playbackFailure() included, get
    // the general text.
    const auto *refusal = api::failureAs<CallApiException>(error);
    toast(refusal && refusal->code() == QLatin1String("no_audio") ? callText(QStringLiteral("call.voicemail.noAudio"))
                                                                    : callFailureText(error),
          QStringLiteral("error"));
}

void CallVoicemailModel::cycleRate()
{
    if (!m_hasActions)
        return;
    m_rate = callNextRate(m_rate);
    emit changed();
    // While paused, the new rate is merely stored, and the next runToggle hands it to the player.
    if (m_playing && m_audio)
        callSettled(m_audio->setRate(m_rate));
}

void CallVoicemailModel::textBack()
{
    const auto shown = m_voicemail.hasValue() ? m_voicemail.value() : std::nullopt;
    if (!m_hasActions || !shown || !shown->callerNumber || shown->callerNumber->isEmpty())
        return;
    // The number is encoded because a raw leading "+" in a query can be read as a space.
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/sms/new?to=") + core::encodeQueryComponent(*shown->callerNumber));
}

void CallVoicemailModel::back() { m_platform.back(QStringLiteral("/call?tab=voicemail")); }

void CallVoicemailModel::remove()
{
    if (m_hasActions)
        runDelete();
}

QCoro::Task<> CallVoicemailModel::runDelete()
{
    // The dialog and the request can both outlast the page, so what is needed afterwards is copied
    // here, before the first await.
    QPointer<CallVoicemailModel> self(this);
    core::ProviderContainer &container = m_container;
    const CallPlatform platform = m_platform;
    const CallToast toast = m_platform.toastFor(parent());
    const QString id = m_messageId;
    bool confirmed = false;
    // Without a confirm callback the answer stays false and nothing is deleted.
    if (platform.confirm) {
        QCoro::Task<bool> asking = platform.confirm(parent(), callText(QStringLiteral("call.voicemail.deleteConfirm")),
                                                    callText(QStringLiteral("call.voicemail.delete")),
                                                    callText(QStringLiteral("common.cancel")), true);
        confirmed = co_await std::move(asking);
    }
    // A page that went away while the dialog was open cancels the deletion, even if the answer was
    // yes.
    if (!confirmed || !self)
        co_return;
    const auto actions = container.read(callUiActionsProvider);
    if (!actions)
        co_return;
    try {
        QCoro::Task<Json> deleting = actions->deleteVoicemail(id);
        co_await std::move(deleting);
    } catch (...) {
        if (self && toast)
            toast(callFailureText(std::current_exception()), QStringLiteral("error"));
        co_return;
    }
    // Runs even when the page is gone: the voicemail is deleted by now, and what depends on the
    // refresh has to learn of it.
    bumpCallRefresh(container);
    // A user who has already left gets neither the message nor a navigation away from the current
    // page.
    if (!self)
        co_return;
    if (toast)
        toast(callText(QStringLiteral("call.voicemail.deleted")), QStringLiteral("success"));
    platform.back(QStringLiteral("/call?tab=voicemail"));
}

}  // namespace ostrel::call
