/*
 * Builds the set of functions the mail pages call: the four routing ones come from the caller,
 * while copying, toasts and confirmation are tied here to the Qt clipboard and the design system's
 * widgets.
 */
#include "features/mail/presentation/mail_platform.h"

#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickItem>

namespace ostrel::mail {

MailPlatform mailPlatformOver(std::function<void(const QString &, const QVariant &)> push, std::function<void()> pop,
                              std::function<bool()> canPop, std::function<void(const QString &)> go)
{
    MailPlatform platform;
    platform.push = std::move(push);
    platform.pop = std::move(pop);
    platform.canPop = std::move(canPop);
    platform.go = std::move(go);
    platform.copyText = [](const QString &text) {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
    platform.messenger = [](QObject *context) -> MailToast { return ui::ostrelNamedToaster(context); };
    platform.confirm = [](QObject *context, QString title, QString body, QString confirmLabel,
                          QString cancelLabel) -> QCoro::Task<bool> {
        auto *item = qobject_cast<QQuickItem *>(context);
        // A context that is not a QQuickItem, null included, gets no dialog and counts as not
        // confirmed, so the caller does not go ahead.
        if (!item)
            co_return false;
        const std::optional<QString> heading = title;
        // The dialog takes its texts in the reverse of this lambda's order: cancel, confirm, body,
        // then title.
        QCoro::Task<bool> asking = ui::showOstrelConfirm(item, cancelLabel, confirmLabel, body, heading, true);
        co_return co_await std::move(asking);
    };
    return platform;
}

}  // namespace ostrel::mail
