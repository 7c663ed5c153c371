#pragma once

#include "core/providers/providers.h"

#include <QQuickItem>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ostrel::settings {

// Who the invoices are billed to, as the invoice pages show it; none while not known.
struct InvoiceAccount {
    QString email;
    QString company;

    friend bool operator==(const InvoiceAccount &, const InvoiceAccount &) = default;
};
// The e-mail and company of the signed-in account's profile, none while it is not loaded.
extern const core::Provider<std::optional<InvoiceAccount>> invoiceAccountProvider;

// How the invoice pages move on, through the router.
struct InvoiceNavigation {
    std::function<void(const QString &location)> push;
    std::function<void()> pop;
    std::function<bool()> canPop;
    std::function<void(const QString &location)> go;
    // The support area's new-ticket sheet over the context's window, with a subject; true when
    // a ticket was created.
    std::function<QCoro::Task<bool>(QQuickItem *context, QString subject)> openNewTicketSheet;
};

}  // namespace ostrel::settings
