#pragma once

#include "ui/ostrel/primitives/ostrel_tokens.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>

class QQuickItem;
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

namespace btn_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelBtnVariant)
enum class OstrelBtnVariant { Primary, Secondary, Ghost, Outline, Danger, Tonal, ApplePay };
Q_ENUM_NS(OstrelBtnVariant)
}  // namespace btn_ns
using btn_ns::OstrelBtnVariant;

namespace btn_size_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelBtnSize)
enum class OstrelBtnSize { Lg, Md, Sm };
Q_ENUM_NS(OstrelBtnSize)
}  // namespace btn_size_ns
using btn_size_ns::OstrelBtnSize;

// How a button looks for its variant, size and tone in a token set.
struct OstrelBtnLook {
    QColor fill;      // transparent for none
    QColor border;    // transparent for none
    QColor label;
    qreal height = 50;
    qreal labelSize = 14;
    qreal letter = -0.01;  // em factor
    QString text;          // the label, upper case in the bold tone
};
OstrelBtnLook ostrelBtnLook(OstrelBtnVariant variant, OstrelBtnSize size, OstrelTone tone, const OstrelTokens &tokens,
                            const QString &label);
// Enabled exactly when it has an action and is not forced off.
inline bool ostrelBtnEnabled(bool hasOnPressed, bool disabled) { return hasOnPressed && !disabled; }
// The press feedback: scaled only while pressed and enabled.
inline qreal ostrelBtnScale(bool pressed, bool enabled) { return pressed && enabled ? 0.98 : 1.0; }

// An obscured input always has one line.
inline int ostrelInputLines(bool obscure, int maxLines) { return obscure ? 1 : qMax(1, maxLines); }
// Without a keyboard type, a field of more than one line gets the multi-line keyboard.
inline bool ostrelInputMultiline(bool obscure, int maxLines) { return ostrelInputLines(obscure, maxLines) > 1; }

// The keys that act on the control holding the keyboard focus: Return, Enter and Space.
inline bool ostrelActivationKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space; }
// Where an arrow key moves the focus from a control: 1 to the next, -1 to the one before, 0 not.
inline int ostrelFocusStep(int key) { return key == Qt::Key_Down ? 1 : key == Qt::Key_Up ? -1 : 0; }
// Left and Right along a row of controls (the tabs, a segmented control): the step in reading
// order, the other way round in a layout that reads right to left.
inline int ostrelRowStep(int key, bool mirrored)
{
    const int step = key == Qt::Key_Right ? 1 : key == Qt::Key_Left ? -1 : 0;
    return mirrored ? -step : step;
}

// The switch's track: ok when on, surface2 when off, ink30 when disabled whatever the value.
QColor ostrelToggleTrack(bool value, bool enabled, const OstrelTokens &tokens);
QColor ostrelToggleKnob(bool enabled);

// QML's access to these rules: OstrelControls.buttonLook(variant, size, tone, OstrelTheme.tokens, label).
class OstrelControls : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap buttonLook(ostrel::ui::OstrelBtnVariant variant, ostrel::ui::OstrelBtnSize size,
                                       ostrel::ui::OstrelTone tone, QObject *tokens, const QString &label) const;
    Q_INVOKABLE bool buttonEnabled(bool hasOnPressed, bool disabled) const { return ostrelBtnEnabled(hasOnPressed, disabled); }
    Q_INVOKABLE qreal buttonScale(bool pressed, bool enabled) const { return ostrelBtnScale(pressed, enabled); }
    Q_INVOKABLE int inputLines(bool obscure, int maxLines) const { return ostrelInputLines(obscure, maxLines); }
    Q_INVOKABLE QColor toggleTrack(bool value, bool enabled, QObject *tokens) const;
    Q_INVOKABLE QColor toggleKnob(bool enabled) const { return ostrelToggleKnob(enabled); }
    Q_INVOKABLE bool activationKey(int key) const { return ostrelActivationKey(key); }
    Q_INVOKABLE int focusStep(int key) const { return ostrelFocusStep(key); }
    Q_INVOKABLE int rowStep(int key, bool mirrored) const { return ostrelRowStep(key, mirrored); }
    // The next (along > 0) or previous stop of the focus chain when it stands on the same line as
    // `from`, on that side of it (sides swap in a mirrored layout); null at the row's end, where
    // the chain would wrap round.
    Q_INVOKABLE QQuickItem *rowNeighbour(QQuickItem *from, int along, bool mirrored) const;
    // Tab and Shift+Tab in a field of several lines: the focus moves to the next or previous
    // control, as from any other, and the text takes no tab. True when the key was one of them.
    Q_INVOKABLE bool leaveByTab(QQuickItem *field, int key, int modifiers) const;
    // Where the keyboard goes on `page` once the control `lost` that held it went away. `path` is
    // what held it, innermost first, each {item, place} with the rectangle it took on the page
    // then. What went away is the outermost part of it no longer in place; the keyboard goes to
    // the first control in its place, else the first after it in reading order, else the last
    // before it, within what stayed around it. Null when the page has no other control.
    Q_INVOKABLE QQuickItem *nearestControl(QQuickItem *page, const QVariantList &path, QQuickItem *lost) const;
    // Whether the item lies on the page frame `page` and in no page frame inside it.
    Q_INVOKABLE bool onPage(QQuickItem *page, QQuickItem *item) const;
    // Whether the keyboard left the page's control `lost` for nothing: the control is hidden,
    // turned off or gone, and the keyboard fell to the page, to what holds it, or to nothing,
    // rather than to another control (a field, a dialog), which keeps it.
    Q_INVOKABLE bool keyboardFellFrom(QQuickItem *page, QQuickItem *lost) const;
};

const OstrelTokens &tokensOf(QObject *tokensObject);

}  // namespace ostrel::ui
