#include "features/call/presentation/call_platform.h"

#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QDesktopServices>
#include <QPointer>
#include <QQuickItem>

namespace ostrel::call {

CallPlatform callPlatformOver(std::function<void(const QString &)> push, std::function<void()> pop,
                              std::function<bool()> canPop, std::function<void(const QString &)> go)
{
    CallPlatform platform;
    platform.push = std::move(push);
    platform.pop = std::move(pop);
    platform.canPop = std::move(canPop);
    platform.go = std::move(go);
    platform.messenger = [](QObject *context) -> CallToast {
        QPointer<ui::OstrelToastMessenger> messenger = ui::OstrelToastMessenger::of(qobject_cast<QQuickItem *>(context));
        return [messenger](const QString &message, const QString &kind) {
            if (!messenger)
                return;
            const ui::OstrelToastKind shown = kind == QStringLiteral("success") ? ui::OstrelToastKind::Success
                                              : kind == QStringLiteral("error") ? ui::OstrelToastKind::Error
                                                                                 : ui::OstrelToastKind::Info;
            messenger->showOstrelToast(message, shown);
        };
    };
    platform.confirm = [](QObject *context, QString body, QString confirmLabel, QString cancelLabel,
                          bool destructive) -> QCoro::Task<bool> {
        auto *item = qobject_cast<QQuickItem *>(context);
        if (!item)
            co_return false;
        QCoro::Task<bool> asking = ui::showOstrelConfirm(item, cancelLabel, confirmLabel, body, std::nullopt, destructive);
        co_return co_await std::move(asking);
    };
    platform.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return platform;
}

}  // namespace ostrel::call
