/*
 * Backs the sheet that edits or deletes one alias. The fields are edited as copies and reach the
 * server only on save; both save and delete pass through run, which owns the busy flag, the error
 * and the request to close. Delete asks for confirmation first.
 */
#include "features/mail/presentation/mail_alias_sheet.h"

#include "features/mail/application/mail_providers.h"

#include <QPointer>

namespace ostrel::mail {

QCoro::Task<bool> confirmDeleteAlias(MailPlatform platform, QObject *context, api::MailAlias alias)
{
    // Without a way to ask, the answer is no, so nothing is deleted unconfirmed.
    if (!platform.confirm)
        co_return false;
    const QString title = mailText(QStringLiteral("mail.alias.deleteConfirmTitle"));
    const QString body = mailText(QStringLiteral("mail.alias.deleteConfirmBody"), {{QStringLiteral("addr"), alias.address}});
    const QString confirmLabel = mailText(QStringLiteral("mail.alias.deleteConfirm"));
    const QString cancelLabel = mailText(QStringLiteral("common.cancel"));
    QCoro::Task<bool> asking = platform.confirm(context, title, body, confirmLabel, cancelLabel);
    co_return co_await std::move(asking);
}

// The fields are filled from m_alias, not from the moved-from parameter, so m_alias must stay
// declared before them in the class.
MailAliasSheetModel::MailAliasSheetModel(core::ProviderContainer &container, MailPlatform platform,
                                         api::MailAlias alias, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_alias(std::move(alias)),
      m_label(m_alias.label.value_or(QString())), m_forwardTo(m_alias.forwardTo), m_active(m_alias.active)
{
}

void MailAliasSheetModel::setLabel(const QString &text)
{
    // Stops a two-way bound field from signalling back and forth.
    if (text == m_label)
        return;
    m_label = text;
    emit fieldsChanged();
}

void MailAliasSheetModel::setForwardTo(const QString &text)
{
    if (text == m_forwardTo)
        return;
    m_forwardTo = text;
    emit fieldsChanged();
}

void MailAliasSheetModel::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit fieldsChanged();
}

QVariantMap MailAliasSheetModel::texts() const
{
    return {
        {QStringLiteral("title"), mailText(QStringLiteral("mail.alias.manageTitle"))},
        {QStringLiteral("label"), mailText(QStringLiteral("mail.alias.label"))},
        {QStringLiteral("forwardTo"), mailText(QStringLiteral("mail.alias.forwardTo"))},
        {QStringLiteral("active"), mailText(QStringLiteral("mail.alias.active"))},
        {QStringLiteral("save"), mailText(QStringLiteral("mail.alias.save"))},
        {QStringLiteral("deleteAlias"), mailText(QStringLiteral("mail.alias.deleteAlias"))},
    };
}

void MailAliasSheetModel::save()
{
    // A QCoro task starts at once, and runSave reaches run without suspending, so m_busy is set
    // before this returns and a second tap does nothing.
    if (!m_busy)
        runSave();
}

QCoro::Task<> MailAliasSheetModel::runSave()
{
    const auto actions = m_container.read(mailActionsProvider);
    const QString id = m_alias.id;
    const bool active = m_active;
    // An empty label clears it; an empty forwarding address is not sent, so it stays.
    const QString label = m_label.trimmed();
    // "  " becomes no value here, whereas a blank label is still passed as an empty text.
    const QString forward = m_forwardTo.trimmed();
    const std::optional<QString> forwardTo = forward.isEmpty() ? std::nullopt : std::optional<QString>(forward);
    // A coroutine lambda keeps its captures in the closure, not in its frame. The closure must
    // outlive the call, which run ensures by holding it as a parameter.
    std::function<QCoro::Task<>()> action = [actions, id, active, label, forwardTo]() -> QCoro::Task<> {
        QCoro::Task<api::MailAlias> updating = actions->updateAlias(id, active, forwardTo, label);
        co_await std::move(updating);
    };
    QCoro::Task<> running = run(std::move(action));
    co_await std::move(running);
}

void MailAliasSheetModel::remove(QObject *context)
{
    if (!m_busy)
        runRemove(context);
}

QCoro::Task<> MailAliasSheetModel::runRemove(QObject *context)
{
    QPointer<MailAliasSheetModel> self(this);
    QCoro::Task<bool> asking = confirmDeleteAlias(m_platform, context, m_alias);
    const bool confirmed = co_await std::move(asking);
    // The question does not set m_busy, so a save may have begun while it was open. `self` is
    // tested first because m_busy belongs to an object that may be gone.
    if (!self || !confirmed || m_busy)
        co_return;
    const auto actions = m_container.read(mailActionsProvider);
    const QString id = m_alias.id;
    std::function<QCoro::Task<>()> action = [actions, id]() -> QCoro::Task<> {
        QCoro::Task<> deleting = actions->deleteAlias(id);
        co_await std::move(deleting);
    };
    QCoro::Task<> running = run(std::move(action));
    co_await std::move(running);
}

QCoro::Task<> MailAliasSheetModel::run(std::function<QCoro::Task<>()> action)
{
    QPointer<MailAliasSheetModel> self(this);
    m_busy = true;
    m_error = {};
    emit changed();
    std::exception_ptr failure;
    try {
        QCoro::Task<> acting = action();
        co_await std::move(acting);
    } catch (...) {
        // Kept for later, so that the one test of `self` below covers success and failure before a
        // member is touched.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_busy = false;
    if (!failure) {
        // The idle state is announced before the close request, after which no member is used, as
        // a listener may delete the model.
        emit changed();
        emit closeRequested();
        co_return;
    }
    // On failure the sheet is not asked to close, and the edited fields keep their values for
    // another try.
    m_error = MailErrorView::of(failure, mailText(QStringLiteral("mail.alias.genericError")));
    emit changed();
}

}  // namespace ostrel::mail
