// The voicemail player's Qt Multimedia back end, as a module that the app loads on the first
// player: Qt Multimedia and the audio libraries under it stay out of the program's start.
#include <QAudioOutput>
#include <QMediaPlayer>

extern "C" Q_DECL_EXPORT QObject *ostrelNewMediaPlayer()
{
    auto *player = new QMediaPlayer;
    player->setAudioOutput(new QAudioOutput(player));
    return player;
}
