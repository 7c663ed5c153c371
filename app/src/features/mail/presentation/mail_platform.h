#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ostrel::mail {

// Shows a toast: kind is "info", "success" or "error".
using MailToast = std::function<void(const QString &message, const QString &kind)>;

// What the mail pages need of the app around them: the router, the clipboard and the
// confirmation dialog. Start-up gives the real ones; tests give doubles.
struct MailPlatform {
    // On top of the current page, with the route's extra object.
    std::function<void(const QString &location, const QVariant &extra)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    // Replaces the stack.
    std::function<void(const QString &location)> go;
    std::function<void(const QString &text)> copyText;
    // The toast messenger of the context's window, taken now, for toasts after an await.
    std::function<MailToast(QObject *context)> messenger;
    // A destructive confirmation over `context` (a page or sheet item): true only when the
    // confirm button was pressed.
    std::function<QCoro::Task<bool>(QObject *context, QString title, QString body, QString confirmLabel,
                                    QString cancelLabel)>
        confirm;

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
};

// The platform of the running app over its router: the system clipboard and the design
// system's confirmation dialog.
MailPlatform mailPlatformOver(std::function<void(const QString &, const QVariant &)> push, std::function<void()> pop,
                              std::function<bool()> canPop, std::function<void(const QString &)> go);

}  // namespace ostrel::mail
