/*
 * Plays voicemail recordings through a media player object made by a separately loaded module, and
 * names the files and the directory for them. Commands go out as property writes and slot calls by
 * name; the player's signals come back to private slots, which turn them into the interface's own
 * signals. m_failed links the two directions: the first failure report sets it and the next
 * playFile() clears it.
 */
#include "features/call/presentation/call_audio_player.h"

#include "core/platform/app_module.h"

#include <QCryptographicHash>
#include <QDir>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <mutex>

namespace ostrel::call {

namespace {

// Qt Multimedia lives in a module beside the program, loaded with the first player; its
// QMediaPlayer is driven through its properties, slots and signals by name.
QObject *newMediaPlayerObject()
{
    using Make = QObject *(*)();
    // Looked up once for the run: a null result is kept too, so a failed lookup is not tried
    // again.
    static const auto make = reinterpret_cast<Make>(platform::appModuleFunction("ostrel_media_player", "ostrelNewMediaPlayer"));
    return make ? make() : nullptr;
}

// Resolves an enum value through the meta-object, since the enum types are not included here. An
// unknown key gives -1, the value the members start with.
int enumValue(const QObject &object, const char *enumName, const char *key)
{
    const QMetaObject *meta = object.metaObject();
    return meta->enumerator(meta->indexOfEnumerator(enumName)).keyToValue(key);
}

class MediaAudioPlayer final : public CallAudioPlayer {
    Q_OBJECT

public:
    explicit MediaAudioPlayer(QObject *player) : m_player(player)
    {
        // The wrapper becomes the parent, so the player is destroyed together with it.
        m_player->setParent(this);
        m_playingState = enumValue(*m_player, "PlaybackState", "PlayingState");
        m_endOfMedia = enumValue(*m_player, "MediaStatus", "EndOfMedia");
        m_invalidMedia = enumValue(*m_player, "MediaStatus", "InvalidMedia");
        // These connections are matched by their text at run time: a signature that differs from
        // the player's only logs a warning, and the signal then never arrives. The slots for state
        // and status take no argument and read the property back, which avoids needing the enum
        // types.
        connect(m_player, SIGNAL(positionChanged(qint64)), this, SLOT(onPosition(qint64)));
        connect(m_player, SIGNAL(playbackStateChanged(QMediaPlayer::PlaybackState)), this, SLOT(onPlaybackState()));
        connect(m_player, SIGNAL(mediaStatusChanged(QMediaPlayer::MediaStatus)), this, SLOT(onMediaStatus()));
        connect(m_player, SIGNAL(errorOccurred(QMediaPlayer::Error,QString)), this, SLOT(onError()));
    }

    QCoro::Task<void> playFile(QString path, std::chrono::milliseconds from) override
    {
        const QUrl source = QUrl::fromLocalFile(path);
        // Read before the flag is cleared, since it decides below whether the same file must be
        // loaded again.
        const bool again = m_failed;
        m_failed = false;
        // A file already loaded without failure stays loaded, so resuming it at 12000 ms only
        // moves the position and plays.
        if (m_player->property("source").toUrl() != source || again) {
            // A player left on media it could not use says nothing more on play: load the
            // file afresh, so that this play is reported too (or plays a file now fixed).
            if (again)
                m_player->setProperty("source", QUrl());
            m_player->setProperty("source", source);
        }
        m_player->setProperty("position", qint64(from.count()));
        QMetaObject::invokeMethod(m_player, "play");
        co_return;
    }
    QCoro::Task<void> pause() override
    {
        QMetaObject::invokeMethod(m_player, "pause");
        co_return;
    }
    QCoro::Task<void> setRate(double rate) override
    {
        m_player->setProperty("playbackRate", rate);
        co_return;
    }
    QCoro::Task<void> dispose() override
    {
        QMetaObject::invokeMethod(m_player, "stop");
        // The empty source makes the player let go of the file, which stop alone does not.
        m_player->setProperty("source", QUrl());
        co_return;
    }

private slots:
    void onPosition(qint64 ms) { emit position(ms); }
    void onPlaybackState() { emit playing(m_player->property("playbackState").toInt() == m_playingState); }
    void onMediaStatus()
    {
        const int status = m_player->property("mediaStatus").toInt();
        if (status == m_endOfMedia)
            emit finished();
        else if (status == m_invalidMedia)
            fail(QStringLiteral("the recording cannot be decoded"));
    }
    void onError() { fail(m_player->property("errorString").toString()); }

private:
    // The player says so by an error, by invalid media, or both: the page hears it once.
    void fail(const QString &reason)
    {
        if (m_failed)
            return;
        // Set before the stop, so that a signal raised by stopping cannot report the same failure
        // again.
        m_failed = true;
        QMetaObject::invokeMethod(m_player, "stop");
        emit playing(false);
        emit failed(reason);
    }

    QObject *m_player;
    int m_playingState = -1;
    int m_endOfMedia = -1;
    int m_invalidMedia = -1;
    bool m_failed = false;
};

}  // namespace

std::unique_ptr<CallAudioPlayer> createMediaAudioPlayer()
{
    QObject *player = newMediaPlayerObject();
    return player ? std::make_unique<MediaAudioPlayer>(player) : nullptr;
}

QString callVoicemailRunDirectory()
{
    // Made once; QTemporaryDir creates it with owner-only permissions and removes it at exit.
    static std::unique_ptr<QTemporaryDir> directory;
    static std::once_flag made;
    // Callers arriving at the same time wait here until the directory has been tried. A failed
    // creation is not repeated: each later call returns the empty string as well.
    std::call_once(made, [] {
        directory = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ostrel-voicemail-XXXXXX"));
    });
    return directory->isValid() ? directory->path() : QString();
}

QString callVoicemailFileName(const QString &voicemailId)
{
    // The anchors cover the whole id, including a final newline that "$" would let through. "a1_B"
    // is used as it stands, giving "vm-a1_B.mp3"; "a/b", the empty id and an id of 65 characters
    // do not match and are hashed to 64 hex digits.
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

#include "call_audio_player.moc"
