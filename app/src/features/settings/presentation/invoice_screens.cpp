/*
 * Hands QML a factory for the two page models, together with the URLs of their screens. Each call
 * makes a new model with its own copy of the navigation callbacks.
 */
#include "features/settings/presentation/invoice_screens.h"

#include <QQmlEngine>

namespace ostrel::settings {

InvoiceScreens::InvoiceScreens(core::ProviderContainer &container, InvoiceNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
}

// The owner becomes the QObject parent and deletes the model along with itself.
InvoicesModel *InvoiceScreens::invoicesModel(QObject *owner) { return new InvoicesModel(m_container, m_navigation, {}, owner); }

InvoiceDetailModel *InvoiceScreens::detailModel(qint64 id, QObject *owner)
{
    return new InvoiceDetailModel(m_container, m_navigation, id, owner);
}

void registerInvoiceQmlTypes(InvoiceScreens *screens)
{
    const char *uri = "Ostrel.Settings";
    // The engine doesn't take ownership of a registered instance, so the caller must keep it alive
    // as long as QML uses it.
    qmlRegisterSingletonInstance(uri, 1, 0, "InvoiceScreens", screens);
}

QUrl invoicesScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/settings/OstrelInvoicesScreen.qml")); }

QUrl invoiceDetailScreenUrl() { return QUrl(QStringLiteral("qrc:/ostrel/settings/OstrelInvoiceDetailScreen.qml")); }

}  // namespace ostrel::settings
