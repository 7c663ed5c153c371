#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

namespace ostrel::platform {

// With OSTREL_FIRST_FRAME_EXIT=1 the program prints "first-frame rss_kb=N" when its first
// frame is on screen and quits: the start-up benchmark and the smoke test read that line.
// With 2 it prints the line and runs on, for a test that then stops it from outside.
inline void installFirstFrameProbe(QQuickWindow *window)
{
    const int mode = qEnvironmentVariableIntValue("OSTREL_FIRST_FRAME_EXIT");
    if (!window || (mode != 1 && mode != 2))
        return;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [mode] {
        long rssKb = -1;
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    rssKb = line.mid(6).trimmed().split(' ').value(0).toLong();
            }
        }
        std::printf("first-frame rss_kb=%ld\n", rssKb);
        std::fflush(stdout);
        if (mode == 1)
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }, Qt::SingleShotConnection);
}

}  // namespace ostrel::platform
