/*
 * Shows the monitor's throttle alerts as dialogs, one at a time, and acts on the user's answer. A
 * change of the watcher's state reaches `check`, which queues `present`; that takes the next alert
 * from the watcher, awaits the dialog and reports back with `finish`. The dialog function itself
 * only maps the string QML returns to a choice. All of this is asynchronous, so the host, its item
 * and the QML component may be gone when a wait ends, and each is looked at again before use.
 */
#include "features/network/presentation/monitor_throttle_dialog.h"

#include "features/network/presentation/monitor_app_sheet.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <vpn_errors.h>

#include <QDebug>
#include <QMetaObject>
#include <QQmlComponent>
#include <QQmlEngine>


namespace ostrel::network {

QString monitorThrottleBody(const MonitorThrottleAlert &alert)
{
    const auto texts = l10n::tr().network().monitor();
    if (alert.up > 0 && alert.down > 0)
        return texts.throttleBodyBoth(monitorRateText(alert.up), monitorRateText(alert.down));
    // With up 0 and down 500 the download text is used, with up 500 and down 0 the upload text.
    // Two zeros would also land here and show a zero download rate.
    if (alert.up == 0)
        return texts.throttleBodyDown(monitorRateText(alert.down));
    return texts.throttleBodyUp(monitorRateText(alert.up));
}

QUrl monitorThrottleDialogUrl() { return QUrl(QStringLiteral("qrc:/ostrel/network/MonitorThrottleDialog.qml")); }

MonitorThrottleDialogTexts::MonitorThrottleDialogTexts(MonitorThrottleAlert alert, QObject *parent)
    : QObject(parent), m_alert(std::move(alert))
{
}

QString MonitorThrottleDialogTexts::title() const { return l10n::tr().network().monitor().throttleTitle(m_alert.app); }
QString MonitorThrottleDialogTexts::ok() const { return l10n::tr().network().monitor().throttleOk(); }
QString MonitorThrottleDialogTexts::mute() const { return l10n::tr().network().monitor().throttleMute(m_alert.app); }
QString MonitorThrottleDialogTexts::change() const { return l10n::tr().network().monitor().throttleChange(); }

QCoro::Task<std::optional<MonitorThrottleChoice>> showMonitorThrottleDialog(QQuickItem *context, MonitorThrottleAlert alert)
{
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    // Inside a coroutine the exception is kept in the task and reaches the caller at its
    // `co_await`; `present` catches it there.
    if (!engine)
        throw std::runtime_error("the throttle dialog has no window to show in");
    auto *component = new QQmlComponent(engine, monitorThrottleDialogUrl(), QQmlComponent::PreferSynchronous);
    // The component may be deleted while the dialog is open, so it is reached through a guard
    // afterwards.
    QPointer<QQmlComponent> guard(component);
    auto *texts = new MonitorThrottleDialogTexts(std::move(alert));
    // The object has no parent and is deleted below, after the dialog's end; without this the QML
    // engine's garbage collector could claim it while the dialog still binds to it.
    QQmlEngine::setObjectOwnership(texts, QQmlEngine::CppOwnership);
    QVariantMap properties;
    properties.insert(QStringLiteral("texts"), QVariant::fromValue<QObject *>(texts));
    QCoro::Task<QVariant> showing = ui::showOstrelDialog(context, component, std::move(properties));
    const QVariant result = co_await std::move(showing);
    texts->deleteLater();
    if (guard)
        guard->deleteLater();
    const QString choice = result.toString();
    if (choice == QLatin1String("ok"))
        co_return MonitorThrottleChoice::ok;
    if (choice == QLatin1String("mute"))
        co_return MonitorThrottleChoice::mute;
    if (choice == QLatin1String("changeLimit"))
        co_return MonitorThrottleChoice::changeLimit;
    // Any other result, including an invalid one (which reads as an empty string), counts as
    // dismissed.
    co_return std::nullopt;
}

void openMonitorThrottledApp(QQuickItem *context, core::ProviderContainer &container,
                             const core::PageNavigation &navigation, const QString &app)
{
    // Without a `currentPath` function the location is unknown and the page is pushed anyway;
    // without `push` only the sheet opens.
    if (navigation.push && (!navigation.currentPath || navigation.currentPath() != QLatin1String("/network")))
        navigation.push(QStringLiteral("/network"));
    showMonitorAppSheet(context, container, app);
}

MonitorThrottleAlertHost::MonitorThrottleAlertHost(core::ProviderContainer &container, QQuickItem *context,
                                                   ShowDialog show, OpenApp open, QObject *parent)
    : QObject(parent), m_container(container), m_context(context), m_show(std::move(show)), m_open(std::move(open))
{
    // Listening starts before the current state is read, so no change falls between the two.
    // Should both report the same alert, `present` sorts it out.
    m_watch = m_container.listen(monitorThrottleWatcherProvider, [this](const MonitorThrottleState &state) { check(state); });
    // Alerts queued before the host existed.
    check(m_container.read(monitorThrottleWatcherProvider));
}

void MonitorThrottleAlertHost::check(const MonitorThrottleState &state)
{
    if (!state || state->showing || state->queue.isEmpty())
        return;
    // Never open a dialog inside a state notification.
    QMetaObject::invokeMethod(this, [this] { present(); }, Qt::QueuedConnection);
}

QCoro::Task<> MonitorThrottleAlertHost::present()
{
    // Several state changes can queue several calls. There is no suspension between this test and
    // setting the flag, so one call at most gets a dialog up and the rest return here.
    if (m_presenting || !m_context)
        co_return;
    // The host can be destroyed while the dialog is open; after the wait its members are touched
    // only if this is still set.
    QPointer<MonitorThrottleAlertHost> self(this);
    const auto watcher = m_container.notifier(monitorThrottleWatcherProvider);
    const std::optional<MonitorThrottleAlert> alert = watcher->beginNext();
    if (!alert)
        co_return;
    m_presenting = true;
    emit presentingChanged();
    std::optional<MonitorThrottleChoice> choice;
    try {
        QCoro::Task<std::optional<MonitorThrottleChoice>> showing = m_show(m_context, *alert);
        // A failure leaves `choice` empty, so the alert is finished just like a dismissed one.
        choice = co_await std::move(showing);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("[monitor-throttle] dialog failed: ") +
                                  vpn::exceptionTypeName(std::current_exception());
    }
    if (self) {
        // Cleared before `finish`, because a state change from there can queue the next `present`,
        // which would return at once if the flag were still set.
        m_presenting = false;
        emit presentingChanged();
        if (choice == MonitorThrottleChoice::changeLimit && m_context && m_open)
            m_open(m_context, alert->app);
    }
    // Runs even when the host is gone, using only locals of the coroutine; otherwise the watcher
    // would not learn that this alert is over. Only a mute passes true.
    QCoro::Task<> finishing = watcher->finish(choice == MonitorThrottleChoice::mute);
    co_await std::move(finishing);
}

}  // namespace ostrel::network
