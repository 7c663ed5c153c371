#include "features/vpn/data/monitor_throttle_mutes.h"

#include <QDebug>

namespace ostrel::vpn {

QCoro::Task<> MonitorThrottleMutes::remove(std::shared_ptr<platform::PreferencesStore> prefs, QString app)
{
    if (!prefs)
        co_return;
    QStringList muted = prefs->getStringList(QLatin1String(kKey)).value_or(QStringList());
    if (muted.removeAll(app) == 0)
        co_return;
    if (const platform::PrefsWriteResult written = prefs->setStringList(QLatin1String(kKey), muted); !written)
        qDebug().noquote() << QStringLiteral("[monitor] unmute failed: ") + written.error;
}

}  // namespace ostrel::vpn
