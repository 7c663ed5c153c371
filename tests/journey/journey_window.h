#pragma once

#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <functional>

namespace ostrel::journey {

// How long a step waits for what a person would see before it counts as not coming.
inline constexpr int kSeeWithinMs = 20000;

// The app's window as a person meets it: items are found by their object name among what is
// drawn (visible, not transparent, with a size, inside the window) and reached only through
// the mouse and the keyboard.
class JourneyWindow {
public:
    explicit JourneyWindow(QQuickWindow *window) : m_window(window) {}

    QQuickWindow *window() const { return m_window; }

    // The drawn items of that name, in the order of the visual tree.
    QList<QQuickItem *> seen(const QString &name) const;
    QQuickItem *seenOne(const QString &name) const;
    // The first drawn item of that name once it shows; null when it does not within `ms`.
    QQuickItem *waitToSee(const QString &name, int ms = kSeeWithinMs) const;
    // The first item of that name, drawn somewhere in a list below or above the window's edge,
    // once the wheel has brought it into view, as a person scrolls to a row; null when it does
    // not show within `ms`.
    QQuickItem *scrollToSee(const QString &name, int ms = kSeeWithinMs);
    // Whether `done` came true within `ms`, the event loop running meanwhile.
    static bool waitUntil(const std::function<bool()> &done, int ms = kSeeWithinMs);

    // A left click in the middle of the item as drawn, after scrolling it into view with the
    // wheel of the list it sits in; false when it cannot be brought into view or is disabled.
    // A list that rebuilds its rows meanwhile (a reload) is followed: the row is looked up again
    // by its name; when it is gone for good the test fails, saying which row went.
    bool click(QQuickItem *item);
    // The item of that name as it shows, or a row of a list out of view.
    bool click(const QString &name);
    // Key presses for each character, to whatever has the keyboard focus.
    void type(const QString &text);
    // One key, with its modifiers, to whatever has the keyboard focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The name of the control that holds the keyboard focus (the input around a focused field).
    QString focused() const;
    // Presses Tab until the control of that name holds the focus; false after `most` presses.
    bool tabTo(const QString &name, int most = 16);

    // Saves what the window shows as <screens dir>/<name>.png.
    bool screenshot(const QString &name) const;

private:
    bool inView(QQuickItem *item) const;
    bool coveredAt(QQuickItem *item, QPointF point) const;
    // False as well when the item went away while the list moved.
    bool scrollIntoView(QQuickItem *item);
    // The drawn item of that name, in or out of view, once a reload has brought it back.
    QQuickItem *lookUpAgain(const QString &name) const;

    QPointer<QQuickWindow> m_window;
};

// The text an item shows: its `text`, else its `label`.
QString shownText(const QQuickItem *item);
// The texts drawn under the item, in the order of the visual tree.
QStringList shownTexts(const QQuickItem *item);

// The texts drawn under the item whose boxes (the text as laid out, within the lists and clips
// around it and the window) intersect another text's or an icon's, each pair as
// "first" / "second" (an icon as: an icon).
QStringList overlappingTexts(const QQuickItem *item);

// Where the screenshots go: the build's screens/journey folder, made when missing.
QString screensDirectory();

}  // namespace ostrel::journey
