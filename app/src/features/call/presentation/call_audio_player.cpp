#include "features/call/presentation/call_audio_player.h"

#include <QAudioOutput>
#include <QCryptographicHash>
#include <QDir>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <mutex>

namespace ostrel::call {

namespace {

class MediaAudioPlayer final : public CallAudioPlayer {
public:
    MediaAudioPlayer()
    {
        m_player.setAudioOutput(&m_output);
        connect(&m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) { emit position(ms); });
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            emit playing(state == QMediaPlayer::PlayingState);
        });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::EndOfMedia)
                emit finished();
        });
    }

    QCoro::Task<void> playFile(QString path, std::chrono::milliseconds from) override
    {
        const QUrl source = QUrl::fromLocalFile(path);
        if (m_player.source() != source)
            m_player.setSource(source);
        m_player.setPosition(from.count());
        m_player.play();
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        m_player.pause();
        co_return;
    }
    QCoro::Task<void> setRate(double rate) override
    {
        m_player.setPlaybackRate(rate);
        co_return;
    }
    QCoro::Task<void> dispose() override
    {
        m_player.stop();
        m_player.setSource(QUrl());
        co_return;
    }

private:
    QAudioOutput m_output;
    QMediaPlayer m_player;
};

}  // namespace

std::unique_ptr<CallAudioPlayer> createMediaAudioPlayer() { return std::make_unique<MediaAudioPlayer>(); }

QString callVoicemailRunDirectory()
{
    // Made once; QTemporaryDir creates it with owner-only permissions and removes it at exit.
    static std::unique_ptr<QTemporaryDir> directory;
    static std::once_flag made;
    std::call_once(made, [] {
        directory = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ostrel-voicemail-XXXXXX"));
    });
    return directory->isValid() ? directory->path() : QString();
}

QString callVoicemailFileName(const QString &voicemailId)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_-]{1,64}\\z"));
    const QString stem = plain.match(voicemailId).hasMatch()
                             ? voicemailId
                             : QString::fromLatin1(QCryptographicHash::hash(voicemailId.toUtf8(), QCryptographicHash::Sha256).toHex());
    return QStringLiteral("vm-") + stem + QStringLiteral(".mp3");
}

QString callVoicemailFilePath(const QString &directory, const QString &voicemailId)
{
    return QDir(directory).filePath(callVoicemailFileName(voicemailId));
}

}  // namespace ostrel::call
