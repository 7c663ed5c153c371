#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/support/presentation/new_ticket_sheet_model.h"
#include "features/support/presentation/support_screen_model.h"
#include "features/support/presentation/support_unread_watcher.h"
#include "features/support/presentation/ticket_detail_model.h"

#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace ostrel::support {

// Opens the new-ticket sheet over the context's window, with the subject filled in when one is
// given; true when a ticket was created, false when it was cancelled or dismissed.
QCoro::Task<bool> openNewTicketSheet(QQuickItem *context, core::ProviderContainer &container, QString subject = {});

// Makes the support pages' view models for QML, as the singleton SupportScreens of the module
// Ostrel.Support; the page that asks owns its model.
class SupportScreens : public QObject {
    Q_OBJECT

public:
    // The container and the lifecycle must outlive this object and the models it makes.
    SupportScreens(core::ProviderContainer &container, core::PageNavigation navigation,
                   platform::AppLifecycle &lifecycle, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::support::SupportScreenModel *supportModel(QObject *owner);
    Q_INVOKABLE ostrel::support::TicketDetailModel *ticketModel(qint64 ticketId, QObject *owner);
    Q_INVOKABLE ostrel::support::NewTicketSheetModel *newTicketModel(const QString &subject, QObject *owner);
    Q_INVOKABLE ostrel::support::SupportUnreadWatcherModel *unreadWatcher(QObject *owner);
    // openNewTicketSheet for QML: `onClosed` gets whether a ticket was created.
    Q_INVOKABLE void openNewTicketSheet(QQuickItem *context, const QString &subject, const QJSValue &onClosed = {});

private:
    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    platform::AppLifecycle &m_lifecycle;
};

// Registers SupportScreens (the given instance) in Ostrel.Support; once, before the first QML
// engine loads a support page or the shell.
void registerSupportQmlTypes(SupportScreens *screens);

QUrl supportScreenUrl();       // "/settings/support"
QUrl ticketDetailScreenUrl();  // "/settings/support/ticket/:id", argument "id" (an integer)
QUrl newTicketSheetUrl();
QUrl supportUnreadWatcherUrl();  // the banner layer the shell puts over its content

}  // namespace ostrel::support
