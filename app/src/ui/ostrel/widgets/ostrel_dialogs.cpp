/*
 * Opens modal dialogs and sheets as QML frames inside the window of the item that asks, and hands
 * back the value they were closed with. The QML methods start a coroutine that goes through
 * runFrame and openFrame, waits for the handle's finished signal, and then calls the page's
 * callback by way of deliver. Closing takes two steps: close asks the frame to go, and finish
 * reports that it has gone and resumes the waiting coroutine. Two lists serve all windows: the
 * surfaces now open, so that they can be closed from outside, and the windows held, where
 * trackOstrelSurface hands out no handle.
 */
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include "ui/ostrel/primitives/ostrel_theme.h"
#include "ui/ostrel/widgets/ostrel_modal_surfaces.h"
#include "ui/ostrel/widgets/ostrel_sheet.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace ostrel::ui {

OstrelBtnVariant dialogActionVariant(bool primary, bool destructive)
{
    if (destructive)
        return OstrelBtnVariant::Danger;
    return primary ? OstrelBtnVariant::Primary : OstrelBtnVariant::Ghost;
}

// A title with content but no message, plus actions, gives 10, 0 and 20: afterMessage stays 0
// because there is no message to stand before the content.
DialogGaps dialogGaps(bool hasTitle, bool hasMessage, bool hasContent, bool hasActions)
{
    DialogGaps gaps;
    if (hasTitle && (hasMessage || hasContent))
        gaps.afterTitle = 10;
    if (hasMessage && hasContent)
        gaps.afterMessage = 12;
    if (hasActions)
        gaps.beforeActions = 20;
    return gaps;
}

// Only asks: the wait goes on until finish is called. The flag is set before the signal, so a
// listener that calls close again during it changes nothing, and the first result is the one
// passed on.
void OstrelDialogHandle::close(const QVariant &result)
{
    if (m_closed)
        return;
    m_closed = true;
    emit closeRequested(result);
}

// The first call wins, whether it comes from the frame or from its destruction. It marks the
// handle closed as well, so a later close emits no request. Nothing of the handle is read after
// the signal, since that signal resumes runFrame, which owns it.
void OstrelDialogHandle::finish(const QVariant &result)
{
    if (m_finished)
        return;
    m_finished = true;
    m_closed = true;
    emit finished(result);
}

namespace {

constexpr auto kFrameBase = "qrc:/qt/qml/Ostrel/Ui/widgets/";

// Weak pointers, since the list owns neither side. An entry may outlive its handle, so readers
// check the handle before they use it.
struct OpenFrame {
    QPointer<QQuickWindow> window;
    QPointer<OstrelDialogHandle> handle;
};

// The frames open now, in the order they opened.
std::vector<OpenFrame> &openFrames()
{
    static std::vector<OpenFrame> frames;
    return frames;
}

// The windows a forced update holds.
std::vector<QPointer<QQuickWindow>> &heldWindows()
{
    static std::vector<QPointer<QQuickWindow>> windows;
    return windows;
}

void track(QQuickWindow *window, OstrelDialogHandle *handle)
{
    openFrames().push_back({window, handle});
    QObject::connect(handle, &OstrelDialogHandle::finished, [handle] {
        // Also drops entries whose handle was destroyed without finishing, as happens when the
        // window of a surface from trackOstrelSurface goes away.
        std::erase_if(openFrames(), [handle](const OpenFrame &open) { return !open.handle || open.handle == handle; });
    });
}

// Opens one of the frames with its content; null (and a warning) when the context is in no
// window or the frame could not be built.
QObject *openFrame(QQuickItem *context, const char *frameFile, QVariantMap properties, OstrelDialogHandle *handle)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine || !context->window()) {
        qWarning("[ui] a dialog was asked for outside a window");
        return nullptr;
    }
    QQmlComponent component(engine, QUrl(QString::fromLatin1(kFrameBase) + QString::fromLatin1(frameFile)));
    // Given as initial properties, so that the frame has its handle and parent from the moment it
    // is built. These keys replace entries of the same name in the caller's map.
    properties.insert(QStringLiteral("handle"), QVariant::fromValue<QObject *>(handle));
    properties.insert(QStringLiteral("parent"), QVariant::fromValue<QObject *>(context->window()->contentItem()));
    QObject *frame = component.createWithInitialProperties(properties, engine->rootContext());
    if (!frame) {
        qWarning().noquote() << "[ui] dialog frame failed:" << component.errorString();
        return nullptr;
    }
    // runFrame deletes the frame, so the QML garbage collector must not.
    QQmlEngine::setObjectOwnership(frame, QQmlEngine::CppOwnership);
    // A frame that goes away (its window closed) ends the wait with no result.
    QObject::connect(frame, &QObject::destroyed, handle, [handle] { handle->finish({}); });
    // The control that held the keyboard (or, opened by a click, the caller) takes it back on
    // close: a closed popup leaves it with nothing, and Escape would no longer reach the page.
    QQuickWindow *window = context->window();
    // Read before the frame opens, because opening can move the focus. The window's content item
    // does not count as a control, so in that case the caller's item stands in for it.
    QQuickItem *focused = window->activeFocusItem();
    QPointer<QQuickItem> opener = focused && focused != window->contentItem() ? focused : context;
    QObject::connect(handle, &OstrelDialogHandle::finished, context, [opener, window = QPointer<QQuickWindow>(window)] {
        // The opener may have been destroyed, moved to another window, hidden or disabled while
        // the dialog was up; the focus is then left where it is.
        if (!opener || !window || opener->window() != window || !opener->isVisible() || !opener->isEnabled())
            return;
        // A visible control that took the keyboard in the meantime keeps it.
        QQuickItem *now = window->activeFocusItem();
        if (!now || now == window->contentItem() || !now->isVisible())
            opener->forceActiveFocus(Qt::PopupFocusReason);
    });
    // Listed before it opens, so that closeOstrelSurfaces finds it from the start. The listeners
    // connected here run ahead of the one runFrame adds afterwards, so the list is up to date when
    // the coroutine resumes.
    track(context->window(), handle);
    QMetaObject::invokeMethod(frame, "open");
    return frame;
}

// Keeps the handle alive in the coroutine for the whole wait. The context is used only before the
// wait, so it may be destroyed during it. A frame that cannot be opened gives an invalid QVariant,
// the same as a dismissal with no result.
QCoro::Task<QVariant> runFrame(QQuickItem *context, const char *frameFile, QVariantMap properties)
{
    auto handle = std::make_unique<OstrelDialogHandle>();
    QQmlEngine::setObjectOwnership(handle.get(), QQmlEngine::CppOwnership);
    QPointer<QObject> frame = openFrame(context, frameFile, std::move(properties), handle.get());
    if (!frame)
        co_return QVariant();
    const QVariant result = co_await qCoro(handle.get(), &OstrelDialogHandle::finished);
    // The frame may already be gone, which can be what ended the wait. Otherwise it is deleted
    // later rather than at once, because it may still be running the call that finished the
    // handle.
    if (frame)
        frame->deleteLater();
    co_return result;
}

// A default QJSValue is not callable, so pages may leave the callback out. The engine can be
// destroyed while the dialog is open, hence the weak pointer.
void callBack(QJSValue callback, QPointer<QQmlEngine> engine, const QVariant &result)
{
    if (!callback.isCallable() || !engine)
        return;
    callback.call({engine->toScriptValue(result)});
}

}  // namespace

void closeOstrelSurfaces(QQuickWindow *window)
{
    // Newest first; a close may finish at once and change the list.
    std::vector<QPointer<OstrelDialogHandle>> closing;
    for (auto it = openFrames().rbegin(); it != openFrames().rend(); ++it) {
        if (it->window == window && it->handle)
            closing.push_back(it->handle);
    }
    // Closing one surface may destroy the handle of another, so each is checked again just before
    // use.
    for (const QPointer<OstrelDialogHandle> &handle : closing) {
        if (handle)
            handle->close();
    }
}

void holdOstrelSurfaces(QQuickWindow *window, bool held)
{
    std::vector<QPointer<QQuickWindow>> &windows = heldWindows();
    // Removing the window first keeps it in the list at most once, however often it is held, and
    // clears out destroyed windows. For a release this is all the work.
    std::erase_if(windows, [window](const QPointer<QQuickWindow> &at) { return !at || at.data() == window; });
    if (!held || !window)
        return;
    // Marked as held before anything is closed, so that a surface asking for a handle in reaction
    // to a close is already refused.
    windows.push_back(window);
    closeOstrelSurfaces(window);
}

bool ostrelSurfacesHeld(const QQuickWindow *window)
{
    // The null check matters: an entry whose window was destroyed reads as null and would
    // otherwise match a null argument.
    return window && std::ranges::any_of(heldWindows(), [window](const QPointer<QQuickWindow> &at) { return at.data() == window; });
}

OstrelDialogHandle *trackOstrelSurface(QQuickWindow *window)
{
    if (!window || ostrelSurfacesHeld(window))
        return nullptr;
    // No caller owns this handle: it deletes itself once finished or when its window is destroyed.
    // In the second case finished is not emitted.
    auto *handle = new OstrelDialogHandle;
    QQmlEngine::setObjectOwnership(handle, QQmlEngine::CppOwnership);
    track(window, handle);
    QObject::connect(handle, &OstrelDialogHandle::finished, handle, &QObject::deleteLater);
    // A window that goes away takes its surfaces' handles along.
    QObject::connect(window, &QObject::destroyed, handle, &QObject::deleteLater);
    return handle;
}

QCoro::Task<QVariant> showOstrelDialog(QQuickItem *context, QQmlComponent *content, QVariantMap properties)
{
    // The content's properties travel in a map of their own, so they cannot overwrite those of the
    // frame. The tokens are looked up from the context when the dialog opens.
    QVariantMap frame{
        {QStringLiteral("tokens"), QVariant::fromValue<QObject *>(OstrelTokensObject::of(OstrelTheme::of(context)))},
        {QStringLiteral("content"), QVariant::fromValue<QObject *>(content)},
        {QStringLiteral("contentProperties"), properties},
    };
    co_return co_await runFrame(context, "OstrelDialogFrame.qml", std::move(frame));
}

QCoro::Task<bool> showOstrelConfirm(QQuickItem *context, QString cancelLabel, QString confirmLabel, QString body,
                                    std::optional<QString> title, bool destructive)
{
    // No content component is passed here; the frame gets the texts in one map. A missing title
    // goes in as an empty string.
    QVariantMap frame{
        {QStringLiteral("tokens"), QVariant::fromValue<QObject *>(OstrelTokensObject::of(OstrelTheme::of(context)))},
        {QStringLiteral("confirm"), QVariantMap{
                                        {QStringLiteral("cancelLabel"), cancelLabel},
                                        {QStringLiteral("confirmLabel"), confirmLabel},
                                        {QStringLiteral("message"), body},
                                        {QStringLiteral("title"), title.value_or(QString())},
                                        {QStringLiteral("destructive"), destructive},
                                    }},
    };
    const QVariant result = co_await runFrame(context, "OstrelDialogFrame.qml", std::move(frame));
    // The type is checked as well as the value, because toBool turns other types into true: a
    // result of "cancel" would count as a yes. A dismissal carries no bool and gives false.
    co_return result.metaType() == QMetaType::fromType<bool>() && result.toBool();
}

QCoro::Task<QVariant> showOstrelScrollSheet(QQuickItem *context, QQmlComponent *sheet, QVariantMap properties,
                                            std::optional<QColor> barrierColor)
{
    // Has no parent and belongs to this coroutine, which frees it after the wait, also when the
    // frame could not be opened.
    auto *controller = new OstrelSheetController;
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    QVariantMap frame{
        {QStringLiteral("controller"), QVariant::fromValue<QObject *>(controller)},
        {QStringLiteral("content"), QVariant::fromValue<QObject *>(sheet)},
        {QStringLiteral("contentProperties"), properties},
    };
    // Left out when not given, so that the frame keeps its own default.
    if (barrierColor)
        frame.insert(QStringLiteral("barrierColor"), *barrierColor);
    const QVariant result = co_await runFrame(context, "OstrelScrollSheetFrame.qml", std::move(frame));
    controller->deleteLater();  // after the closing transition
    co_return result;
}

namespace {
QCoro::Task<void> deliver(QCoro::Task<QVariant> task, QQuickItem *context, QJSValue callback)
{
    // The context is read only here, before the wait, since the page may be gone when the result
    // arrives. The parameters are taken by value because they must outlast the call that started
    // the coroutine.
    QPointer<QQmlEngine> engine = context ? qmlEngine(context) : nullptr;
    const QVariant result = co_await task;
    callBack(callback, engine, result);
}
}  // namespace

void OstrelDialogs::show(QQuickItem *context, QQmlComponent *content, const QVariantMap &properties,
                         const QJSValue &onClosed)
{
    // The returned task is dropped on purpose: a QCoro coroutine runs on without it until the
    // dialog ends.
    deliver(showOstrelDialog(context, content, properties), context, onClosed);
}

void OstrelDialogs::confirm(QQuickItem *context, const QString &cancelLabel, const QString &confirmLabel,
                            const QString &body, const QVariantMap &options, const QJSValue &onAnswer)
{
    const QString title = options.value(QStringLiteral("title")).toString();
    // Turns the bool task into the QVariant task that deliver takes. The lambda captures nothing
    // and gets the task as a parameter, because captures would die with the lambda while its
    // coroutine is still waiting.
    auto answer = [](QCoro::Task<bool> task) -> QCoro::Task<QVariant> { co_return QVariant(co_await task); };
    deliver(answer(showOstrelConfirm(context, cancelLabel, confirmLabel, body,
                                     title.isEmpty() ? std::nullopt : std::optional<QString>(title),
                                     options.value(QStringLiteral("destructive")).toBool())),
            context, onAnswer);
}

void OstrelDialogs::showScrollSheet(QQuickItem *context, QQmlComponent *sheet, const QVariantMap &properties,
                                    const QVariantMap &options, const QJSValue &onClosed)
{
    std::optional<QColor> barrier;
    // Tested for presence, since a missing key would convert to an invalid colour and still
    // replace the frame's default.
    if (options.contains(QStringLiteral("barrierColor")))
        barrier = options.value(QStringLiteral("barrierColor")).value<QColor>();
    deliver(showOstrelScrollSheet(context, sheet, properties, barrier), context, onClosed);
}

QVariantMap OstrelDialogs::gaps(bool hasTitle, bool hasMessage, bool hasContent, bool hasActions) const
{
    const DialogGaps g = dialogGaps(hasTitle, hasMessage, hasContent, hasActions);
    return {{QStringLiteral("afterTitle"), g.afterTitle},
            {QStringLiteral("afterMessage"), g.afterMessage},
            {QStringLiteral("beforeActions"), g.beforeActions}};
}

void OstrelDialogs::surfaceOpened(QQuickItem *surface) const { OstrelModalSurfaces::add(surface); }
void OstrelDialogs::surfaceClosed(QQuickItem *surface) const { OstrelModalSurfaces::remove(surface); }

}  // namespace ostrel::ui
