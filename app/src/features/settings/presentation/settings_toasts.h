#pragma once

#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QQuickItem>
#include <QString>

#include <chrono>
#include <functional>

namespace ostrel::settings {

// One toast of a settings page; the duration 4 s unless a page says otherwise.
using SettingsToast =
    std::function<void(const QString &message, ui::OstrelToastKind kind, std::chrono::milliseconds duration)>;
// The toasts of the window `context` is in, taken now: toasts after an await go there even
// when the page has gone meanwhile.
using SettingsToasts = std::function<SettingsToast(const QQuickItem *context)>;

// The window's messenger (nothing happens when the window has none).
SettingsToasts messengerToasts();

}  // namespace ostrel::settings
