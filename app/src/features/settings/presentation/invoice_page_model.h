#pragma once

#include "core/providers/providers.h"
#include "features/settings/application/invoice_providers.h"
#include "features/settings/presentation/invoice_format.h"

#include <QObject>
#include <QString>

#include <optional>

namespace ostrel::settings {

// What both invoice pages share: the invoice list and the billed account as last loaded, and
// the back action (pop, else the page's fallback).
class InvoicePageModel : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { announceChange(); }

signals:
    void changed();

protected:
    // The container must outlive the model.
    InvoicePageModel(core::ProviderContainer &container, InvoiceNavigation navigation, QString fallback, QObject *parent);

    core::ProviderContainer &container() const { return m_container; }
    const InvoiceNavigation &navigation() const { return m_navigation; }
    const core::AsyncValue<QList<MobileInvoice>> &invoices() const { return m_invoices; }
    const std::optional<InvoiceAccount> &account() const { return m_account; }
    // What a page works out from the list and the account, redone before `changed` goes out:
    // QML's bindings hear a signal before any slot connected to it does.
    virtual void update() {}
    void announceChange()
    {
        update();
        emit changed();
    }

private:
    core::ProviderContainer &m_container;
    InvoiceNavigation m_navigation;
    QString m_fallback;
    core::AsyncValue<QList<MobileInvoice>> m_invoices;
    std::optional<InvoiceAccount> m_account;
    core::Subscription m_invoicesWatch;
    core::Subscription m_accountWatch;
};

}  // namespace ostrel::settings
