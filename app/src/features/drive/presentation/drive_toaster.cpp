/*
 * The returned function holds only weak pointers to the messenger and the model, so coroutines can
 * keep it and call it after the page, its window or the model is gone; each half then stays
 * silent.
 */
#include "features/drive/presentation/drive_toaster.h"

#include "ui/ostrel/widgets/ostrel_toast.h"

namespace ostrel::drive {

DriveToast driveToaster(QQuickItem *page, QObject *model, std::function<void(const QString &, const QString &)> announce)
{
    QPointer<ui::OstrelToastMessenger> messenger = page ? ui::OstrelToastMessenger::of(page) : nullptr;
    QPointer<QObject> alive(model);
    return [messenger, alive, announce = std::move(announce)](const QString &message, const QString &kind) {
        if (messenger)
            messenger->showOstrelToast(message, ui::ostrelToastKindNamed(kind));
        if (alive && announce)
            announce(message, kind);
    };
}

}  // namespace ostrel::drive
