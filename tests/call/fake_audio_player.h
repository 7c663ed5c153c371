#pragma once

#include "features/call/presentation/call_audio_player.h"

#include <QFile>
#include <QStringList>

#include <memory>
#include <vector>

namespace ostrel::call::test {

// What the fake players of a test were asked, in order.
struct AudioLog {
    std::vector<std::pair<QString, qint64>> plays;  // file, from (ms)
    int pauses = 0;
    std::vector<double> rates;
    int disposed = 0;
    // Whether playFile looks at the file's first bytes, as a decoder would.
    bool decodes = true;
};

class FakeAudioPlayer final : public CallAudioPlayer {
public:
    explicit FakeAudioPlayer(std::shared_ptr<AudioLog> log) : m_log(std::move(log)) {}

    // Plays what a real player would: a file that does not start as WAV or MP3 audio starts
    // playing, then fails as undecodable, as the platform player reports it.
    QCoro::Task<void> playFile(QString path, std::chrono::milliseconds from) override
    {
        m_log->plays.emplace_back(path, from.count());
        if (!m_log->decodes)
            co_return;
        QFile file(path);
        const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
        const bool audio = head.startsWith("RIFF") || head.startsWith("ID3") ||
                           (head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0);
        if (!audio) {
            emit playing(true);
            emit failed(QStringLiteral("could not decode ") + path);
            emit playing(false);
        }
    }
    QCoro::Task<void> pause() override
    {
        ++m_log->pauses;
        co_return;
    }
    QCoro::Task<void> setRate(double rate) override
    {
        m_log->rates.push_back(rate);
        co_return;
    }
    QCoro::Task<void> dispose() override
    {
        ++m_log->disposed;
        co_return;
    }

    // The states a real player would report.
    void reportPlaying(bool on) { emit playing(on); }
    void reportPosition(qint64 ms) { emit position(ms); }
    void reportFinished()
    {
        emit finished();
        emit playing(false);
    }

private:
    std::shared_ptr<AudioLog> m_log;
};

}  // namespace ostrel::call::test
