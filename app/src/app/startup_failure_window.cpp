#include "app/startup_failure_window.h"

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
    const QRect box = QRect(QPoint(0, 0), size()).adjusted(24, 24, -24, -24);
    QFont title = painter.font();
    title.setPixelSize(18);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QStringLiteral("Ostrel could not start"));
    QFont body = painter.font();
    body.setPixelSize(14);
    body.setBold(false);
    painter.setFont(body);
    painter.drawText(box.adjusted(0, 40, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_reason);
}

}  // namespace ostrel::app
