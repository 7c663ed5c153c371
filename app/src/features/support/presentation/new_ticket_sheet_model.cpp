/*
 * Runs the new-ticket form from typing to the created ticket. Each edit goes through a setter into
 * the shared drafts object, so the text outlives the model. submit raises the sending flag and
 * starts send, which passes the trimmed texts to the support controller and ends in finished(true)
 * or in fail. The drafts are cleared only after creation succeeded.
 */
#include "features/support/presentation/new_ticket_sheet_model.h"

#include "features/support/application/support_providers.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QPointer>

namespace ostrel::support {

// A draft subject wins over the given one: with the draft "Refund" and the argument "Billing" the
// field shows "Refund". m_drafts must be initialised before the two texts that read it.
NewTicketSheetModel::NewTicketSheetModel(core::ProviderContainer &container, QString subject, QObject *parent)
    : QObject(parent), m_container(container), m_drafts(container.read(supportDraftsProvider)),
      m_subject(m_drafts->subject.isEmpty() ? std::move(subject) : m_drafts->subject), m_message(m_drafts->message)
{
}

QVariantMap NewTicketSheetModel::texts() const
{
    const auto support = l10n::tr().support();
    return {
        {QStringLiteral("cancel"), l10n::tr().common().cancel()},
        {QStringLiteral("title"), support.newTicket()},
        {QStringLiteral("subjectLabel"), support.sheet().subjectLabel()},
        {QStringLiteral("subjectPlaceholder"), support.sheet().subjectPlaceholder()},
        {QStringLiteral("messageLabel"), support.sheet().messageLabel()},
        {QStringLiteral("messagePlaceholder"), support.sheet().messagePlaceholder()},
    };
}

void NewTicketSheetModel::setSubject(const QString &text)
{
    // Unchanged text stops here, so a subject that was merely given does not become a draft by
    // being written back.
    if (text == m_subject)
        return;
    m_subject = text;
    keepDraft();
    emit changed();
}

void NewTicketSheetModel::setMessage(const QString &text)
{
    if (text == m_message)
        return;
    m_message = text;
    keepDraft();
    emit changed();
}

// Once the user typed, the form as it stands is the draft, a subject given with it included.
void NewTicketSheetModel::keepDraft()
{
    m_drafts->subject = m_subject;
    m_drafts->message = m_message;
}

bool NewTicketSheetModel::canSend() const
{
    return !m_sending && !m_subject.trimmed().isEmpty() && !m_message.trimmed().isEmpty();
}

QString NewTicketSheetModel::sendLabel() const
{
    const auto support = l10n::tr().support();
    return m_sending ? support.sheet().sending() : support.ticket().send();
}

void NewTicketSheetModel::submit()
{
    if (!canSend())
        return;
    // Raised before send starts, because canSend reads it and so turns away a second submit.
    m_sending = true;
    m_errorView = QStringLiteral("none");
    m_errorText.clear();
    emit changed();
    send();
}

void NewTicketSheetModel::cancel()
{
    if (!m_sending)
        emit finished(false);
}

QCoro::Task<> NewTicketSheetModel::send()
{
    // The model can be destroyed during the await, so no member may be touched afterwards until
    // this pointer is checked.
    QPointer<NewTicketSheetModel> self(this);
    const auto controller = m_container.read(supportControllerProvider);
    std::exception_ptr failure;
    try {
        QCoro::Task<api::SupportTicket> creating = controller->create(m_subject.trimmed(), m_message.trimmed());
        co_await std::move(creating);
    } catch (...) {
        // Kept rather than handled here, so that success and failure both pass the check below
        // first.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        fail(failure);
        co_return;
    }
    m_drafts->subject.clear();
    m_drafts->message.clear();
    // m_sending stays true after success, so submit and cancel do nothing while the sheet closes.
    emit finished(true);
}

void NewTicketSheetModel::fail(const std::exception_ptr &error)
{
    m_sending = false;
    try {
        // Rethrown only to pick the view by exception type.
        std::rethrow_exception(error);
    } catch (const api::OstrelApiException &) {
        m_errorView = QStringLiteral("api");
        m_errorTechnical = ui::friendlyErrorRaw(error);
        m_errorKind = int(ui::classifyApiError(error));
    } catch (const api::OstrelTransportException &) {
        m_errorView = QStringLiteral("text");
        m_errorText = l10n::tr().common().errorNetwork();
    } catch (...) {
        m_errorView = QStringLiteral("text");
        m_errorText = ui::friendlyErrorText(error);
    }
    emit changed();
}

}  // namespace ostrel::support
