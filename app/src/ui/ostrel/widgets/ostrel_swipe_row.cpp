/*
 * Turns drag distances and release speeds into one opening fraction, held between 0 and 1, from
 * which offset and open state are derived. A drag writes target and value together, while a
 * release picks a target by one of the two static rules and animates the value towards it. Both
 * paths stop the running animation first, so that it cannot overwrite the new value.
 */
#include "ui/ostrel/widgets/ostrel_swipe_row.h"

#include <algorithm>
#include <cmath>

namespace ostrel::ui {

qreal OstrelSwipeRowState::settleTarget(qreal value, qreal velocity)
{
    if (velocity < -kFlingVelocity)
        return 1;
    if (velocity > kFlingVelocity)
        return 0;
    return value > 0.5 ? 1 : 0;
}

bool OstrelSwipeRowState::dismissTarget(qreal value, qreal velocity)
{
    if (velocity < -kFlingVelocity)
        return true;
    if (velocity > kFlingVelocity)
        return false;
    return value > kDismissThreshold;
}

OstrelSwipeRowState::OstrelSwipeRowState(QObject *parent) : QObject(parent)
{
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { setValue(v.toReal()); });
}

void OstrelSwipeRowState::setValue(qreal value)
{
    value = std::clamp<qreal>(value, 0, 1);
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged();
}

void OstrelSwipeRowState::setTarget(qreal target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit targetChanged();
}

void OstrelSwipeRowState::drag(qreal dx)
{
    m_animation.stop();
    // A leftward dx is negative and so raises the value: from 0 with a travel of 144, a dx of -36
    // gives 0.25.
    setTarget(std::clamp<qreal>(m_value - dx / m_travel, 0, 1));
    setValue(m_target);
}

void OstrelSwipeRowState::settle(qreal velocity) { animateTo(settleTarget(m_value, velocity)); }

bool OstrelSwipeRowState::settleDismiss(qreal velocity)
{
    const bool dismissed = dismissTarget(m_value, velocity);
    animateTo(dismissed ? 1 : 0);
    return dismissed;
}

void OstrelSwipeRowState::setTravel(qreal travel)
{
    if (travel <= 0 || travel == m_travel)
        return;
    m_travel = travel;
    // offset() depends on the travel too, so its bindings must be told even though m_value stays
    // the same.
    emit valueChanged();
}

bool OstrelSwipeRowState::tapContent()
{
    if (isOpen()) {
        animateTo(0);
        return false;
    }
    return true;
}

void OstrelSwipeRowState::animateTo(qreal target)
{
    m_animation.stop();
    setTarget(target);
    // The time shrinks with the way left: from 0.75 to 1 it is 180 * 0.25 = 45 ms. When it rounds
    // to 0 the value is set directly.
    const int duration = int(std::round(kDuration.count() * std::abs(target - m_value)));
    if (duration <= 0) {
        setValue(target);
        return;
    }
    m_animation.setStartValue(m_value);
    m_animation.setEndValue(target);
    m_animation.setDuration(duration);
    m_animation.start();
}

}  // namespace ostrel::ui
