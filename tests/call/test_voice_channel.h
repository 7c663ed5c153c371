/*
 * Stands in for the voice layer in tests: each command is written to a list as text and finishes
 * at once, while feed sends events the other way, to whoever listens to the channel. stateEvent
 * builds the maps to feed.
 */
#pragma once

#include "features/call/data/call_voice_channel.h"

#include <QStringList>
#include <QVariantMap>

namespace ostrel::call::test {

// A voice layer the test speaks for: it feeds events and records the commands.
class TestCallVoiceChannel final : public CallVoiceChannel {
public:
    // A bool is written as a number, so muting is recorded as "muted=1" and unmuting as "muted=0".
    QCoro::Task<void> setMuted(bool muted) override { co_return record(QStringLiteral("muted=%1").arg(muted)); }
    QCoro::Task<void> setHeld(bool held) override { co_return record(QStringLiteral("held=%1").arg(held)); }
    QCoro::Task<void> setSpeaker(bool on) override { co_return record(QStringLiteral("speaker=%1").arg(on)); }
    QCoro::Task<void> sendDigits(QString digits) override { co_return record("digits=" + digits); }
    QCoro::Task<void> end() override { co_return record("end"); }
    QCoro::Task<void> setAccessToken(std::optional<QString> token) override
    {
        // A missing token is recorded as "token=none", so clearing it can be told from not setting
        // it.
        co_return record("token=" + token.value_or("none"));
    }
    QCoro::Task<void> setRingEnabled(bool enabled) override { co_return record(QStringLiteral("ring=%1").arg(enabled)); }
    bool available() const override { return true; }

    void feed(QVariantMap map) { emit event(map); }
    void record(const QString &command) { commands.append(command); }
    QStringList commands;
};

inline QVariantMap stateEvent(const char *state, const char *uuid, QVariantMap extra = {})
{
    QVariantMap map{{"event", "state"}, {"state", state}, {"uuid", uuid}, {"from", "+14155550199"}, {"direction", "incoming"}};
    // Inserting replaces an existing key, so extra can change a default such as "direction" as
    // well as add to the map.
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

}  // namespace ostrel::call::test
