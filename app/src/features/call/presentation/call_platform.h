#pragma once

#include "core/platform/app_module.h"
#include "features/call/presentation/call_page_result.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::call {

// Shows a toast: kind is "info", "success" or "error".
using CallToast = std::function<void(const QString &message, const QString &kind)>;
// A toast whose action label runs `action` when tapped.
using CallActionToast =
    std::function<void(const QString &message, const QString &kind, const QString &actionLabel, std::function<void()> action)>;

// What the phone-line pages need of the app around them: the router, toasts, confirmations,
// dialogs, the browser, the clock and timers. Start-up gives the real ones; tests give doubles.
struct CallPlatform {
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    // Replaces the stack.
    std::function<void(const QString &location)> go;
    // The toast messenger of the context's window, taken now, for toasts after an await.
    std::function<CallToast(QObject *context)> messenger;
    // The same for toasts with an action.
    std::function<CallActionToast(QObject *context)> actionMessenger;
    // A confirmation over `context`: true only when the confirm button was pressed.
    std::function<QCoro::Task<bool>(QObject *context, QString body, QString confirmLabel, QString cancelLabel,
                                    bool destructive)>
        confirm;
    // The same with a title over the body.
    std::function<QCoro::Task<bool>(QObject *context, QString title, QString body, QString confirmLabel,
                                    QString cancelLabel)>
        confirmTitled;
    // A code dialog over `context`: the trimmed text, or none when dismissed.
    std::function<QCoro::Task<std::optional<QString>>(QObject *context, QString title, QString body, QString confirmLabel,
                                                      QString cancelLabel)>
        askCode;
    std::function<void(const QUrl &url)> openUrl;
    std::function<QDateTime()> now;
    ui::UiTimerSource *timers = nullptr;
    // The pages opened for a result (see callPushForResult).
    std::shared_ptr<CallPageResults> results;
    // Whether a module beside the program loads; the real check when not given.
    std::function<bool(const char *module)> hasModule;

    // Pops when there is a page to pop, else goes to `fallback`.
    void back(const QString &fallback) const
    {
        if (canPop && canPop()) {
            if (pop)
                pop();
        } else if (go) {
            go(fallback);
        }
    }
    // Puts the page in place of the top one.
    void replace(const QString &location) const
    {
        if (canPop && canPop() && pop)
            pop();
        if (push)
            push(location);
    }
    bool moduleAvailable(const char *module) const
    {
        return hasModule ? hasModule(module) : platform::appModuleAvailable(module);
    }
    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
    ui::UiTimerSource &timerSource() const { return timers ? *timers : ui::UiTimerSource::system(); }
    CallToast toastFor(QObject *context) const { return messenger ? messenger(context) : CallToast(); }
    CallActionToast actionToastFor(QObject *context) const
    {
        return actionMessenger ? actionMessenger(context) : CallActionToast();
    }
};

// The platform of the running app over its router: the design system's toasts, confirmation
// and dialogs, the system browser, the wall clock and QTimer.
CallPlatform callPlatformOver(std::function<void(const QString &)> push, std::function<void()> pop,
                              std::function<bool()> canPop, std::function<void(const QString &)> go);

}  // namespace ostrel::call
