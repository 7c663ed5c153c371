#include "features/drive/presentation/drive_toaster.h"

#include "ui/ostrel/widgets/ostrel_toast.h"

namespace ostrel::drive {

DriveToast driveToaster(QQuickItem *page, QObject *model, std::function<void(const QString &, const QString &)> announce)
{
    QPointer<ui::OstrelToastMessenger> messenger = page ? ui::OstrelToastMessenger::of(page) : nullptr;
    QPointer<QObject> alive(model);
    return [messenger, alive, announce = std::move(announce)](const QString &message, const QString &kind) {
        if (messenger) {
            const ui::OstrelToastKind shown = kind == QLatin1String("success") ? ui::OstrelToastKind::Success
                                              : kind == QLatin1String("error") ? ui::OstrelToastKind::Error
                                                                                : ui::OstrelToastKind::Info;
            messenger->showOstrelToast(message, shown);
        }
        if (alive && announce)
            announce(message, kind);
    };
}

}  // namespace ostrel::drive
