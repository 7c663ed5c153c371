#pragma once

#include "core/providers/providers.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ostrel::offline {

// Per feature ("call", "affiliate", "esim"), the time since which the data on screen comes
// from a snapshot; none while the last answers were fresh. Not stored: none on every start.
inline const core::StateFamily<std::optional<QDateTime>, QString> offlineSinceProvider{
    "offlineSinceProvider", [](core::Ref &, const QString &) { return std::optional<QDateTime>{}; }};

// The state after a report: a time is kept only when none is held or it is earlier than the
// one held, so the banner shows the age of the oldest data on screen; none clears it.
std::optional<QDateTime> nextOfflineSince(const std::optional<QDateTime> &current, const std::optional<QDateTime> &time);

// The features' offline hooks call these: with the snapshot's savedAt when an answer was
// served from a snapshot, with none when a fresh answer arrived.
void setOfflineSince(core::ProviderContainer &container, const QString &feature, const std::optional<QDateTime> &time);
void setOfflineSince(const core::Ref &ref, const QString &feature, const std::optional<QDateTime> &time);

}  // namespace ostrel::offline
