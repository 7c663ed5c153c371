/*
 * Reports a start-up exception, logs it and shows its text in a plain raster window painted with
 * QPainter. The returned pointer owns the window, so the caller has to hold it for as long as it
 * should stay visible.
 */
#include "app/startup_failure_window.h"

#include "app/error_hooks.h"
#include "core/platform/crash_reporter.h"

#include <QDebug>
#include <QPainter>

namespace ostrel::app {

StartupFailureWindow::StartupFailureWindow(QString reason) : m_reason(std::move(reason))
{
    setTitle(QStringLiteral("Ostrel"));
    resize(420, 240);
}

void StartupFailureWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(0, 0), size()), QColor(0xF4, 0xF2, 0xEE));
    painter.setPen(QColor(0x11, 0x11, 0x11));
    // A 24-pixel margin on each side: at the initial 420 by 240 the box is 372 by 192.
    const QRect box = QRect(QPoint(0, 0), size()).adjusted(24, 24, -24, -24);
    QFont title = painter.font();
    title.setPixelSize(18);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("Ostrel could not start"));
    // The painter still holds the title font here, so bold has to be switched off again.
    QFont body = painter.font();
    body.setPixelSize(14);
    body.setBold(false);
    painter.setFont(body);
    painter.drawText(box.adjusted(0, 40, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_reason);
}

std::unique_ptr<StartupFailureWindow> showStartupFailure(const std::exception_ptr &error)
{
    reportError(error);
    const auto [type, message] = platform::describeException(error);
    qCritical().noquote() << QStringLiteral("[startup] the interface could not start: %1: %2").arg(type, message);
    // An exception without a message shows its type, so the window still gives a reason.
    auto window = std::make_unique<StartupFailureWindow>(message.isEmpty() ? type : message);
    window->show();
    return window;
}

}  // namespace ostrel::app
