#pragma once

#include <QStringList>

#include <memory>

class QObject;
class QQuickWindow;

namespace ostrel::core {
class Router;
}
namespace ostrel::platform {
class PreferencesStore;
}

namespace ostrel::app {

// The faces the window laid text out in during earlier runs, the pages opened after the first
// frame among them, newest first.
inline constexpr auto kSeenFacesKey = "ostrel.startup.seen_faces";
// At most this many are kept.
inline constexpr qsizetype kMostSeenFaces = 96;

// Once the window has settled after a move of the router (two seconds without another), the
// faces it shows are added to those kept. Stops with `context`.
void keepSeenFaces(QObject *context, QQuickWindow &window, core::Router &router,
                   std::shared_ptr<platform::PreferencesStore> prefs);

// Builds the font engine of each kept face not in `built`, one a turn of the event loop, so
// that a page opened for the first time in a run finds its fonts loaded instead of loading
// them on the window's thread. Stops with `context`.
void prepareSeenFaces(QObject *context, const platform::PreferencesStore &prefs, const QStringList &built);

// The faces now shown ahead of those kept before, without repeats, at most kMostSeenFaces.
QStringList mergedSeenFaces(const QStringList &shown, const QStringList &kept);

}  // namespace ostrel::app
