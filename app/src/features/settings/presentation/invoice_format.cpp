/*
 * Holds the rules and text formats for invoices as free functions that keep no state between
 * calls. effectiveDate is the common base: the year summary, the sorting and the month groups all
 * take their date from it, so an invoice can't be sorted by one date and grouped by another.
 * invoiceMonthGroups expects the order that sortedNewestFirst gives. Missing values lead to a
 * dash, an empty text or no label, not to an error.
 */
#include "features/settings/presentation/invoice_format.h"

#include "features/settings/presentation/invoice_texts.h"

#include <QHash>

#include <algorithm>

namespace ostrel::settings {

QString invoiceFilterName(InvoiceFilter filter)
{
    switch (filter) {
    case InvoiceFilter::all:
        return QStringLiteral("all");
    case InvoiceFilter::subscriptions:
        return QStringLiteral("subscriptions");
    case InvoiceFilter::esim:
        return QStringLiteral("esim");
    case InvoiceFilter::call:
        return QStringLiteral("call");
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // when a new filter is not handled above; the same goes for invoiceMatches.
    return QStringLiteral("all");
}

bool isPaid(const MobileInvoice &invoice) { return invoice.status.toLower() == QStringLiteral("paid"); }

bool isAppStore(const MobileInvoice &invoice) { return invoice.source == QStringLiteral("app_store"); }

bool invoiceIsCall(const MobileInvoice &invoice)
{
    // A purpose that merely begins with "call" is enough, whatever the category. A missing purpose
    // becomes an empty text, which doesn't match.
    return invoice.category == QStringLiteral("call") || invoice.purpose.value_or(QString()).startsWith(QStringLiteral("call"));
}

bool invoiceMatches(const MobileInvoice &invoice, InvoiceFilter filter)
{
    switch (filter) {
    case InvoiceFilter::all:
        return true;
    case InvoiceFilter::subscriptions:
        return invoice.category == QStringLiteral("subscription");
    case InvoiceFilter::esim:
        return invoice.category == QStringLiteral("esim");
    case InvoiceFilter::call:
        return invoiceIsCall(invoice);
    }
    return true;
}

std::optional<QDateTime> effectiveDate(const MobileInvoice &invoice)
{
    return invoice.paidAt ? invoice.paidAt : invoice.createdAt;
}

// Works in three passes: keep the paid invoices of the year, find the most frequent currency, then
// add up that currency alone, since amounts in different currencies can't be summed. Two USD
// invoices of 1000 cents, one with 300 refunded, and one EUR invoice give count 3, USD and 1700
// cents.
InvoiceYearSummary invoiceYearSummary(const QList<MobileInvoice> &invoices, int year)
{
    // Pointers into the caller's list spare copies; they are used only within this call.
    QList<const MobileInvoice *> kept;
    for (const MobileInvoice &invoice : invoices) {
        const auto date = effectiveDate(invoice);
        // The year is taken in local time, so an invoice paid near midnight UTC on New Year's Eve
        // may count for either year, depending on the time zone.
        if (isPaid(invoice) && date && date->toLocalTime().date().year() == year)
            kept.append(&invoice);
    }
    InvoiceYearSummary summary;
    if (kept.isEmpty())
        return summary;
    // QHash has no dependable order, so the order in which currencies are first met is kept apart;
    // the tie rule rests on it.
    QStringList order;
    QHash<QString, int> counts;
    for (const MobileInvoice *invoice : kept) {
        if (!counts.contains(invoice->currency))
            order.append(invoice->currency);
        ++counts[invoice->currency];
    }
    QString best = order.first();
    for (const QString &currency : order) {
        // Strictly greater, so on a tie the currency met first stays.
        if (counts.value(currency) > counts.value(best))
            best = currency;
    }
    summary.currency = best;
    summary.count = kept.size();
    for (const MobileInvoice *invoice : kept) {
        if (invoice->currency == best)
            summary.spentCents += invoice->totalCents - invoice->refundedCents;
    }
    return summary;
}

// Splits whole cents with integer arithmetic, so no rounding occurs. The sign is taken off first,
// as both / and % would give negative parts: -450 becomes 4 and 50, then "-$4.50".
QString invoiceMoney(qint64 cents, const QString &currency)
{
    const QString sign = cents < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = cents < 0 ? -cents : cents;
    // The cents are padded to two digits: 1205 gives "12.05" and 5 gives "0.05".
    const QString number = QStringLiteral("%1.%2").arg(magnitude / 100).arg(magnitude % 100, 2, 10, QLatin1Char('0'));
    const QString code = currency.toUpper();
    if (code == QStringLiteral("USD"))
        return sign + QLatin1Char('$') + number;
    return sign + number + QLatin1Char(' ') + code;
}

QString invoiceDay(const std::optional<QDateTime> &time, const QStringList &monthNames, bool withYear)
{
    if (!time)
        return QStringLiteral("\u2014");
    const QDate date = time->toLocalTime().date();
    // QDate counts months from 1 and the list from 0. value() gives an empty text when the list is
    // too short, where an index would be out of range.
    const QString month = monthNames.value(date.month() - 1);
    QString text = month + QLatin1Char(' ') + QString::number(date.day());
    if (withYear)
        text += QStringLiteral(", ") + QString::number(date.year());
    return text;
}

QString invoiceTitle(const MobileInvoice &invoice) { return invoice.itemName.isEmpty() ? invoice.number : invoice.itemName; }

QString invoiceItemDetail(const MobileInvoice &invoice)
{
    // eSIM invoices are settled before the interval is looked at. A missing purpose differs from
    // "esim_topup" and so gives the plain eSIM text.
    if (invoice.category == QStringLiteral("esim"))
        return invoice.purpose == QStringLiteral("esim_topup") ? invoiceText(QStringLiteral("invoices.esimTopup"))
                                                               : invoiceText(QStringLiteral("invoices.esim"));
    if (invoice.itemInterval == QStringLiteral("monthly"))
        return invoiceText(QStringLiteral("invoices.monthlyPlan"));
    if (invoice.itemInterval == QStringLiteral("annual"))
        return invoiceText(QStringLiteral("invoices.annualPlan"));
    return {};
}

// Builds the label from the inside out: brand name, then the last four digits, then the wallet in
// front. Digits without a brand give "Card •••• 4242", a brand without digits just "Visa". A
// wallet alone gives no label, because the test for brand and digits comes first.
std::optional<QString> invoiceCardLabel(const MobileInvoice &invoice)
{
    if (isAppStore(invoice))
        return QStringLiteral("App Store");
    if (!invoice.brand && !invoice.last4)
        return std::nullopt;
    static const QHash<QString, QString> brands{
        {QStringLiteral("visa"), QStringLiteral("Visa")},
        {QStringLiteral("mastercard"), QStringLiteral("Mastercard")},
        {QStringLiteral("amex"), QStringLiteral("American Express")},
        {QStringLiteral("discover"), QStringLiteral("Discover")},
        {QStringLiteral("jcb"), QStringLiteral("JCB")},
        {QStringLiteral("unionpay"), QStringLiteral("UnionPay")},
        {QStringLiteral("diners"), QStringLiteral("Diners Club")},
    };
    QString name = QStringLiteral("Card");
    if (invoice.brand) {
        name = brands.value(*invoice.brand);
        // A brand missing from the table is shown with its first letter raised: "maestro" becomes
        // "Maestro".
        if (name.isEmpty())
            name = invoice.brand->left(1).toUpper() + invoice.brand->mid(1);
    }
    QString label = invoice.last4 ? name + QStringLiteral(" \u2022\u2022\u2022\u2022 ") + *invoice.last4 : name;
    static const QHash<QString, QString> wallets{{QStringLiteral("apple_pay"), QStringLiteral("Apple Pay")},
                                                 {QStringLiteral("google_pay"), QStringLiteral("Google Pay")}};
    // An unknown wallet is left out, so no raw key reaches the page.
    if (invoice.wallet && wallets.contains(*invoice.wallet))
        label = wallets.value(*invoice.wallet) + QStringLiteral(" \u00b7 ") + label;
    return label;
}

QString invoiceKindIcon(const MobileInvoice &invoice)
{
    // Calls are tested first, so an invoice of category "esim" whose purpose begins with "call"
    // gets the phone.
    if (invoiceIsCall(invoice))
        return QStringLiteral("phone");
    if (invoice.category == QStringLiteral("esim"))
        return QStringLiteral("sim");
    return QStringLiteral("shield");
}

QList<MobileInvoice> sortedNewestFirst(QList<MobileInvoice> invoices)
{
    // The sort must be stable, as two invoices without a date compare as equal and would otherwise
    // lose their order.
    std::stable_sort(invoices.begin(), invoices.end(), [](const MobileInvoice &a, const MobileInvoice &b) {
        const auto da = effectiveDate(a);
        const auto db = effectiveDate(b);
        // With a date missing on either side, a goes first only if it alone has one. Two missing
        // dates give false both ways, as a sort's comparison must.
        if (!da || !db)
            return da.has_value() && !db.has_value();
        return *da > *db;
    });
    return invoices;
}

// Compares only with the last group, so one pass is enough for sorted input; in unsorted input a
// month could appear as several groups. Invoices without a date sort to the end and share the "—"
// group.
QList<InvoiceMonthGroup> invoiceMonthGroups(const QList<MobileInvoice> &sorted, const QStringList &monthNames)
{
    QList<InvoiceMonthGroup> groups;
    for (const MobileInvoice &invoice : sorted) {
        const auto date = effectiveDate(invoice);
        QString key = QStringLiteral("\u2014");
        if (date) {
            const QDate local = date->toLocalTime().date();
            key = monthNames.value(local.month() - 1) + QLatin1Char(' ') + QString::number(local.year());
        }
        if (groups.isEmpty() || groups.last().key != key)
            groups.append(InvoiceMonthGroup{key, {}});
        groups.last().invoices.append(invoice);
    }
    return groups;
}

}  // namespace ostrel::settings
