/*
 * Keeps a short list of app names as one string list under a single preferences key. Adding and
 * removing read the whole list, change a copy and hand it to _write. These coroutines never
 * suspend between the read and the write, so no other call on the same thread can slip in between.
 */
#include "features/vpn/data/monitor_throttle_mutes.h"

#include <QDebug>

namespace ostrel::vpn {

QStringList MonitorThrottleMutes::read(const std::shared_ptr<platform::PreferencesStore> &prefs)
{
    if (!prefs)
        return {};
    QStringList apps = prefs->getStringList(QLatin1String(kKey)).value_or(QStringList());
    // Empty names in the stored list are dropped, so contains() is false for an empty name.
    apps.removeAll(QString());
    return apps;
}

bool MonitorThrottleMutes::contains(const std::shared_ptr<platform::PreferencesStore> &prefs, const QString &app)
{
    return read(prefs).contains(app);
}

QCoro::Task<> MonitorThrottleMutes::add(std::shared_ptr<platform::PreferencesStore> prefs, QString app)
{
    if (!prefs || app.isEmpty())
        co_return;
    QStringList apps = read(prefs);
    // Taking the name out first keeps it unique and makes it the newest: adding a to [a, b] gives
    // [b, a].
    apps.removeAll(app);
    apps.append(app);
    // A loop, not a single removal, so a stored list that is far too long is also cut back.
    while (apps.size() > kMost)
        apps.removeFirst();
    _write(prefs, apps);
}

QCoro::Task<> MonitorThrottleMutes::remove(std::shared_ptr<platform::PreferencesStore> prefs, QString app)
{
    if (!prefs)
        co_return;
    QStringList apps = read(prefs);
    if (apps.removeAll(app) == 0)
        co_return;
    _write(prefs, apps);
}

QCoro::Task<> MonitorThrottleMutes::clear(std::shared_ptr<platform::PreferencesStore> prefs)
{
    if (!prefs || !prefs->contains(QLatin1String(kKey)))
        co_return;
    if (const platform::PrefsWriteResult removed = prefs->remove(QLatin1String(kKey)); !removed)
        qDebug().noquote() << QStringLiteral("[monitor-throttle] clear mutes failed: ") + removed.error;
}

void MonitorThrottleMutes::_write(const std::shared_ptr<platform::PreferencesStore> &prefs, const QStringList &apps)
{
    if (!prefs)
        return;
    const platform::PrefsWriteResult written =
        apps.isEmpty() ? prefs->remove(QLatin1String(kKey)) : prefs->setStringList(QLatin1String(kKey), apps);
    if (!written)
        qDebug().noquote() << QStringLiteral("[monitor-throttle] save mutes failed: ") + written.error;
}

}  // namespace ostrel::vpn
