/*
 * Turns the loaded invoices into what the invoice page shows: totals for the year, filter chips,
 * one note line and a flat list of rows. update() is the hub: it takes the totals from the whole
 * list, asks groups() for the filtered months and flattens those into m_rows. The totals are
 * stored for spent() and purchases(), whereas state(), note(), filters() and groups() are worked
 * out again at each read. selectFilter() changes m_filter and announces it; open() and refresh()
 * leave the work to the navigation and the provider.
 */
#include "features/settings/presentation/invoices_model.h"

#include "features/settings/presentation/invoice_texts.h"
#include "features/vpn/application/vpn_account_providers.h"

namespace ostrel::settings {

namespace {
// The chips appear in this order, and selectFilter() looks names up only here, so a filter left
// out could be neither shown nor picked.
const InvoiceFilter kFilters[] = {InvoiceFilter::all, InvoiceFilter::subscriptions, InvoiceFilter::esim, InvoiceFilter::call};
}

// A role outside the enum gives an invalid QVariant. A month row still answers the invoice roles,
// with an empty map and false, because its unused fields keep their defaults.
QVariant InvoiceListRow::value(int role) const
{
    switch (role) {
    case MonthRole:
        return month;
    case LabelRole:
        return label;
    case InvoiceRole:
        return invoice;
    case FirstRole:
        return first;
    case LastRole:
        return last;
    default:
        return {};
    }
}

QHash<int, QByteArray> InvoiceListRow::roleNames()
{
    return {{MonthRole, "month"}, {LabelRole, "label"}, {InvoiceRole, "invoice"}, {FirstRole, "first"}, {LastRole, "last"}};
}

// An empty `today` is replaced by the system date here, since calling an empty std::function
// throws.
InvoicesModel::InvoicesModel(core::ProviderContainer &container, InvoiceNavigation navigation, Today today, QObject *parent)
    : InvoicePageModel(container, std::move(navigation), QStringLiteral("/settings"), parent),
      m_today(today ? std::move(today) : Today([] { return QDate::currentDate(); })),
      m_rows(new ui::KeyedRows<InvoiceListRow>(this))
{
    // Virtual calls from the base constructor cannot reach this override, so the first totals and
    // rows are built here, once m_rows exists.
    update();
}

void InvoicesModel::update()
{
    // The totals cover the whole list whatever the filter is. Without a loaded list they go back
    // to the defaults, so no old sums stay behind.
    m_summary = invoices().hasValue() ? invoiceYearSummary(invoices().value(), m_today().year()) : InvoiceYearSummary{};
    QList<InvoiceListRow> rows;
    for (const QVariant &groupValue : groups()) {
        const QVariantMap group = groupValue.toMap();
        const QString label = group.value(QStringLiteral("key")).toString();
        // The prefixes "month:" and "invoice:" keep the keys of the two kinds of row from ever
        // being equal.
        rows.push_back({QStringLiteral("month:") + label, true, label});
        const QVariantList invoices = group.value(QStringLiteral("invoices")).toList();
        for (qsizetype i = 0; i < invoices.size(); ++i) {
            const QVariantMap invoice = invoices[i].toMap();
            // Of three invoices, i == 0 is first and i == 2 is last; a single invoice is both, so
            // its card is opened and closed by the same row.
            rows.push_back({QStringLiteral("invoice:") + invoice.value(QStringLiteral("id")).toString(), false, {}, invoice,
                            i == 0, i == invoices.size() - 1});
        }
    }
    // Only the content is exchanged. The m_rows object must stay the same one, because the rows
    // property is CONSTANT and its readers are not told of a new pointer.
    m_rows->update(std::move(rows));
}

QString InvoicesModel::state() const
{
    // The value is tested before the error, so a list that is still held counts as "data" even
    // when an error comes with it.
    if (invoices().hasValue())
        return QStringLiteral("data");
    return invoices().hasError() ? QStringLiteral("error") : QStringLiteral("loading");
}

QString InvoicesModel::note() const
{
    if (!invoices().hasValue())
        return invoices().hasError() ? invoiceText(QStringLiteral("invoices.loadError")) : invoiceText(QStringLiteral("common.loading"));
    const QList<MobileInvoice> &all = invoices().value();
    if (all.isEmpty())
        return invoiceText(QStringLiteral("invoices.empty"));
    // One match is enough to know that groups will show, so the search stops there with an empty
    // note. If the list has invoices but none passes the filter, the text differs from that of an
    // empty list.
    for (const MobileInvoice &invoice : all) {
        if (invoiceMatches(invoice, m_filter))
            return {};
    }
    return invoiceText(QStringLiteral("invoices.emptyFilter"));
}

QString InvoicesModel::spentCaption() const
{
    return invoiceText(QStringLiteral("invoices.spent"), {{QStringLiteral("year"), m_today().year()}}).toUpper();
}

QString InvoicesModel::spent() const { return invoiceMoney(m_summary.spentCents, m_summary.currency); }

QString InvoicesModel::purchases() const { return QString::number(m_summary.count); }

QVariantList InvoicesModel::filters() const
{
    QVariantList out;
    for (InvoiceFilter filter : kFilters) {
        QString label;
        switch (filter) {
        case InvoiceFilter::all:
            label = invoiceText(QStringLiteral("invoices.filterAll"));
            break;
        case InvoiceFilter::subscriptions:
            label = invoiceText(QStringLiteral("invoices.filterSubscriptions"));
            break;
        case InvoiceFilter::esim:
            label = invoiceText(QStringLiteral("invoices.filterEsim"));
            break;
        case InvoiceFilter::call:
            label = invoiceText(QStringLiteral("call.settings.section"));
            break;
        }
        out.append(QVariantMap{{QStringLiteral("name"), invoiceFilterName(filter)},
                               {QStringLiteral("label"), label.toUpper()},
                               {QStringLiteral("selected"), filter == m_filter}});
    }
    return out;
}

QVariantList InvoicesModel::groups() const
{
    if (!invoices().hasValue())
        return {};
    QList<MobileInvoice> kept;
    for (const MobileInvoice &invoice : invoices().value()) {
        if (invoiceMatches(invoice, m_filter))
            kept.append(invoice);
    }
    const QStringList months = invoiceMonthNames();
    QVariantList out;
    for (const InvoiceMonthGroup &group : invoiceMonthGroups(sortedNewestFirst(kept), months)) {
        QVariantList tiles;
        for (const MobileInvoice &invoice : group.invoices) {
            const bool paid = isPaid(invoice);
            QString subtitle = invoiceDay(effectiveDate(invoice), months);
            // The day is followed by one addition at most. An unpaid invoice says so and its card
            // is not looked up; a paid one names its card if it has a label, otherwise the day
            // stands alone.
            if (!paid)
                subtitle += QStringLiteral(" \u00b7 ") + invoiceText(QStringLiteral("invoices.notPaid"));
            else if (const auto label = invoiceCardLabel(invoice))
                subtitle += QStringLiteral(" \u00b7 ") + *label;
            tiles.append(QVariantMap{{QStringLiteral("id"), invoice.id},
                                     {QStringLiteral("title"), invoiceTitle(invoice)},
                                     {QStringLiteral("subtitle"), subtitle},
                                     {QStringLiteral("amount"), invoiceMoney(invoice.totalCents, invoice.currency)},
                                     {QStringLiteral("paid"), paid},
                                     {QStringLiteral("refunded"), invoice.refundedCents > 0},
                                     {QStringLiteral("icon"), invoiceKindIcon(invoice)}});
        }
        // update() uses this upper-case key twice, as the label of the month row and as part of
        // its row key.
        out.append(QVariantMap{{QStringLiteral("key"), group.key.toUpper()}, {QStringLiteral("invoices"), tiles}});
    }
    return out;
}

QString InvoicesModel::emailNote() const
{
    if (!account() || account()->email.isEmpty())
        return {};
    return invoiceText(QStringLiteral("invoices.emailNote"), {{QStringLiteral("email"), account()->email}});
}

QVariantMap InvoicesModel::texts() const
{
    return {
        {QStringLiteral("title"), invoiceText(QStringLiteral("invoices.title"))},
        {QStringLiteral("purchases"), invoiceText(QStringLiteral("invoices.purchases")).toUpper()},
        {QStringLiteral("refunded"), invoiceText(QStringLiteral("invoices.refunded")).toUpper()},
    };
}

void InvoicesModel::selectFilter(const QString &name)
{
    for (InvoiceFilter filter : kFilters) {
        // An unknown name, or that of the filter already set, changes nothing and announces
        // nothing. m_filter is set first, so whoever reacts to the announcement reads the new
        // filter.
        if (invoiceFilterName(filter) == name && filter != m_filter) {
            m_filter = filter;
            announceChange();
        }
    }
}

void InvoicesModel::open(qint64 id)
{
    if (!invoices().hasValue())
        return;
    for (const MobileInvoice &invoice : invoices().value()) {
        // The id is looked up in the whole list, not just the filtered one. Id 42 leads to
        // "/settings/invoices/42" only if that invoice is there and paid, and only if a push
        // function was given.
        if (invoice.id == id && isPaid(invoice)) {
            if (navigation().push)
                navigation().push(QStringLiteral("/settings/invoices/%1").arg(id));
            return;
        }
    }
}

void InvoicesModel::refresh() { container().invalidate(vpn::invoicesProvider); }

}  // namespace ostrel::settings
