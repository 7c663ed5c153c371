#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>

namespace ostrel::drive {

// Shows a toast: kind is "info", "success" or "error".
using DriveToast = std::function<void(const QString &message, const QString &kind)>;

// The toast messenger of the page's window, taken now, so that a toast after an await still
// shows when the page was left; `announce` hears every toast while its model lives (tests).
DriveToast driveToaster(QQuickItem *page, QObject *model, std::function<void(const QString &, const QString &)> announce);

}  // namespace ostrel::drive
