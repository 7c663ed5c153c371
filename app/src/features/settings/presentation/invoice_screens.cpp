#include "features/settings/presentation/invoice_screens.h"

#include <QQmlEngine>

namespace ostrel::settings {

InvoiceScreens::InvoiceScreens(core::ProviderContainer &container, InvoiceNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

InvoicesModel *InvoiceScreens::invoicesModel(QObject *owner) { return new InvoicesModel(m_container, m_navigation, {}, owner); }

InvoiceDetailModel *InvoiceScreens::detailModel(qint64 id, QObject *owner)
{
    return new InvoiceDetailModel(m_container, m_navigation, id, owner);
}

void registerInvoiceQmlTypes(InvoiceScreens *screens)
{
    const char *uri = "Ostrel.Settings";
    const QString reason = QStringLiteral("made by InvoiceScreens");
    qmlRegisterSingletonInstance(uri, 1, 0, "InvoiceScreens", screens);
    qmlRegisterUncreatableType<InvoicePageModel>(uri, 1, 0, "InvoicePageModel", reason);
    qmlRegisterUncreatableType<InvoicesModel>(uri, 1, 0, "InvoicesModel", reason);
    qmlRegisterUncreatableType<InvoiceDetailModel>(uri, 1, 0, "InvoiceDetailModel", reason);
}

QUrl invoicesScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/settings/OstrelInvoicesScreen.qml")); }

QUrl invoiceDetailScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/settings/OstrelInvoiceDetailScreen.qml")); }

}  // namespace ostrel::settings
