#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <optional>

namespace ostrel::ui {

// The animation of a bottom sheet: 1 fully open, 0 closed; opening and closing take the
// toolkit's bottom-sheet times scaled by the distance left.
class OstrelSheetController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by showOstrelScrollSheet")
    Q_PROPERTY(qreal value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(bool closing READ isClosing NOTIFY runningChanged)

public:
    static constexpr std::chrono::milliseconds kOpenDuration{250};
    static constexpr std::chrono::milliseconds kCloseDuration{200};

    explicit OstrelSheetController(QObject *parent = nullptr);

    qreal value() const { return m_value; }
    void setValue(qreal value);  // kept within 0..1; stops nothing
    bool isRunning() const { return m_animation.state() == QAbstractAnimation::Running; }
    bool isClosing() const { return isRunning() && m_target < m_value; }

    Q_INVOKABLE void open();   // animate to 1
    Q_INVOKABLE void close();  // animate to 0, then `dismissed`
    Q_INVOKABLE void stop();

signals:
    void valueChanged();
    void runningChanged();
    void dismissed();

private:
    void animateTo(qreal target);

    qreal m_value = 0;
    qreal m_target = 0;
    QVariantAnimation m_animation;
};

// The release speed of a pointer: a least-squares line through its positions of the 100 ms
// before `at` (at most 20), in logical pixels per second; `at` is the release time, else the
// newest position's. A pointer that rested longer than that before the release has no speed.
class PointerVelocityTracker {
public:
    void add(std::chrono::milliseconds time, QPointF position);
    qreal velocityY(std::optional<std::chrono::milliseconds> at = std::nullopt) const;

private:
    struct Sample {
        std::chrono::milliseconds time;
        QPointF position;
    };
    std::deque<Sample> m_samples;
};

// What the sheet's drag rules act on.
class SheetDragHost {
public:
    virtual ~SheetDragHost() = default;
    virtual qreal sheetValue() const = 0;
    virtual void setSheetValue(qreal value) = 0;
    virtual bool sheetClosing() const = 0;
    virtual void stopSheet() = 0;
    virtual void openSheetFully() = 0;
    // False when the route refused to close.
    virtual bool requestClose() = 0;
    virtual qreal viewHeight() const = 0;
    // The list has no offset above its minimum (or there is no list).
    virtual bool listAtTop() const = 0;
};

// One finger both scrolls the sheet's list and, once the list is at its top, pulls the whole
// sheet down: the first 18 px of pull never move the sheet; a release faster than 700 px/s
// downwards closes it, a slow one closes it when it is less than half open, else it opens again.
class SheetScrollDrag {
public:
    static constexpr qreal kPullSlop = 18;
    static constexpr qreal kFlingVelocity = 700;

    enum class Release { Close, Reopen };
    // cancelled: the pointer was cancelled, not lifted.
    static Release releaseAction(qreal velocityY, qreal sheetValue, bool cancelled);

    explicit SheetScrollDrag(SheetDragHost &host) : m_host(host) {}

    void pointerDown(int pointer, std::chrono::milliseconds time, QPointF position);
    void pointerMove(int pointer, std::chrono::milliseconds time, QPointF position);
    void pointerUp(int pointer, std::chrono::milliseconds time);
    void pointerCancel(int pointer);

    bool dragging() const { return m_dragging; }
    bool settling() const { return m_settling; }
    qreal pull() const { return m_pull; }
    std::optional<int> pointer() const { return m_pointer; }
    // How far the pointer moved down on its last move (up is negative).
    qreal lastMoveDy() const { return m_lastDy; }

    // The list's physics: it does not follow the finger while the sheet does, nor past its top
    // when pulled down; it does not fling while the sheet drags or settles.
    bool listFollowsDrag(qreal fingerDy, bool listAtOrAboveTop) const;
    bool listMayFling(bool listInRange) const;

private:
    void moveSheet(qreal dy);
    void end(bool cancelled, std::chrono::milliseconds time);

    SheetDragHost &m_host;
    std::optional<int> m_pointer;
    std::optional<PointerVelocityTracker> m_tracker;
    QPointF m_last;
    qreal m_lastDy = 0;
    qreal m_pull = 0;
    bool m_dragging = false;
    bool m_settling = false;
};

// The body of a scroll sheet: OstrelSheetScrollDrag { controller: sheetController; flickable: list; ... }.
// It watches the pointer events of its children without taking them, and drives the sheet and
// the list (a Flickable) with SheetScrollDrag.
class OstrelSheetScrollDrag : public QQuickItem, private SheetDragHost {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ostrel::ui::OstrelSheetController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    // False while the sheet's route refuses to close: a pull that would close it opens it
    // fully again instead.
    Q_PROPERTY(bool closable READ closable WRITE setClosable NOTIFY closableChanged)

public:
    explicit OstrelSheetScrollDrag(QQuickItem *parent = nullptr);

    OstrelSheetController *controller() const { return m_controller; }
    void setController(OstrelSheetController *controller);
    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);
    bool dragging() const { return m_drag.dragging(); }
    bool closable() const { return m_closable; }
    void setClosable(bool closable);

signals:
    void controllerChanged();
    void flickableChanged();
    void draggingChanged();
    void closableChanged();
    // The sheet asks its route to close.
    void closeRequested();

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private Q_SLOTS:
    void keepListInBounds();

private:
    bool handle(QEvent *event);
    void syncList();
    qreal listTop() const;

    qreal sheetValue() const override;
    void setSheetValue(qreal value) override;
    bool sheetClosing() const override;
    void stopSheet() override;
    void openSheetFully() override;
    bool requestClose() override;
    qreal viewHeight() const override { return height(); }
    bool listAtTop() const override;

    QPointer<OstrelSheetController> m_controller;
    QPointer<QQuickItem> m_flickable;
    SheetScrollDrag m_drag{*this};
    bool m_wasDragging = false;
    bool m_clamping = false;
    bool m_closable = true;
};

}  // namespace ostrel::ui
