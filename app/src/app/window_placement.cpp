/*
 * Chooses the rectangle the window opens with and writes its later place back to the preferences.
 * initialGeometry works on plain rectangles; stored, store and maximized translate between those
 * and two preference keys. The keeper follows a live QWindow: a change signal takes a snapshot
 * through see() and restarts a timer, and the timer, the application's quit or the destructor
 * leads to keep(), which writes from the snapshot.
 */
#include "app/window_placement.h"

#include <QCoreApplication>
#include <QStringList>
#include <QWindow>

#include <algorithm>

namespace ostrel::app {

namespace {

// The area made to fit `free`, keeping to the minimum size, moved inside it.
QRect fitted(QRect area, const QRect &free)
{
    // A free area of 1280 by 800 leaves 760 of height, so a 420 by 860 area becomes 420 by 760.
    const QSize room(free.width(), free.height() - WindowPlacement::kFrameAllowance);
    // The minimum is applied last and wins: on a screen 600 high the room is 560, yet the height
    // stays 600 and runs past the bottom.
    area.setSize(QSize(std::max(WindowPlacement::kMinimumSize.width(), std::min(area.width(), room.width())),
                       std::max(WindowPlacement::kMinimumSize.height(), std::min(area.height(), room.height()))));
    const int top = free.top() + WindowPlacement::kFrameAllowance;
    // QRect::right() is left + width - 1, so the + 1 gives the edge just past the screen. The
    // outer max keeps the left edge visible when the area is wider than the screen.
    area.moveLeft(std::max(free.left(), std::min(area.left(), free.right() + 1 - area.width())));
    area.moveTop(std::max(top, std::min(area.top(), free.bottom() + 1 - area.height())));
    return area;
}

}  // namespace

QRect WindowPlacement::initialGeometry(const QList<QRect> &available, const std::optional<QRect> &stored)
{
    if (available.isEmpty())
        return QRect(QPoint(0, 0), kPreferredSize);
    if (stored && stored->isValid()) {
        // The centre picks one screen for an area that spans two. If no screen holds it, the
        // stored area is ignored and the primary screen is used.
        for (const QRect &free : available) {
            if (free.contains(stored->center()))
                return fitted(*stored, free);
        }
    }
    const QRect &primary = available.front();
    QRect area(QPoint(0, 0), kPreferredSize);
    area = fitted(area, primary);
    const int top = primary.top() + kFrameAllowance;
    area.moveLeft(std::max(primary.left(), primary.left() + (primary.width() - area.width()) / 2));
    // Centred in what remains below the allowance: on a screen 1080 high, 40 + (1080 - 40 - 860) /
    // 2 gives 130. The max matters when the minimum size exceeds the screen and the offset turns
    // negative.
    area.moveTop(std::max(top, top + (primary.bottom() + 1 - top - area.height()) / 2));
    return area;
}

std::optional<QRect> WindowPlacement::stored(const platform::PreferencesStore &prefs)
{
    const std::optional<QString> text = prefs.getString(QString::fromLatin1(kStoredKey));
    if (!text)
        return std::nullopt;
    const QStringList parts = text->split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // toInt reports failure for empty, non-numeric or overflowing text, so one bad part
        // rejects the whole value.
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect area(values[0], values[1], values[2], values[3]);
    // This also turns away zero and negative sizes. The position is not judged here;
    // initialGeometry tests it against the screens.
    if (area.width() < kMinimumSize.width() || area.height() < kMinimumSize.height())
        return std::nullopt;
    return area;
}

platform::PrefsWriteResult WindowPlacement::store(platform::PreferencesStore &prefs, const QRect &geometry)
{
    return prefs.setString(QString::fromLatin1(kStoredKey), QStringLiteral("%1,%2,%3,%4")
                                                                .arg(geometry.x())
                                                                .arg(geometry.y())
                                                                .arg(geometry.width())
                                                                .arg(geometry.height()));
}

bool WindowPlacement::maximized(const platform::PreferencesStore &prefs)
{
    return prefs.getBool(QString::fromLatin1(kMaximizedKey)).value_or(false);
}

WindowPlacementKeeper::WindowPlacementKeeper(QWindow *window, std::shared_ptr<platform::PreferencesStore> prefs, QObject *parent)
    : QObject(parent), m_window(window), m_prefs(std::move(prefs))
{
    m_settle.setSingleShot(true);
    // Each change restarts the interval, so a long drag ends in one write, 500 ms after its last
    // step.
    m_settle.setInterval(500);
    connect(&m_settle, &QTimer::timeout, this, &WindowPlacementKeeper::keep);
    const auto changed = [this] {
        see();
        m_settle.start();
    };
    for (const auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, signal, this, changed);
    connect(window, &QWindow::windowStateChanged, this, changed);
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &WindowPlacementKeeper::keep);
    see();
}

void WindowPlacementKeeper::see()
{
    // The QPointer turns null when the window is destroyed; the last snapshot then stays usable
    // for keep().
    if (!m_window || !m_window->isVisible())
        return;
    m_seenGeometry = m_window->geometry();
    m_seenStates = m_window->windowStates();
}

WindowPlacementKeeper::~WindowPlacementKeeper()
{
    // A running timer means a change that has not been written yet.
    if (m_settle.isActive())
        keep();
}

void WindowPlacementKeeper::keep()
{
    // Quitting can get here before the timer fires; stopping it prevents a second run for the same
    // change.
    m_settle.stop();
    see();
    if (!m_prefs || !m_seenGeometry.isValid())
        return;
    // A minimised or full-screen window keeps what was kept before; a maximised one is kept as
    // maximised over its ordinary place.
    const Qt::WindowStates states = m_seenStates;
    if (states.testAnyFlags(Qt::WindowMinimized | Qt::WindowFullScreen))
        return;
    const bool maximized = states.testFlag(Qt::WindowMaximized);
    // A failed write costs the next start its place only, and the user changed no setting.
    const platform::PreferencesStore::Untold untold(*m_prefs);
    if (WindowPlacement::maximized(*m_prefs) != maximized)
        static_cast<void>(m_prefs->setBool(QString::fromLatin1(WindowPlacement::kMaximizedKey), maximized));
    // The snapshot now holds the maximised area, so the ordinary one stored earlier is left alone.
    if (maximized)
        return;
    // An empty optional differs from any rectangle, so a missing or malformed entry is replaced as
    // well.
    if (WindowPlacement::stored(*m_prefs) != m_seenGeometry)
        static_cast<void>(WindowPlacement::store(*m_prefs, m_seenGeometry));
}

}  // namespace ostrel::app
