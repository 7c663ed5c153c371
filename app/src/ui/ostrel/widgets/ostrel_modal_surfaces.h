#pragma once

#include <QQuickItem>

namespace ostrel::ui {

// Modal surfaces (dialogs, sheets) open in a window. While one is open, nothing outside the
// topmost takes pointer input: the toolkit's modal popup stops the items under it, but the
// pointer handlers there still take a press that a handler on the popup left unaccepted (a
// TapHandler's control on a sheet). So the rest of the window (the page, and the surfaces
// below) is clipped to an empty shape, which pointer delivery does not enter; the shape
// changes nothing that is drawn.
class OstrelModalSurfaces {
public:
    static void add(QQuickItem *surface);
    static void remove(QQuickItem *surface);
    // Whether an open modal surface of the item's window does not contain the item.
    static bool covers(const QQuickItem *item);
};

}  // namespace ostrel::ui
