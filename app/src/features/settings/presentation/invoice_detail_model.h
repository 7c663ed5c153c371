#pragma once

#include "features/settings/presentation/invoice_page_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ostrel::settings {

// "/settings/invoices/<id>": one paid invoice of the list, its price lines and who was
// billed, with the document, an e-mailed copy and help.
class InvoiceDetailModel : public InvoicePageModel {
    Q_OBJECT
    // "loading", "error", "notFound" or "invoice".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    Q_PROPERTY(QString message READ message NOTIFY changed)
    Q_PROPERTY(QString number READ number NOTIFY changed)
    Q_PROPERTY(QString chip READ chip NOTIFY changed)
    Q_PROPERTY(bool refunded READ refunded NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)
    Q_PROPERTY(QString dateLine READ dateLine NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString itemDetail READ itemDetail NOTIFY changed)
    Q_PROPERTY(QString itemPrice READ itemPrice NOTIFY changed)
    // {label, amount, strong, accent} per price line.
    Q_PROPERTY(QVariantList priceLines READ priceLines NOTIFY changed)
    // {label, value} per billed-to row.
    Q_PROPERTY(QVariantList billedTo READ billedTo NOTIFY changed)
    Q_PROPERTY(bool appStore READ appStore NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(bool emailing READ emailing NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    // The container must outlive the model.
    InvoiceDetailModel(core::ProviderContainer &container, InvoiceNavigation navigation, qint64 id, QObject *parent = nullptr);

    QString state() const;
    QString message() const;
    QString number() const;
    QString chip() const;
    bool refunded() const;
    QString total() const;
    QString dateLine() const;
    QString icon() const;
    QString title() const;
    QString itemDetail() const;
    QString itemPrice() const;
    QVariantList priceLines() const;
    QVariantList billedTo() const;
    bool appStore() const;
    bool downloading() const { return m_downloading; }
    bool emailing() const { return m_emailing; }
    QVariantMap texts() const;

    // Opens the invoice's document in the browser; only an https address on the product's
    // domains is opened.
    Q_INVOKABLE void download();
    Q_INVOKABLE void emailCopy();
    // The new-ticket sheet opens over the window of `context` (the page).
    Q_INVOKABLE void getHelp(QQuickItem *context);

signals:
    // kind is "success" or "error".
    void toast(const QString &message, const QString &kind);

private:
    const MobileInvoice *invoice() const;
    QCoro::Task<> runDownload();
    QCoro::Task<> runEmail();
    QCoro::Task<> runHelp(QPointer<QQuickItem> context);

    qint64 m_id;
    bool m_downloading = false;
    bool m_emailing = false;
};

}  // namespace ostrel::settings
