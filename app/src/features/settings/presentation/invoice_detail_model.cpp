/*
 * Turns one invoice of the list held by the base class into the strings, rows and flags that the
 * detail page binds to. Nothing is cached: each getter looks the invoice up again by id, so a
 * changed list or language shows as soon as `changed` goes out. The three actions check their
 * preconditions in a plain method and then run as coroutines. Since the page may close while one
 * waits, they hold a QPointer to the model and test it before touching members again. Download and
 * e-mail each keep a busy flag from start to finish, and report failures through `toast`.
 */
#include "features/settings/presentation/invoice_detail_model.h"

#include "core/platform/external_apps.h"
#include "features/settings/presentation/invoice_texts.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/data/mobile_vpn_models.h"

#include <api_host_resolver.h>
#include <exceptions.h>

#include <QPointer>

namespace ostrel::settings {

namespace {

const QString kMinus = QStringLiteral("\u2212");
const QString kDot = QStringLiteral(" \u00b7 ");

// Whitespace alone counts as empty, so a company of "  " shows as a dash and not as a blank row.
QString orDash(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("\u2014") : trimmed;
}

QVariantMap priceLine(const QString &label, const QString &amount, bool strong = false, bool accent = false)
{
    return {{QStringLiteral("label"), label},
            {QStringLiteral("amount"), amount},
            {QStringLiteral("strong"), strong},
            {QStringLiteral("accent"), accent}};
}

}  // namespace

InvoiceDetailModel::InvoiceDetailModel(core::ProviderContainer &container, InvoiceNavigation navigation, qint64 id,
                                       QObject *parent)
    : InvoicePageModel(container, std::move(navigation), QStringLiteral("/settings/invoices"), parent), m_id(id)
{
}

// Null while the list has no value, when the id is not in it, and when the invoice is there but
// unpaid; state() shows the last two alike as "notFound". The pointer leads into the list the base
// class holds, so use it at once and don't keep it across a co_await, during which the list may be
// replaced.
const MobileInvoice *InvoiceDetailModel::invoice() const
{
    if (!invoices().hasValue())
        return nullptr;
    for (const MobileInvoice &invoice : invoices().value()) {
        if (invoice.id == m_id)
            return isPaid(invoice) ? &invoice : nullptr;
    }
    return nullptr;
}

QString InvoiceDetailModel::state() const
{
    // A held value is looked at first, so an error matters only while there is no list to show.
    if (!invoices().hasValue())
        return invoices().hasError() ? QStringLiteral("error") : QStringLiteral("loading");
    return invoice() ? QStringLiteral("invoice") : QStringLiteral("notFound");
}

QString InvoiceDetailModel::message() const
{
    const QString now = state();
    if (now == QStringLiteral("loading"))
        return invoiceText(QStringLiteral("common.loading"));
    if (now == QStringLiteral("error"))
        return invoiceText(QStringLiteral("invoices.loadError"));
    if (now == QStringLiteral("notFound"))
        return invoiceText(QStringLiteral("invoices.notFound"));
    return {};
}

QString InvoiceDetailModel::number() const { return invoice() ? invoice()->number : QString(); }

bool InvoiceDetailModel::refunded() const { return invoice() && invoice()->refundedCents > 0; }

QString InvoiceDetailModel::chip() const
{
    if (!invoice())
        return {};
    // Any refund, even a partial one, changes the chip: 1 cent refunded is enough. The test agrees
    // with refunded(), as the cents are whole numbers.
    return invoice()->refundedCents < 1 ? invoiceText(QStringLiteral("invoices.statusPaid")) : invoiceText(QStringLiteral("invoices.refunded"));
}

QString InvoiceDetailModel::total() const
{
    const MobileInvoice *shown = invoice();
    return shown ? invoiceMoney(shown->totalCents, shown->currency) : QString();
}

QString InvoiceDetailModel::dateLine() const
{
    const MobileInvoice *shown = invoice();
    if (!shown)
        return {};
    // An invoice without any date still gets a line, which then starts with the dash from
    // invoiceDay, as in "— · Visa •••• 4242".
    QString line = invoiceDay(effectiveDate(*shown), invoiceMonthNames(), true);
    if (const auto label = invoiceCardLabel(*shown))
        line += kDot + *label;
    return line;
}

QString InvoiceDetailModel::icon() const { return invoice() ? invoiceKindIcon(*invoice()) : QString(); }

QString InvoiceDetailModel::title() const { return invoice() ? invoiceTitle(*invoice()) : QString(); }

QString InvoiceDetailModel::itemDetail() const { return invoice() ? invoiceItemDetail(*invoice()) : QString(); }

QString InvoiceDetailModel::itemPrice() const
{
    const MobileInvoice *shown = invoice();
    // amountCents is taken as the price after the discount, so the discount is added back: 800 and
    // 200 cents in USD give "$10.00". The subtotal in priceLines uses the same sum and the two
    // must stay equal.
    return shown ? invoiceMoney(shown->amountCents + shown->discountCents, shown->currency) : QString();
}

// Builds the rows in display order; discount and refund appear only when above zero, while tax is
// listed even at zero. With amount 800, discount 200, tax 0 and total 800 in USD the rows read
// $10.00, −$2.00, $0.00 and $8.00. The total comes from the invoice and is not summed here.
QVariantList InvoiceDetailModel::priceLines() const
{
    const MobileInvoice *shown = invoice();
    if (!shown)
        return {};
    const QString &currency = shown->currency;
    QVariantList lines;
    lines.append(priceLine(invoiceText(QStringLiteral("invoices.subtotal")), invoiceMoney(shown->amountCents + shown->discountCents, currency)));
    if (shown->discountCents > 0) {
        QString label = invoiceText(QStringLiteral("invoices.discount"));
        if (shown->couponCode)
            label += QStringLiteral(" (") + *shown->couponCode + QLatin1Char(')');
        // The stored discount is a positive number, so the minus sign is put in front of the
        // formatted text; the refund row does the same.
        lines.append(priceLine(label, kMinus + invoiceMoney(shown->discountCents, currency)));
    }
    lines.append(priceLine(invoiceText(QStringLiteral("invoices.tax")), invoiceMoney(shown->taxCents, currency)));
    lines.append(priceLine(invoiceText(QStringLiteral("invoices.total")), invoiceMoney(shown->totalCents, currency), true));
    if (shown->refundedCents > 0)
        lines.append(priceLine(invoiceText(QStringLiteral("invoices.refunded")),
                               kMinus + invoiceMoney(shown->refundedCents, currency), false, true));
    return lines;
}

QVariantList InvoiceDetailModel::billedTo() const
{
    const MobileInvoice *shown = invoice();
    if (!shown)
        return {};
    QString paidWith;
    // The store is tested first because invoiceCardLabel also returns a label for such invoices,
    // "App Store", and the next branch would add Stripe to it.
    if (isAppStore(*shown))
        paidWith = invoiceText(QStringLiteral("subscription.billedAppStore"));
    else if (const auto label = invoiceCardLabel(*shown))
        paidWith = *label + QStringLiteral(" \u00b7 Stripe");
    else
        paidWith = invoiceText(QStringLiteral("subscription.billedCard"));
    const auto row = [](const QString &label, const QString &value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    // Without an account both of its rows stay and show a dash, so the number of rows is the same
    // for every invoice.
    return {row(invoiceText(QStringLiteral("settings.sectionAccount")), orDash(account() ? account()->email : QString())),
            row(invoiceText(QStringLiteral("profile.company")), orDash(account() ? account()->company : QString())),
            row(invoiceText(QStringLiteral("invoices.paidWith")), paidWith)};
}

bool InvoiceDetailModel::appStore() const { return invoice() && isAppStore(*invoice()); }

QVariantMap InvoiceDetailModel::texts() const
{
    return {
        {QStringLiteral("title"), invoiceText(QStringLiteral("invoices.detailTitle"))},
        {QStringLiteral("items"), invoiceText(QStringLiteral("invoices.sectionItems")).toUpper()},
        {QStringLiteral("billedTo"), invoiceText(QStringLiteral("invoices.billedTo")).toUpper()},
        {QStringLiteral("appStoreNote"), invoiceText(QStringLiteral("invoices.appStoreNote"))},
        {QStringLiteral("downloadPdf"), invoiceText(QStringLiteral("invoices.downloadPdf"))},
        {QStringLiteral("emailCopy"), invoiceText(QStringLiteral("invoices.emailCopy"))},
        {QStringLiteral("getHelp"), invoiceText(QStringLiteral("invoices.getHelp"))},
    };
}

void InvoiceDetailModel::download()
{
    // App Store invoices are refused here as well as for the e-mailed copy, whatever the page
    // offers. The busy flag makes a second tap during a running request do nothing.
    if (!invoice() || m_downloading || appStore())
        return;
    runDownload();
}

// Asks for the document's address, then for it to be opened. A failed request, an empty or refused
// address and a failed opening all end with opened still false, and so with the same error toast.
QCoro::Task<> InvoiceDetailModel::runDownload()
{
    // A QCoro task runs at once up to its first real wait, so the flag is set before download()
    // returns and a second call already sees it.
    m_downloading = true;
    emit changed();
    QPointer<InvoiceDetailModel> self(this);
    // Reference and id are taken as locals, so the steps after a wait need nothing from the model
    // for them; the container outlives it.
    core::ProviderContainer &providers = container();
    const qint64 id = m_id;
    std::optional<QString> address;
    try {
        auto asking = providers.read(vpn::invoiceViewUrlProvider)(id);
        address = co_await std::move(asking);
    } catch (...) {
        // Errors end here and become "no address", so they don't leave the coroutine and skip the
        // reset of the busy flag below.
        address.reset();
    }
    bool opened = false;
    // Only an https address on the product's domains is handed to the browser.
    const QUrl url(address.value_or(QString()), QUrl::StrictMode);
    // If the page was closed during the request, no browser opens any more.
    if (self && address && !address->isEmpty() && api::isProductWebAddress(url)) {
        try {
            auto opening = providers.read(platform::openUrlProvider)(url);
            opened = co_await std::move(opening);
        } catch (...) {
            opened = false;
        }
    }
    // From here on members and signals are used, which a deleted model no longer has.
    if (!self)
        co_return;
    if (!opened)
        emit toast(invoiceText(QStringLiteral("subscription.invoiceOpenError")), QStringLiteral("error"));
    m_downloading = false;
    emit changed();
}

void InvoiceDetailModel::emailCopy()
{
    if (!invoice() || m_emailing || appStore())
        return;
    runEmail();
}

// Picks the text by outcome and shows it once at the end. The handlers use only locals and the
// free function invoiceText, so they can run even when the model is gone; the test of self comes
// before the first member access.
QCoro::Task<> InvoiceDetailModel::runEmail()
{
    m_emailing = true;
    emit changed();
    QPointer<InvoiceDetailModel> self(this);
    core::ProviderContainer &providers = container();
    const qint64 id = m_id;
    QString text;
    bool sent = false;
    try {
        auto sending = providers.read(vpn::emailInvoiceProvider)(id);
        co_await std::move(sending);
        text = invoiceText(QStringLiteral("invoices.emailSent"));
        sent = true;
    } catch (const api::OstrelApiException &refusal) {
        // 429 is HTTP's "Too Many Requests" and gets its own text; other refusals of the server
        // share the general one.
        text = refusal.status() == 429 ? invoiceText(QStringLiteral("invoices.emailLimited"))
                                       : invoiceText(QStringLiteral("subscription.actionError"));
    } catch (const vpn::MobileVpnException &) {
        text = invoiceText(QStringLiteral("common.errorNetwork"));
    } catch (...) {
        text = invoiceText(QStringLiteral("subscription.actionError"));
    }
    if (!self)
        co_return;
    // The flag is cleared before the toast goes out, so a listener of the toast finds the action
    // available again.
    m_emailing = false;
    emit changed();
    emit toast(text, sent ? QStringLiteral("success") : QStringLiteral("error"));
}

void InvoiceDetailModel::getHelp(QQuickItem *context)
{
    // runHelp reads the invoice's number without a test of its own and relies on this one. That
    // holds because it does so before its first wait, while the list can't have changed.
    if (!invoice())
        return;
    runHelp(context);
}

QCoro::Task<> InvoiceDetailModel::runHelp(QPointer<QQuickItem> context)
{
    if (!navigation().openNewTicketSheet)
        co_return;
    QPointer<InvoiceDetailModel> self(this);
    // A copy kept in the coroutine, so the callbacks live on while the sheet is open, even if the
    // model and its own set are deleted.
    const InvoiceNavigation moves = navigation();
    const QString subject = invoiceText(QStringLiteral("invoices.helpSubject"), {{QStringLiteral("number"), invoice()->number}});
    bool created = false;
    try {
        auto opening = moves.openNewTicketSheet(context.data(), subject);
        created = co_await std::move(opening);
    } catch (...) {
        created = false;
    }
    // Only a created ticket leads on to the support page; a sheet that reports false or throws
    // leaves the user on the invoice, without a message.
    if (self && created && moves.push)
        moves.push(QStringLiteral("/settings/support"));
}

}  // namespace ostrel::settings
