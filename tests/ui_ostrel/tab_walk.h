#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace ostrel::testing {

// Whether the keyboard focus of the window is on `target` or on an item inside it.
inline bool focusIsIn(QQuickWindow &window, const QQuickItem *target)
{
    for (const QQuickItem *item = window.activeFocusItem(); item; item = item->parentItem()) {
        if (item == target)
            return true;
    }
    return false;
}

// Presses Tab, as a person does, until the focus lands on `target` or inside it; false when
// `most` presses never got there.
inline bool tabInto(QQuickWindow &window, const QQuickItem *target, int most = 40)
{
    for (int i = 0; i < most; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        if (focusIsIn(window, target))
            return true;
    }
    return false;
}

}  // namespace ostrel::testing
