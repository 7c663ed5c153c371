#include "features/settings/presentation/settings_toasts.h"

#include <QPointer>

namespace ostrel::settings {

SettingsToasts messengerToasts()
{
    return [](const QQuickItem *context) -> SettingsToast {
        QPointer<ui::OstrelToastMessenger> messenger = context ? ui::OstrelToastMessenger::of(context) : nullptr;
        return [messenger](const QString &message, ui::OstrelToastKind kind, std::chrono::milliseconds duration) {
            if (messenger)
                messenger->showOstrelToast(message, kind, {}, {}, duration);
        };
    };
}

}  // namespace ostrel::settings
