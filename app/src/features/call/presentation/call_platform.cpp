/*
 * Builds the bundle of callbacks through which the call models reach navigation, toasts, dialogs
 * and the system's URL handler, so the models don't depend on widgets themselves. The caller
 * supplies the navigation functions, and the rest are made here over the Ostrel widgets. The toast
 * and dialog callbacks take a context object that should be a QQuickItem; the dialogs answer as if
 * cancelled when it is not.
 */
#include "features/call/presentation/call_platform.h"

#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QDesktopServices>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QPointer>
#include <QQuickItem>

namespace ostrel::call {

// The navigation functions are stored as given and may be empty, which is why a model tests push
// before calling it.
CallPlatform callPlatformOver(std::function<void(const QString &)> push, std::function<void()> pop,
                              std::function<bool()> canPop, std::function<void(const QString &)> go)
{
    CallPlatform platform;
    platform.push = std::move(push);
    platform.pop = std::move(pop);
    platform.canPop = std::move(canPop);
    platform.go = std::move(go);
    platform.actionMessenger = [](QObject *context) -> CallActionToast {
        // The messenger is looked up once, when the toast function is made, and held by a
        // QPointer. A caller can therefore fetch the function before a long wait and call it
        // later: if the messenger is gone by then, the call does nothing.
        QPointer<ui::OstrelToastMessenger> messenger = ui::OstrelToastMessenger::of(qobject_cast<QQuickItem *>(context));
        return [messenger](const QString &message, const QString &kind, const QString &actionLabel,
                           std::function<void()> action) {
            if (!messenger)
                return;
            messenger->showOstrelToast(message, ui::ostrelToastKindNamed(kind), actionLabel, std::move(action));
        };
    };
    // Copies actionMessenger into the lambda instead of referring to platform, which is a local
    // that ends with this function. A plain toast is an action toast with an empty label and an
    // empty action.
    platform.messenger = [actionMessenger = platform.actionMessenger](QObject *context) -> CallToast {
        const CallActionToast toast = actionMessenger(context);
        return [toast](const QString &message, const QString &kind) { toast(message, kind, QString(), {}); };
    };
    // The strings are taken by value because the coroutine outlives the call while the dialog is
    // open. The lambda captures nothing, so a suspended dialog doesn't depend on the lambda object
    // either.
    platform.confirm = [](QObject *context, QString body, QString confirmLabel, QString cancelLabel,
                          bool destructive) -> QCoro::Task<bool> {
        auto *item = qobject_cast<QQuickItem *>(context);
        if (!item)
            co_return false;
        // showOstrelConfirm takes the cancel label before the confirm label, the reverse of this
        // callback's own order; swapping them would still compile, as both are strings.
        QCoro::Task<bool> asking = ui::showOstrelConfirm(item, cancelLabel, confirmLabel, body, std::nullopt, destructive);
        co_return co_await std::move(asking);
    };
    platform.confirmTitled = [](QObject *context, QString title, QString body, QString confirmLabel,
                                QString cancelLabel) -> QCoro::Task<bool> {
        auto *item = qobject_cast<QQuickItem *>(context);
        if (!item)
            co_return false;
        QCoro::Task<bool> asking = ui::showOstrelConfirm(item, cancelLabel, confirmLabel, body, title);
        co_return co_await std::move(asking);
    };
    platform.askCode = [](QObject *context, QString title, QString body, QString confirmLabel,
                          QString cancelLabel) -> QCoro::Task<std::optional<QString>> {
        auto *item = qobject_cast<QQuickItem *>(context);
        // The dialog's component has to be created in the engine that runs the context item, so
        // without an item or its engine there is no code to ask for.
        QQmlEngine *engine = item ? qmlEngine(item) : nullptr;
        if (!engine)
            co_return std::nullopt;
        // The component lives as long as its dialog is open.
        auto component = std::make_unique<QQmlComponent>(engine, QUrl(QStringLiteral("qrc:/ostrel/call/CallCodeDialog.qml")));
        QCoro::Task<QVariant> asking = ui::showOstrelDialog(item, component.get(),
                                                            {{QStringLiteral("title"), title},
                                                             {QStringLiteral("message"), body},
                                                             {QStringLiteral("confirmLabel"), confirmLabel},
                                                             {QStringLiteral("cancelLabel"), cancelLabel}});
        const QVariant result = co_await std::move(asking);
        // A dialog closed without a result gives none, which lets the caller tell cancelling from
        // a typed code.
        if (!result.isValid() || result.isNull())
            co_return std::nullopt;
        co_return result.toString();
    };
    platform.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    // Held by shared pointer, so the copies of the platform that each model keeps all use the same
    // results object.
    platform.results = std::make_shared<CallPageResults>();
    return platform;
}

}  // namespace ostrel::call
