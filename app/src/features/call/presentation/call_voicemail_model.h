#pragma once

#include "core/providers/providers.h"
#include "features/call/domain/call_records.h"
#include "features/call/presentation/call_audio_player.h"
#include "features/call/presentation/call_platform.h"

#include <QObject>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::call {

// The platform's temporary directory of the run and its audio players; tests override it.
extern const core::Provider<CallVoicemailIo> callVoicemailIoProvider;

// The next playback rate: 1 → 1.5 → 2 → 1.
double callNextRate(double rate);
QString callRateText(double rate);  // "1×", "1.5×", "2×"

// "/call/voicemail/:messageId": who called and when, the player, the transcript and the
// actions. The player downloads the recording on the first play into the run's directory,
// resumes where it paused, starts a finished recording from 0, and deletes its file when the
// page goes.
class CallVoicemailModel : public QObject {
    Q_OBJECT
    // "loading", "notFound" or "ready".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QVariantMap body READ body NOTIFY changed)
    Q_PROPERTY(QVariantMap player READ player NOTIFY changed)
    Q_PROPERTY(QVariantMap actions READ actions NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    CallVoicemailModel(core::ProviderContainer &container, CallPlatform platform, QString messageId,
                       QObject *parent = nullptr);
    ~CallVoicemailModel() override;

    QString state() const;
    QVariantMap body() const;
    // position, duration, playing, playLabel, playEnabled, rate, rateEnabled, notYet.
    QVariantMap player() const;
    QVariantMap actions() const;
    QVariantMap texts() const;

    bool downloading() const { return m_downloading; }
    bool isPlaying() const { return m_playing; }
    double rate() const { return m_rate; }
    std::optional<QString> file() const { return m_file; }

    Q_INVOKABLE void toggle();
    Q_INVOKABLE void cycleRate();
    Q_INVOKABLE void textBack();
    Q_INVOKABLE void remove();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    QCoro::Task<> markRead();
    QCoro::Task<> runToggle(quint64 generation);
    QCoro::Task<> runDelete();
    void showError(const std::exception_ptr &error);

    core::ProviderContainer &m_container;
    CallPlatform m_platform;
    QString m_messageId;
    core::Subscription m_watch;
    core::Subscription m_actionsWatch;
    core::AsyncValue<std::optional<Voicemail>> m_voicemail;
    bool m_hasActions = false;
    CallVoicemailIo m_io;
    std::unique_ptr<CallAudioPlayer> m_audio;
    std::optional<QString> m_file;
    bool m_downloading = false;
    bool m_playing = false;
    bool m_finished = false;
    qint64 m_position = 0;
    double m_rate = 1.0;
    quint64 m_generation = 0;
    bool m_markedRead = false;
};

}  // namespace ostrel::call
