#pragma once

#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/network/application/monitor_throttle_alert.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::network {

// The message of an alert: both caps, else the download cap, else the upload cap.
QString monitorThrottleBody(const MonitorThrottleAlert &alert);
QUrl monitorThrottleDialogUrl();
// Shows the dialog above the window; the choice, or none when it was dismissed.
QCoro::Task<std::optional<MonitorThrottleChoice>> showMonitorThrottleDialog(QQuickItem *context, MonitorThrottleAlert alert);
// Brings up "/network" (unless it is the current location) and the app's sheet.
void openMonitorThrottledApp(QQuickItem *context, core::ProviderContainer &container,
                             const core::PageNavigation &navigation, const QString &app);

// Over every tab: presents the watcher's alerts one after another. A dialog that fails to
// show is logged and finished as OK, so the alerts after it still come.
class MonitorThrottleAlertHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool presenting READ presenting NOTIFY presentingChanged)

public:
    using ShowDialog = std::function<QCoro::Task<std::optional<MonitorThrottleChoice>>(QQuickItem *, MonitorThrottleAlert)>;
    using OpenApp = std::function<void(QQuickItem *, const QString &)>;

    // `context` is the host's item: its window shows the dialogs.
    MonitorThrottleAlertHost(core::ProviderContainer &container, QQuickItem *context, ShowDialog show, OpenApp open,
                             QObject *parent = nullptr);

    bool presenting() const { return m_presenting; }
    QCoro::Task<> present();

signals:
    void presentingChanged();

private:
    void check(const MonitorThrottleState &state);

    core::ProviderContainer &m_container;
    QPointer<QQuickItem> m_context;
    ShowDialog m_show;
    OpenApp m_open;
    core::Subscription m_watch;
    bool m_presenting = false;
};

// The dialog's texts for QML.
class MonitorThrottleDialogTexts : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString body READ body CONSTANT)
    Q_PROPERTY(QString ok READ ok CONSTANT)
    Q_PROPERTY(QString mute READ mute CONSTANT)
    Q_PROPERTY(QString change READ change CONSTANT)

public:
    MonitorThrottleDialogTexts(MonitorThrottleAlert alert, QObject *parent = nullptr);
    QString title() const;
    QString body() const { return monitorThrottleBody(m_alert); }
    QString ok() const;
    QString mute() const;
    QString change() const;

private:
    MonitorThrottleAlert m_alert;
};

}  // namespace ostrel::network
