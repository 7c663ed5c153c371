#pragma once

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ostrel::call {

// One audio player of a voicemail: plays a local file from a position, pauses, changes the
// rate, and tells its position, whether it plays, that it reached the end, and that it could
// not play the file.
class CallAudioPlayer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual QCoro::Task<void> playFile(QString path, std::chrono::milliseconds from) = 0;
    virtual QCoro::Task<void> pause() = 0;
    virtual QCoro::Task<void> setRate(double rate) = 0;
    virtual QCoro::Task<void> dispose() = 0;

signals:
    void position(qint64 ms);
    // True when it became playing; false on any other state (paused, stopped, finished).
    void playing(bool playing);
    void finished();
    // The file could not be played (undecodable, unreadable, no output); sent once per play,
    // after which the player is no longer playing.
    void failed(const QString &reason);
};

// What the voicemail player needs of the platform: the directory its files go in, and new
// audio players.
struct CallVoicemailIo {
    std::function<QCoro::Task<QString>()> directory;
    std::function<std::unique_ptr<CallAudioPlayer>()> newPlayer;
};

// The platform's player, on Qt Multimedia (a module beside the program, loaded with the first
// player); null, with a warning, when that module cannot be loaded.
std::unique_ptr<CallAudioPlayer> createMediaAudioPlayer();
// A directory of the run's own under the temporary directory (owner-only), made on first use
// and removed when the run ends.
QString callVoicemailRunDirectory();

// The file of a voicemail's recording inside `directory`: "vm-<id>.mp3" for an id of 1 to 64
// letters, digits, "-" and "_", else "vm-<hex SHA-256 of the id>.mp3"; the name never carries
// a separator, NUL or "..".
QString callVoicemailFileName(const QString &voicemailId);
QString callVoicemailFilePath(const QString &directory, const QString &voicemailId);

}  // namespace ostrel::call
