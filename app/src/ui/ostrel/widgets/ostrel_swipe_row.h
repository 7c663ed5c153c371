#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <chrono>

namespace ostrel::ui {

// The opening of a swipe row: 0 closed, 1 slid 144 px to the left (two actions of 72 px).
// Drags follow the finger; a release faster than 300 px/s opens or closes in its direction,
// a slower one opens only when more than half open. Travel takes 180 ms for the full way.
// A dismissible row travels its whole width instead: a release faster than 300 px/s to the
// left, or a slower one past 40 % of the width, slides it out and asks to dismiss it; it stays
// out until reset() (kept) or until the caller removes it.
class OstrelSwipeRowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY valueChanged)
    Q_PROPERTY(qreal offset READ offset NOTIFY valueChanged)
    // The distance of a full opening: 144, or a dismissible row's width.
    Q_PROPERTY(qreal travel READ travel WRITE setTravel NOTIFY valueChanged)
    // Open or on its way there (from the moment a swipe or a key lets go): its actions take keys.
    Q_PROPERTY(bool actionsOut READ actionsOut NOTIFY targetChanged)

public:
    static constexpr qreal kActionWidth = 72;
    static constexpr qreal kTravel = 2 * kActionWidth;
    static constexpr qreal kFlingVelocity = 300;
    static constexpr std::chrono::milliseconds kDuration{180};
    static constexpr qreal kDismissThreshold = 0.4;

    // Where a release at velocity v (px/s, positive to the right) sends a row at `value`.
    static qreal settleTarget(qreal value, qreal velocity);
    // Whether a release of a dismissible row at `value` and velocity v dismisses it.
    static bool dismissTarget(qreal value, qreal velocity);

    explicit OstrelSwipeRowState(QObject *parent = nullptr);

    qreal value() const { return m_value; }
    bool isOpen() const { return m_value > 0; }
    qreal offset() const { return -m_travel * m_value; }  // of the front layer
    qreal travel() const { return m_travel; }
    void setTravel(qreal travel);
    qreal target() const { return m_target; }
    bool actionsOut() const { return m_target >= 1; }

    // A horizontal drag update of dx px (positive to the right).
    Q_INVOKABLE void drag(qreal dx);
    // The end of a horizontal drag.
    Q_INVOKABLE void settle(qreal velocity);
    // The end of a drag of a dismissible row: true when it slides out to be dismissed.
    Q_INVOKABLE bool settleDismiss(qreal velocity);
    // Slides the row back in.
    Q_INVOKABLE void reset() { animateTo(0); }
    // A tap on the row's content: closes an open row (and says false), else says true (run onTap).
    Q_INVOKABLE bool tapContent();
    // A tap on an action: starts closing; the caller runs the action at once.
    Q_INVOKABLE void closeForAction() { animateTo(0); }
    // Slides the actions out as a swipe does, for the keyboard.
    Q_INVOKABLE void openActions() { animateTo(1); }

signals:
    void valueChanged();
    void targetChanged();

private:
    void setValue(qreal value);
    void setTarget(qreal target);
    void animateTo(qreal target);

    qreal m_value = 0;
    qreal m_target = 0;
    qreal m_travel = kTravel;
    QVariantAnimation m_animation;
};

}  // namespace ostrel::ui
