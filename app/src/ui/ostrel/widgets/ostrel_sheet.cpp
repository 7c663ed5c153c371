/*
 * Turns pointer events into movement of a sheet that shares the finger with the list inside it.
 * Events enter through the child filter or the item's own mouse handlers, pass through handle() to
 * the drag rules, and come back as host calls that read or set the controller's value. A press
 * must come first, since moves and releases of a pointer that is not being followed are ignored.
 * The release picks closing or reopening from speed and position. Closing is asked for by signal,
 * while reopening is animated by the controller.
 */
#include "ui/ostrel/widgets/ostrel_sheet.h"

#include <QMouseEvent>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace ostrel::ui {

using std::chrono::milliseconds;

OstrelSheetController::OstrelSheetController(QObject *parent) : QObject(parent)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setValue(v.toReal()); });
    connect(&m_animation, &QVariantAnimation::stateChanged, this, [this] { emit runningChanged(); });
    // An opening finishes here too, hence the check of the target. The value is checked as well
    // because setValue() can move the sheet without stopping the animation.
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_target == 0 && m_value == 0)
            emit dismissed();
    });
}

void OstrelSheetController::setValue(qreal value)
{
    value = std::clamp<qreal>(value, 0, 1);
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

void OstrelSheetController::animateTo(qreal target)
{
    // An animation stopped midway does not emit finished, so reversing a close does not report a
    // dismissal. The new run starts from wherever the old one or a drag left the value.
    m_animation.stop();
    m_target = target;
    const qreal distance = std::abs(target - m_value);
    const auto full = target > m_value ? kOpenDuration : kCloseDuration;
    // Scaling by distance keeps the speed constant: opening from 0.5 takes 125 ms, closing from
    // 0.5 takes 100 ms. A distance that rounds to 0 ms is applied at once, and dismissed is then
    // emitted by hand.
    const int duration = int(std::round(full.count() * distance));
    if (duration <= 0) {
        setValue(target);
        if (target == 0)
            emit dismissed();
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.setDuration(duration);
    m_animation.setEasingCurve(QEasingCurve::Linear);
    m_animation.start();
}

void OstrelSheetController::open() { animateTo(1); }
void OstrelSheetController::close() { animateTo(0); }
void OstrelSheetController::stop() { m_animation.stop(); }

void PointerVelocityTracker::add(milliseconds time, QPointF position)
{
    m_samples.push_back({time, position});
    while (m_samples.size() > 20)
        m_samples.pop_front();
}

qreal PointerVelocityTracker::velocityY(std::optional<milliseconds> at) const
{
    if (m_samples.size() < 2)
        return 0;
    // Taking the later of the two times keeps a release stamped before the last sample from moving
    // the window back.
    const milliseconds newest = std::max(at.value_or(m_samples.back().time), m_samples.back().time);
    qreal n = 0, st = 0, sy = 0, stt = 0, sty = 0;
    for (const Sample &s : m_samples) {
        if (newest - s.time > milliseconds(100))
            continue;
        // Times are seconds relative to the newest, so they are zero or negative. With y = 0, 10,
        // 20 at -0.02, -0.01 and 0 s, the sums give 0.6 / 0.0006 = 1000 px/s, positive for
        // downwards.
        const qreal t = (s.time - newest).count() / 1000.0;
        const qreal y = s.position.y();
        n += 1;
        st += t;
        sy += y;
        stt += t * t;
        sty += t * y;
    }
    // The denominator is zero when the samples share one timestamp; no slope exists then, and the
    // speed counts as 0.
    const qreal denominator = n * stt - st * st;
    if (n < 2 || denominator == 0)
        return 0;
    return (n * sty - st * sy) / denominator;
}

SheetScrollDrag::Release SheetScrollDrag::releaseAction(qreal velocityY, qreal sheetValue, bool cancelled)
{
    if (cancelled)
        return Release::Reopen;
    if (velocityY > kFlingVelocity)
        return Release::Close;
    // Position decides only between the two fling speeds: at 300 px/s a sheet at 0.4 closes and
    // one at 0.5 reopens. An upward fling reopens it from any height.
    if (velocityY > -kFlingVelocity && sheetValue < 0.5)
        return Release::Close;
    return Release::Reopen;
}

void SheetScrollDrag::pointerDown(int pointer, milliseconds time, QPointF position)
{
    // The first finger keeps the drag until it lifts or is cancelled; further fingers are ignored.
    if (m_pointer)
        return;
    m_pointer = pointer;
    m_tracker.emplace();
    m_tracker->add(time, position);
    m_last = position;
    m_lastDy = 0;
    m_pull = 0;
    m_dragging = false;
    m_settling = false;
}

void SheetScrollDrag::pointerMove(int pointer, milliseconds time, QPointF position)
{
    if (m_pointer != pointer)
        return;
    if (m_tracker)
        m_tracker->add(time, position);
    const qreal dy = position.y() - m_last.y();
    m_last = position;
    m_lastDy = dy;
    if (m_dragging) {
        moveSheet(dy);
        // Pushing the sheet back up to fully open ends the drag, so the release that follows does
        // not settle it.
        if (dy < 0 && m_host.sheetValue() >= 1)
            m_dragging = false;
    } else if (m_host.sheetClosing()) {
        // A closing animation is left to run: the pull is held at zero, so the finger cannot catch
        // the sheet.
        m_pull = 0;
    } else if (m_host.listAtTop()) {
        m_pull = std::max<qreal>(0, m_pull + dy);
        // Only the excess over the slop moves the sheet, which avoids a jump: a pull of 25 px
        // shifts it by 7. The running animation is stopped first, or it would keep overwriting the
        // dragged value.
        if (m_pull > kPullSlop) {
            m_dragging = true;
            m_host.stopSheet();
            moveSheet(m_pull - kPullSlop);
        }
    } else {
        m_pull = 0;
    }
}

void SheetScrollDrag::moveSheet(qreal dy)
{
    const qreal h = m_host.viewHeight();
    // The finger's travel is taken as a share of the view's height: 40 px down in a 400 px view
    // lowers the value by 0.1. Without a height there is no scale, so nothing moves.
    if (h > 0)
        m_host.setSheetValue(std::clamp<qreal>(m_host.sheetValue() - dy / h, 0, 1));
}

void SheetScrollDrag::pointerUp(int pointer, milliseconds time)
{
    if (m_pointer == pointer)
        end(false, time);
}

void SheetScrollDrag::pointerCancel(int pointer)
{
    if (m_pointer == pointer)
        end(true, milliseconds(0));
}

void SheetScrollDrag::end(bool cancelled, milliseconds time)
{
    // Only the last moments before the release count: a pull that paused before it is slow.
    const qreal velocity = m_tracker && !cancelled ? m_tracker->velocityY(time) : 0;
    // The state is cleared before the host is called, because closeRequested can run handlers that
    // look at this drag. The velocity had to be read before the tracker goes.
    m_pointer.reset();
    m_tracker.reset();
    if (!m_dragging)
        return;
    m_dragging = false;
    m_settling = true;
    if (releaseAction(velocity, m_host.sheetValue(), cancelled) == Release::Close) {
        if (!m_host.requestClose())
            m_host.openSheetFully();
        return;
    }
    m_host.openSheetFully();
}

bool SheetScrollDrag::listFollowsDrag(qreal fingerDy, bool listAtOrAboveTop) const
{
    if (m_dragging)
        return false;
    // At the top an upward move still scrolls the list; only a downward one is held back.
    return !(fingerDy > 0 && listAtOrAboveTop);
}

bool SheetScrollDrag::listMayFling(bool listInRange) const { return !((m_dragging || m_settling) && listInRange); }

OstrelSheetScrollDrag::OstrelSheetScrollDrag(QQuickItem *parent) : QQuickItem(parent)
{
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

void OstrelSheetScrollDrag::setController(OstrelSheetController *controller)
{
    if (controller == m_controller)
        return;
    m_controller = controller;
    emit controllerChanged();
}

void OstrelSheetScrollDrag::setFlickable(QQuickItem *flickable)
{
    if (flickable == m_flickable)
        return;
    if (m_flickable)
        disconnect(m_flickable, nullptr, this, nullptr);
    m_flickable = flickable;
    // The signal and the property are reached by name, so this code needs no Flickable type from
    // Qt's private headers.
    if (m_flickable)
        connect(m_flickable, SIGNAL(contentYChanged()), this, SLOT(keepListInBounds()));
    emit flickableChanged();
}

// A finger pulling down at the list's top pulls the sheet, not the list past its top: the
// list's own overscroll is undone as it happens, before the frame is drawn.
void OstrelSheetScrollDrag::keepListInBounds()
{
    if (!m_flickable || m_clamping || !m_drag.pointer())
        return;
    const qreal top = listTop();
    if (m_flickable->property("contentY").toReal() >= top || m_drag.listFollowsDrag(m_drag.lastMoveDy(), true))
        return;
    // Writing contentY emits contentYChanged again, and the flag stops that nested call.
    m_clamping = true;
    m_flickable->setProperty("contentY", top);
    m_clamping = false;
}

bool OstrelSheetScrollDrag::childMouseEventFilter(QQuickItem *, QEvent *event)
{
    // The filter runs before the list receives the event, so the drag state and the last move are
    // already current when the list scrolls.
    handle(event);
    return false;  // the children (the list) still get every event
}

void OstrelSheetScrollDrag::mousePressEvent(QMouseEvent *event)
{
    handle(event);
    event->accept();
}

void OstrelSheetScrollDrag::mouseMoveEvent(QMouseEvent *event) { handle(event); }
void OstrelSheetScrollDrag::mouseReleaseEvent(QMouseEvent *event) { handle(event); }
// After a normal release the pointer is already cleared and the cancel does nothing; a grab lost
// midway reopens a dragged sheet.
void OstrelSheetScrollDrag::mouseUngrabEvent() { m_drag.pointerCancel(0); syncList(); }

bool OstrelSheetScrollDrag::handle(QEvent *event)
{
    auto *pointerEvent = dynamic_cast<QPointerEvent *>(event);
    if (!pointerEvent || pointerEvent->points().isEmpty())
        return false;
    const milliseconds time(pointerEvent->timestamp());
    for (const QEventPoint &point : pointerEvent->points()) {
        // Mouse events share the fixed id 0, the one mouseUngrabEvent() cancels.
        const int id = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove ||
                               event->type() == QEvent::MouseButtonRelease
                           ? 0
                           : point.id();
        // Window positions: the sheet moves under the finger while it follows it.
        const QPointF at = point.scenePosition();
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            if (m_flickable)
                m_flickable->setProperty("interactive", true);
            m_drag.pointerDown(id, time, at);
            break;
        case QEvent::MouseMove:
        case QEvent::TouchUpdate:
            // One touch update can carry fingers in different states, so each point is sorted by
            // its own state.
            if (point.state() == QEventPoint::Pressed)
                m_drag.pointerDown(id, time, at);
            else if (point.state() == QEventPoint::Released)
                m_drag.pointerUp(id, time);
            else
                m_drag.pointerMove(id, time, at);
            break;
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd:
            m_drag.pointerUp(id, time);
            break;
        case QEvent::TouchCancel:
            m_drag.pointerCancel(id);
            break;
        default:
            return false;
        }
    }
    syncList();
    return true;
}

// The list stays still while the sheet follows the finger and does not fling after a sheet
// drag; it scrolls again from the next touch.
void OstrelSheetScrollDrag::syncList()
{
    if (m_flickable) {
        if (m_drag.dragging() || m_drag.settling()) {
            QMetaObject::invokeMethod(m_flickable, "cancelFlick");
            m_flickable->setProperty("interactive", false);
        }
    }
    if (m_drag.dragging() != m_wasDragging) {
        m_wasDragging = m_drag.dragging();
        emit draggingChanged();
    }
}

// Without a controller the sheet counts as fully open.
qreal OstrelSheetScrollDrag::sheetValue() const { return m_controller ? m_controller->value() : 1; }
void OstrelSheetScrollDrag::setSheetValue(qreal value)
{
    if (m_controller)
        m_controller->setValue(value);
}
bool OstrelSheetScrollDrag::sheetClosing() const { return m_controller && m_controller->isClosing(); }
void OstrelSheetScrollDrag::stopSheet()
{
    if (m_controller)
        m_controller->stop();
}
void OstrelSheetScrollDrag::openSheetFully()
{
    if (m_controller)
        m_controller->open();
}

bool OstrelSheetScrollDrag::requestClose()
{
    // Returning false makes the drag reopen the sheet; true leaves the closing to whoever handles
    // the signal.
    if (!m_closable)
        return false;
    emit closeRequested();
    return true;
}

void OstrelSheetScrollDrag::setClosable(bool closable)
{
    if (closable == m_closable)
        return;
    m_closable = closable;
    emit closableChanged();
}

qreal OstrelSheetScrollDrag::listTop() const
{
    // With originY 0 and a top margin of 12 the list rests at contentY -12. Callers check that a
    // flickable is set first.
    return m_flickable->property("originY").toReal() - m_flickable->property("topMargin").toReal();
}

bool OstrelSheetScrollDrag::listAtTop() const
{
    // With no list, a pull can move the sheet straight away.
    if (!m_flickable)
        return true;
    return m_flickable->property("contentY").toReal() <= listTop();
}

}  // namespace ostrel::ui
