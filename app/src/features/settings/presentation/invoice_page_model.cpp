/*
 * Keeps copies of the invoice list and the account in step with their providers. Each change is
 * stored first and then announced, so that update() and the page read the new value.
 */
#include "features/settings/presentation/invoice_page_model.h"

#include "features/vpn/application/vpn_account_providers.h"

namespace ostrel::settings {

InvoicePageModel::InvoicePageModel(core::ProviderContainer &container, InvoiceNavigation navigation, QString fallback,
                                   QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_fallback(std::move(fallback))
{
    m_invoicesWatch = m_container.listen(vpn::invoicesProvider, [this](const core::AsyncValue<QList<MobileInvoice>> &value) {
        m_invoices = value;
        announceChange();
    });
    m_accountWatch = m_container.listen(invoiceAccountProvider, [this](const std::optional<InvoiceAccount> &account) {
        m_account = account;
        announceChange();
    });
    // The first values are stored without announceChange: during this constructor a virtual
    // update() would not reach the derived class.
    m_invoices = m_container.read(vpn::invoicesProvider);
    m_account = m_container.read(invoiceAccountProvider);
}

void InvoicePageModel::back()
{
    if (m_navigation.canPop && m_navigation.canPop()) {
        // pop is called untested, so it must be set whenever canPop can return true.
        m_navigation.pop();
    } else if (m_navigation.go) {
        m_navigation.go(m_fallback);
    }
}

}  // namespace ostrel::settings
