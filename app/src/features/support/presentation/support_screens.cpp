/*
 * Opens the new-ticket sheet and builds the support pages' models for QML. The invokable
 * openNewTicketSheet starts a coroutine that awaits the free function of the same name. That one
 * creates the component and the model, waits for the sheet's result and releases both, and the
 * result then reaches the QML callback as a boolean.
 */
#include "features/support/presentation/support_screens.h"

#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace ostrel::support {

QCoro::Task<bool> openNewTicketSheet(QQuickItem *context, core::ProviderContainer &container, QString subject)
{
    // Without an item or an engine no sheet can be built, and the caller gets the same false as
    // for a cancelled one.
    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine)
        co_return false;
    auto *component = new QQmlComponent(engine, newTicketSheetUrl(), QQmlComponent::PreferSynchronous);
    // The component may be destroyed while the sheet is open; the guard is then null and
    // deleteLater is skipped.
    QPointer<QQmlComponent> guard(component);
    auto *model = new NewTicketSheetModel(container, std::move(subject));
    // The model has no parent, so this keeps the JavaScript garbage collector from deleting it
    // while the coroutine still holds the raw pointer.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
    // Built apart and awaited as named tasks: g++ 12 mishandles braced and other temporaries of
    // a co_await expression.
    QVariantMap properties;
    properties.insert(QStringLiteral("vm"), QVariant::fromValue<QObject *>(model));
    QCoro::Task<QVariant> showing = ui::showOstrelScrollSheet(context, component, std::move(properties));
    const QVariant result = co_await std::move(showing);
    model->deleteLater();
    if (guard)
        guard->deleteLater();
    // An invalid QVariant converts to false, so a sheet that closes without a result counts as not
    // created.
    co_return result.toBool();
}

SupportScreens::SupportScreens(core::ProviderContainer &container, core::PageNavigation navigation,
                               platform::AppLifecycle &lifecycle, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_lifecycle(lifecycle)
{
}

SupportScreenModel *SupportScreens::supportModel(QObject *owner)
{
    // The owner becomes the QObject parent and deletes the model with itself; the other factories
    // do the same.
    return new SupportScreenModel(m_container, m_navigation, owner);
}

TicketDetailModel *SupportScreens::ticketModel(qint64 ticketId, QObject *owner)
{
    return new TicketDetailModel(m_container, m_navigation, ticketId, auth::qtOneShotTimers(), owner);
}

NewTicketSheetModel *SupportScreens::newTicketModel(const QString &subject, QObject *owner)
{
    return new NewTicketSheetModel(m_container, subject, owner);
}

SupportUnreadWatcherModel *SupportScreens::unreadWatcher(QObject *owner)
{
    return new SupportUnreadWatcherModel(m_container, m_navigation, m_lifecycle, auth::qtOneShotTimers(), owner);
}

void SupportScreens::openNewTicketSheet(QQuickItem *context, const QString &subject, const QJSValue &onClosed)
{
    // The lambda captures nothing on purpose. Its parameters live in the coroutine frame, while
    // captures would die with the temporary lambda at the end of this statement, before the await
    // resumes.
    [](QQuickItem *item, core::ProviderContainer &container, QString filled, QJSValue callback) -> QCoro::Task<> {
        // Tracked because the callback belongs to the engine and must not be called once that is
        // gone.
        QPointer<QQmlEngine> engine = item ? qmlEngine(item) : nullptr;
        QCoro::Task<bool> showing = support::openNewTicketSheet(item, container, std::move(filled));
        const bool created = co_await std::move(showing);
        if (engine && callback.isCallable())
            callback.call({QJSValue(created)});
    }(context, m_container, subject, onClosed);
}

void registerSupportQmlTypes(SupportScreens *screens)
{
    const char *uri = "Ostrel.Support";
    // QML uses this very instance and does not own it, so it has to outlive the engine.
    qmlRegisterSingletonInstance(uri, 1, 0, "SupportScreens", screens);
}

// A qrc path is looked up in the resources built into the program, so it must change together with
// the resource entry.
QUrl supportScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/support/OstrelSupportScreen.qml")); }

QUrl ticketDetailScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/support/OstrelTicketDetailScreen.qml")); }

QUrl newTicketSheetUrl() { return QUrl(QStringLiteral("qrc:/ostrel/support/NewTicketSheet.qml")); }

QUrl supportUnreadWatcherUrl() { return QUrl(QStringLiteral("qrc:/ostrel/support/SupportUnreadWatcher.qml")); }

}  // namespace ostrel::support
