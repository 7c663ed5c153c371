#pragma once

#include "features/vpn/data/mobile_vpn_models.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ostrel::settings {

using vpn::MobileInvoice;

// What both invoice pages show of an invoice. Times are shown in local time.

enum class InvoiceFilter { all, subscriptions, esim, call };
QString invoiceFilterName(InvoiceFilter filter);  // "all", "subscriptions", "esim", "call"

bool isPaid(const MobileInvoice &invoice);      // status "paid" in any case
bool isAppStore(const MobileInvoice &invoice);  // source "app_store"
bool invoiceIsCall(const MobileInvoice &invoice);
bool invoiceMatches(const MobileInvoice &invoice, InvoiceFilter filter);

// The paid time, else the created time.
std::optional<QDateTime> effectiveDate(const MobileInvoice &invoice);

// The paid invoices of a local year: the count of all of them, and the total less refunds
// of those in the currency most of them have (the first met on a tie; "USD" without any).
struct InvoiceYearSummary {
    qint64 spentCents = 0;
    qint64 count = 0;
    QString currency = QStringLiteral("USD");
};
InvoiceYearSummary invoiceYearSummary(const QList<MobileInvoice> &invoices, int year);

// "-$4.50", "12.00 EUR": no thousands separators.
QString invoiceMoney(qint64 cents, const QString &currency);
// "Mar 5", or "Mar 5, 2025" with the year; "—" without a time.
QString invoiceDay(const std::optional<QDateTime> &time, const QStringList &monthNames, bool withYear = false);
QString invoiceTitle(const MobileInvoice &invoice);
QString invoiceItemDetail(const MobileInvoice &invoice);
// "Apple Pay · Visa •••• 4242", "App Store", none without brand or last four digits.
std::optional<QString> invoiceCardLabel(const MobileInvoice &invoice);
// The kind icon: "phone", "sim" or "shield".
QString invoiceKindIcon(const MobileInvoice &invoice);

// Newest first by effective date; invoices without one last, in their order.
QList<MobileInvoice> sortedNewestFirst(QList<MobileInvoice> invoices);

// The month groups of sorted invoices: "Mar 2025" (or "—") and its invoices, a new group
// whenever the key changes.
struct InvoiceMonthGroup {
    QString key;
    QList<MobileInvoice> invoices;
};
QList<InvoiceMonthGroup> invoiceMonthGroups(const QList<MobileInvoice> &sorted, const QStringList &monthNames);

}  // namespace ostrel::settings
