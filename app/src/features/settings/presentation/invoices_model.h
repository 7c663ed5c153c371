#pragma once

#include "features/settings/presentation/invoice_page_model.h"
#include "ui/ostrel/keyed_rows.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

namespace ostrel::settings {

// One row of the invoice list: a month's label, or an invoice of that month's card (its map as
// groups() gives it) with whether it opens or closes the card.
struct InvoiceListRow {
    enum Role { MonthRole = Qt::UserRole + 1, LabelRole, InvoiceRole, FirstRole, LastRole };

    QString key;
    bool month = false;
    QString label;
    QVariantMap invoice;
    bool first = false;
    bool last = false;

    bool operator==(const InvoiceListRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/settings/invoices": this year's spending, the filter chips, the invoices by month, and
// where copies are e-mailed. A paid invoice opens its detail page.
class InvoicesModel : public InvoicePageModel {
    Q_OBJECT
    // "loading", "error" or "data"; a reload keeps the list on screen.
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The one note line in place of the groups, empty when the groups show.
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY changed)
    Q_PROPERTY(QString spentCaption READ spentCaption NOTIFY changed)
    Q_PROPERTY(QString spent READ spent NOTIFY changed)
    Q_PROPERTY(QString purchases READ purchases NOTIFY changed)
    // {name, label, selected} per chip.
    Q_PROPERTY(QVariantList filters READ filters NOTIFY changed)
    // The months and their invoices as rows of InvoiceListRow's roles.
    Q_PROPERTY(QObject *rows READ rows CONSTANT)
    Q_PROPERTY(QString emailNote READ emailNote NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    using Today = std::function<QDate()>;

    // The container must outlive the model. `today` gives the current local date.
    InvoicesModel(core::ProviderContainer &container, InvoiceNavigation navigation, Today today = {},
                  QObject *parent = nullptr);

    QString state() const;
    QString note() const;
    bool hasSummary() const { return invoices().hasValue(); }
    QString spentCaption() const;
    QString spent() const;
    QString purchases() const;
    QVariantList filters() const;
    // {key, invoices: [{id, title, subtitle, amount, paid, struck, refunded, icon}]} per month.
    QVariantList groups() const;
    ui::KeyedRows<InvoiceListRow> *rows() const { return m_rows; }
    QString emailNote() const;
    QVariantMap texts() const;
    InvoiceFilter filter() const { return m_filter; }

    Q_INVOKABLE void selectFilter(const QString &name);
    // The tile of a paid invoice opens it; others do nothing.
    Q_INVOKABLE void open(qint64 id);
    // The pull-to-refresh gesture: loads the list again (a failure shows the error note).
    Q_INVOKABLE void refresh();

private:
    void update() override;

    Today m_today;
    // The year's totals, worked out at each change rather than at each read.
    InvoiceYearSummary m_summary;
    InvoiceFilter m_filter = InvoiceFilter::all;
    ui::KeyedRows<InvoiceListRow> *m_rows;
};

}  // namespace ostrel::settings
