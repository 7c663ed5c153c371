#pragma once

#include "core/providers/providers.h"
#include "features/settings/application/invoice_providers.h"
#include "features/settings/presentation/invoice_detail_model.h"
#include "features/settings/presentation/invoices_model.h"

#include <QObject>
#include <QUrl>

namespace ostrel::settings {

// Makes the invoice pages' view models for QML, as the singleton InvoiceScreens of the module
// Ostrel.Settings; the page that asks owns its model.
class InvoiceScreens : public QObject {
    Q_OBJECT

public:
    // The container must outlive this object and the models it makes.
    InvoiceScreens(core::ProviderContainer &container, InvoiceNavigation navigation, QObject *parent = nullptr);

    Q_INVOKABLE ostrel::settings::InvoicesModel *invoicesModel(QObject *owner);
    Q_INVOKABLE ostrel::settings::InvoiceDetailModel *detailModel(qint64 id, QObject *owner);

private:
    core::ProviderContainer &m_container;
    InvoiceNavigation m_navigation;
};

// Registers InvoiceScreens (the given instance) in Ostrel.Settings; once, before the first QML
// engine loads an invoice page.
void registerInvoiceQmlTypes(InvoiceScreens *screens);

QUrl invoicesScreenUrl();       // "/settings/invoices"
QUrl invoiceDetailScreenUrl();  // "/settings/invoices/:id", argument "id" (an integer)

}  // namespace ostrel::settings
