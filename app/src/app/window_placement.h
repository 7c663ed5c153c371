#pragma once

#include "core/platform/preferences_store.h"
#include "ui/ostrel/shell/ostrel_column.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <memory>
#include <optional>

class QWindow;

namespace ostrel::app {

// Where the app's window opens and what it keeps between runs. The phone-shaped window fits
// the screen's free area (tab bar included) where that is smaller, never below its minimum;
// a size and position the user gave it comes back at the next start while it still lies on
// a screen.
struct WindowPlacement {
    static constexpr QSize kPreferredSize{420, 860};
    static constexpr QSize kMinimumSize{360, 600};
    // Room left above the window's own area for the title bar the desktop draws around it.
    static constexpr int kFrameAllowance = 40;
    // The widest the pages grow: a wider window keeps them a centred column of this width.
    static constexpr int kMaximumColumnWidth = ui::kOstrelColumnMaxWidth;
    static constexpr const char *kStoredKey = "window.geometry";
    static constexpr const char *kMaximizedKey = "window.maximized";

    // The window's own area (without the desktop's frame) on the screens whose free areas are
    // `available`, the primary first: the stored area on the screen that holds its centre,
    // made to fit it; else the preferred size fitted to the primary screen, centred on it.
    static QRect initialGeometry(const QList<QRect> &available, const std::optional<QRect> &stored);

    // "x,y,width,height" as stored; none for anything else.
    static std::optional<QRect> stored(const platform::PreferencesStore &prefs);
    static platform::PrefsWriteResult store(platform::PreferencesStore &prefs, const QRect &geometry);
    // Whether the window was maximised when last kept: it opens maximised then.
    static bool maximized(const platform::PreferencesStore &prefs);
};

// Keeps the window's size and position in the preferences while it is an ordinary window, and
// whether it is maximised (full screen and minimised change nothing): a moment after the user
// stops moving, resizing or maximising it, and when the app quits.
class WindowPlacementKeeper : public QObject {
    Q_OBJECT
public:
    WindowPlacementKeeper(QWindow *window, std::shared_ptr<platform::PreferencesStore> prefs, QObject *parent = nullptr);
    ~WindowPlacementKeeper() override;

    // Writes the window's present area now (the last one it showed when it is hidden), when it
    // differs from the stored one.
    void keep();

private:
    // What the window showed last while it was visible: Qt hides it before the app quits.
    void see();

    QPointer<QWindow> m_window;
    std::shared_ptr<platform::PreferencesStore> m_prefs;
    QTimer m_settle;
    QRect m_seenGeometry;
    Qt::WindowStates m_seenStates;
};

}  // namespace ostrel::app
