#pragma once

#include "core/providers/providers.h"

#include <http_client.h>
#include <inbox.h>
#include <sync_engine.h>

#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::drive {

// The one engine of the run, over the program DesktopEngineBinary finds.
extern const core::Provider<std::shared_ptr<sync::SyncEngine>> syncEngineProvider;
// The plain loopback client of the engine's REST API (not the back end's client).
extern const core::Provider<std::shared_ptr<api::HttpClient>> p2pHttpClientProvider;
// The engine home: "p2p" under the application-support directory.
extern const core::AsyncProvider<QString> p2pHomeProvider;
// Where received files go: Downloads/Ostrel, else Documents/Ostrel.
extern const core::AsyncProvider<std::shared_ptr<sync::InboxSink>> p2pInboxSinkProvider;
// Lower-case hex SHA-256 of a fixed prefix and the user id; none signed out.
extern const core::Provider<std::optional<QString>> p2pAccountKeyProvider;
std::optional<QString> p2pAccountKey(const std::optional<QString> &userId);

// How often a running engine's state is read, and the roster asked for again.
struct P2pTimings {
    std::chrono::milliseconds tick = std::chrono::seconds(2);
    std::chrono::milliseconds roster = std::chrono::seconds(600);
};
extern const core::Provider<P2pTimings> p2pTimingsProvider;

}  // namespace ostrel::drive
