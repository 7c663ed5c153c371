#pragma once

#include "ui/ostrel/primitives/ostrel_icon.h"
#include "ui/ostrel/primitives/ostrel_tokens.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::ui {

namespace toast_ns {
Q_NAMESPACE
QML_NAMED_ELEMENT(OstrelToastKind)
enum class OstrelToastKind { Info, Success, Error };
Q_ENUM_NS(OstrelToastKind)
}  // namespace toast_ns
using toast_ns::OstrelToastKind;

QString toString(OstrelToastKind kind);  // "OstrelToastKind.info"

// The rules of one toast's look.
struct OstrelToastLook {
    QColor barColor;                    // side bar and icon
    std::optional<OstrelIconName> icon;  // success: check, error: x
    bool hasAction = false;             // a label that is not empty and an action
    bool actionStacked = false;         // a label of 13 characters or more sits under the message
    QString actionText;                 // upper case unless the label holds a "."
};
OstrelToastLook ostrelToastLook(OstrelToastKind kind, const OstrelTokens &tokens, const QString &actionLabel,
                                bool hasOnAction);

inline constexpr std::chrono::milliseconds kToastDuration{4000};

// The bottom margin of a new toast: 8 above the highest clearance that an OstrelToastAvoid on
// screen asks for, else 12.
qreal ostrelToastBottomMargin();
qreal toastBottomMarginFor(const std::vector<std::optional<qreal>> &clearances);
// What one wrapper asks for: the room between its top and the usable bottom of the page (the
// keyboard's top while it is open, else the safe area), when that is above 0.
std::optional<qreal> toastClearance(qreal pageBottom, qreal keyboardHeight, qreal bottomPadding, qreal top);

// Wraps a bottom bar (action bar, composer, buy bar) so that toasts float above it while its
// page is shown. Its first child is laid out to fill it, and it takes that child's implicit size.
class OstrelToastAvoid : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit OstrelToastAvoid(QQuickItem *parent = nullptr);
    ~OstrelToastAvoid() override;

    // Nothing when the wrapper is hidden (an inactive tab), under a modal dialog or sheet, not
    // in a window, or below the usable bottom of the page.
    std::optional<qreal> clearance() const;
    static std::vector<const OstrelToastAvoid *> live();

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void followChild();
    void layoutChild();
    QPointer<QQuickItem> m_child;
};

// One queued toast.
struct OstrelToastRequest {
    int id = 0;
    QString message;
    OstrelToastKind kind = OstrelToastKind::Info;
    QString actionLabel;
    std::function<void()> onAction;
    std::chrono::milliseconds duration = kToastDuration;
    qreal bottomMargin = 12;  // taken when shown, and again while the page under it changes
};

// The floating-notice messenger of a window: shows its toasts one at a time in queue order,
// each for its duration (it closes by itself even when it has an action). OstrelToastHost
// shows the current toast; screens reach the messenger of their window through showOstrelToast.
class OstrelToastMessenger : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)
    Q_PROPERTY(int currentId READ currentId NOTIFY currentChanged)
    Q_PROPERTY(QString message READ message NOTIFY currentChanged)
    Q_PROPERTY(ostrel::ui::OstrelToastKind kind READ kind NOTIFY currentChanged)
    Q_PROPERTY(QString actionLabel READ actionLabel NOTIFY currentChanged)
    Q_PROPERTY(bool hasAction READ hasAction NOTIFY currentChanged)
    // Follows the page under the toast: the bars shown, hidden, grown or covered since it came.
    Q_PROPERTY(qreal bottomMargin READ bottomMargin NOTIFY bottomMarginChanged)
    // The window whose screens show toasts here.
    Q_PROPERTY(QQuickItem *host READ host WRITE setHost NOTIFY hostChanged)

public:
    enum class CloseReason { Timeout, Action, Hide, Remove };
    Q_ENUM(CloseReason)

    explicit OstrelToastMessenger(QObject *parent = nullptr);
    ~OstrelToastMessenger() override;

    void setTimerSource(UiTimerSource &timers) { m_timers = &timers; }

    // Queues a toast and gives its handle.
    int showOstrelToast(const QString &message, OstrelToastKind kind = OstrelToastKind::Info,
                        const QString &actionLabel = {}, std::function<void()> onAction = {},
                        std::optional<std::chrono::milliseconds> duration = std::nullopt);
    // The same from QML: options { kind, actionLabel, durationMs } and the action as a function.
    Q_INVOKABLE int show(const QString &message, const QVariantMap &options = {}, const QJSValue &onAction = {});
    // Closes the toast on screen; the next one follows.
    Q_INVOKABLE void hideCurrent(ostrel::ui::OstrelToastMessenger::CloseReason reason = CloseReason::Hide);
    // The action tap: runs the action, then hides the toast.
    Q_INVOKABLE void runAction();

    // The messenger of the window an item is in, if a host set one up.
    static OstrelToastMessenger *of(const QQuickItem *item);

    bool showing() const { return m_current.has_value(); }
    int currentId() const { return m_current ? m_current->id : 0; }
    QString message() const { return m_current ? m_current->message : QString(); }
    OstrelToastKind kind() const { return m_current ? m_current->kind : OstrelToastKind::Info; }
    QString actionLabel() const { return m_current ? m_current->actionLabel : QString(); }
    bool hasAction() const { return m_current && !m_current->actionLabel.isEmpty() && m_current->onAction; }
    qreal bottomMargin() const { return m_current ? m_current->bottomMargin : 12; }
    std::size_t queued() const { return m_queue.size(); }
    QQuickItem *host() const { return m_host; }
    void setHost(QQuickItem *host);
    // Takes the margin again from the bars on screen now.
    void refreshBottomMargin();
    // The same for every window's messenger: a bar was shown, hidden, moved or resized.
    static void refreshAll();

signals:
    void currentChanged();
    void bottomMarginChanged();
    void hostChanged();
    void closed(int id, ostrel::ui::OstrelToastMessenger::CloseReason reason);

private:
    void showNext();
    void registerWindow();

    UiTimerSource *m_timers;
    std::deque<OstrelToastRequest> m_queue;
    std::optional<OstrelToastRequest> m_current;
    std::unique_ptr<UiTimerHandle> m_timer;
    QPointer<QQuickItem> m_host;
    QPointer<QQuickWindow> m_window;
    int m_nextId = 1;
};

// Shows a toast on the messenger of the context's window; -1 when the window has none.
int showOstrelToast(const QQuickItem *context, const QString &message, OstrelToastKind kind = OstrelToastKind::Info,
                    const QString &actionLabel = {}, std::function<void()> onAction = {},
                    std::optional<std::chrono::milliseconds> duration = std::nullopt);

// The kind a model names: "success", "error", anything else info.
OstrelToastKind ostrelToastKindNamed(const QString &name);
// Shows a model's toasts, their kind named, on the messenger of the context item's window as it
// is now; nothing once that messenger is gone or when the context is no item in a window.
std::function<void(const QString &message, const QString &kind)> ostrelNamedToaster(QObject *context);

// QML helpers: OstrelToasts.show(item, message, { kind, actionLabel, durationMs }, onAction), OstrelToasts.hide(item) and
// OstrelToasts.look(kind, tokens, actionLabel, hasAction).
class OstrelToasts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE int show(QQuickItem *context, const QString &message, const QVariantMap &options = {},
                         const QJSValue &onAction = {}) const;
    // Closes the toast on screen in the context's window, if any.
    Q_INVOKABLE void hide(QQuickItem *context) const;
    Q_INVOKABLE QVariantMap look(ostrel::ui::OstrelToastKind kind, QObject *tokens, const QString &actionLabel,
                                 bool hasOnAction) const;
};

}  // namespace ostrel::ui
