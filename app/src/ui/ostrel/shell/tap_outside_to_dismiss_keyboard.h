#pragma once

#include <QPointF>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

// Wraps the app's root content: a tap that no control inside claims for itself (a tap on
// empty page space, or on a list, which claims only drags) releases the text focus, which
// closes the on-screen keyboard. Taps still reach the content as usual.
class TapOutsideToDismissKeyboard : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TapOutsideToDismissKeyboard(QQuickItem *parent = nullptr);

    // Releases the focus of a text-editing item; nothing when nothing edits text.
    static bool releaseTextFocus(QQuickWindow *window);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void observe(QEvent *event);

    QPointF m_pressAt;
    bool m_pressed = false;
};

}  // namespace ostrel::ui
