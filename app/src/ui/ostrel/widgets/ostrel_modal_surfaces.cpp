/*
 * Keeps pointer input inside the topmost modal surface of each window. Two process-wide lists
 * carry the state: the open surfaces in the order they were added, and the items shut on their
 * behalf together with what is needed to undo that. Adding, removing or destroying a surface runs
 * the same refresh, which works out afresh what should be shut, reopens the rest and shuts what is
 * new. There is no lock, so calls belong on the GUI thread.
 */
#include "ui/ostrel/widgets/ostrel_modal_surfaces.h"

#include <QPointer>
#include <QQuickWindow>

#include <algorithm>
#include <vector>

namespace ostrel::ui {

namespace {

// The order matters: the last entry belonging to a window is that window's topmost surface.
std::vector<QPointer<QQuickItem>> &modalSurfaces()
{
    static std::vector<QPointer<QQuickItem>> surfaces;
    return surfaces;
}

// An item kept from pointer input, with the clip and mask it had.
struct ShutItem {
    QPointer<QQuickItem> item;
    bool clip = false;
    QPointer<QObject> mask;
    QPointer<QQuickItem> emptyMask;
};

std::vector<ShutItem> &shutItems()
{
    static std::vector<ShutItem> shut;
    return shut;
}

void shut(QQuickItem *item)
{
    // The clip and mask are read before they are changed below, as reopen puts back exactly these
    // values.
    ShutItem entry{item, item->clip(), item->containmentMask(), nullptr};
    // An item of no size contains no point; it is no visual item, only the mask.
    auto *empty = new QQuickItem;
    // Only the QObject parent is set, so the mask dies with the item and takes no place among its
    // visual children.
    empty->setParent(item);
    entry.emptyMask = empty;
    item->setContainmentMask(empty);
    // The clip extends the mask to the item's children; the mask alone would answer just for the
    // item itself.
    item->setClip(true);
    shutItems().push_back(std::move(entry));
}

void reopen(ShutItem &entry)
{
    // An item that was destroyed took its mask with it, as the mask's parent.
    if (!entry.item)
        return;
    entry.item->setContainmentMask(entry.mask);
    entry.item->setClip(entry.clip);
    delete entry.emptyMask.data();
}

// The items of `window` that its topmost surface keeps from pointer input: the window's other
// top-level items, and what holds each surface below it.
std::vector<QQuickItem *> itemsToShut(QQuickWindow *window)
{
    std::vector<QQuickItem *> surfaces;
    for (const auto &s : modalSurfaces()) {
        if (s && s->window() == window)
            surfaces.push_back(s);
    }
    if (surfaces.empty() || !window->contentItem())
        return {};
    QQuickItem *top = surfaces.back();
    auto holdsTop = [top](const QQuickItem *item) { return item == top || item->isAncestorOf(top); };
    std::vector<QQuickItem *> result;
    for (QQuickItem *child : window->contentItem()->childItems()) {
        if (!holdsTop(child))
            result.push_back(child);
    }
    for (QQuickItem *below : surfaces) {
        // A surface that contains the topmost has to stay open, or the topmost would be cut off
        // with it; one inside the topmost is left alone too.
        if (holdsTop(below) || top->isAncestorOf(below))
            continue;
        QQuickItem *holder = below;
        // Climbs to the largest branch without the topmost. If a page holds the topmost and a
        // panel with a lower surface, the panel is shut and the page stays open.
        while (holder->parentItem() && !holdsTop(holder->parentItem()))
            holder = holder->parentItem();
        if (std::find(result.begin(), result.end(), holder) == result.end())
            result.push_back(holder);
    }
    return result;
}

void refresh()
{
    auto &surfaces = modalSurfaces();
    // Destroyed surfaces go first, since the loop below uses the entries without a null check.
    std::erase_if(surfaces, [](const QPointer<QQuickItem> &s) { return s.isNull(); });
    std::vector<QQuickWindow *> windows;
    for (const auto &s : surfaces) {
        if (s->window() && std::find(windows.begin(), windows.end(), s->window()) == windows.end())
            windows.push_back(s->window());
    }
    std::vector<QQuickItem *> wanted;
    for (QQuickWindow *window : windows) {
        const auto items = itemsToShut(window);
        wanted.insert(wanted.end(), items.begin(), items.end());
    }
    auto &shutNow = shutItems();
    std::erase_if(shutNow, [&wanted](ShutItem &entry) {
        if (entry.item && std::find(wanted.begin(), wanted.end(), entry.item) != wanted.end())
            return false;
        reopen(entry);
        return true;
    });
    for (QQuickItem *item : wanted) {
        // Shutting an item twice would record the empty mask as its original one, and reopening
        // would then leave it shut.
        const bool already = std::any_of(shutNow.begin(), shutNow.end(),
                                         [item](const ShutItem &entry) { return entry.item == item; });
        if (!already)
            shut(item);
    }
}

}  // namespace

void OstrelModalSurfaces::add(QQuickItem *surface)
{
    if (!surface)
        return;
    auto &surfaces = modalSurfaces();
    // Adding a listed surface again moves it to the top, without a second connection to its
    // destroyed signal.
    const bool known = std::find(surfaces.begin(), surfaces.end(), surface) != surfaces.end();
    std::erase_if(surfaces, [surface](const QPointer<QQuickItem> &s) { return s.isNull() || s == surface; });
    surfaces.emplace_back(surface);
    // A surface that goes away without closing (its window closed) frees what it kept.
    if (!known)
        QObject::connect(surface, &QObject::destroyed, [] { refresh(); });
    refresh();
}

void OstrelModalSurfaces::remove(QQuickItem *surface)
{
    std::erase_if(modalSurfaces(), [surface](const QPointer<QQuickItem> &s) { return s.isNull() || s == surface; });
    refresh();
}

bool OstrelModalSurfaces::covers(const QQuickItem *item)
{
    for (const auto &surface : modalSurfaces()) {
        if (!surface || surface->window() != item->window() || !surface->isVisible())
            continue;
        if (!surface->isAncestorOf(item) && surface != item)
            return true;
    }
    return false;
}

}  // namespace ostrel::ui
