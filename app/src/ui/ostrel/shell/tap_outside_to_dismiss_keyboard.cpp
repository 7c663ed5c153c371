/*
 * Watches presses and releases on their way to the content and drops the text focus when a pair
 * amounts to an unclaimed tap. Events over children arrive through the filter and the rest through
 * the item's own handlers; both meet in observe, which keeps the pending press between calls.
 */
#include "ui/ostrel/shell/tap_outside_to_dismiss_keyboard.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

namespace ostrel::ui {

TapOutsideToDismissKeyboard::TapOutsideToDismissKeyboard(QQuickItem *parent) : QQuickItem(parent)
{
    // Both settings are needed: the filter sees events meant for children, and the accepted button
    // lets presses on empty space reach mousePressEvent.
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

bool TapOutsideToDismissKeyboard::releaseTextFocus(QQuickWindow *window)
{
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    if (!focused || !(focused->flags() & QQuickItem::ItemAcceptsInputMethod))
        return false;
    focused->setFocus(false);
    // If the item still has the active focus after giving up its own, the focus is moved to the
    // window's root item.
    if (focused->hasActiveFocus() && window->contentItem())
        window->contentItem()->forceActiveFocus();
    QGuiApplication::inputMethod()->hide();
    return true;
}

bool TapOutsideToDismissKeyboard::childMouseEventFilter(QQuickItem *, QEvent *event)
{
    observe(event);
    // False lets the event go on to the child; true would swallow it.
    return false;
}

// Presses that no child takes land here.
void TapOutsideToDismissKeyboard::mousePressEvent(QMouseEvent *event)
{
    observe(event);
    // Accepting the press makes this item the grabber, without which the matching release would
    // not arrive here.
    event->accept();
}

void TapOutsideToDismissKeyboard::mouseReleaseEvent(QMouseEvent *event) { observe(event); }

void TapOutsideToDismissKeyboard::observe(QEvent *event)
{
    auto *pointer = dynamic_cast<QPointerEvent *>(event);
    if (!pointer || pointer->points().size() != 1)
        return;
    const QEventPoint &point = pointer->points().first();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        m_pressed = true;
        // Scene coordinates, because the press and the release may be delivered relative to
        // different items.
        m_pressAt = point.scenePosition();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::TouchEnd: {
        if (!m_pressed)
            break;
        // Cleared before the tests, so a release seen twice is handled once.
        m_pressed = false;
        const QPointF moved = point.scenePosition() - m_pressAt;
        // The distance is the sum of both axes: 6 across and 5 down make 11, a drag if the limit
        // is 10.
        if (moved.manhattanLength() > QGuiApplication::styleHints()->startDragDistance())
            break;  // a drag, not a tap
        // The item that took the press: a control claims the tap; a list or nothing does not.
        QObject *grabber = pointer->exclusiveGrabber(point);
        if (grabber && grabber != this && !grabber->inherits("QQuickFlickable"))
            break;
        releaseTextFocus(window());
        break;
    }
    default:
        break;
    }
}

}  // namespace ostrel::ui
