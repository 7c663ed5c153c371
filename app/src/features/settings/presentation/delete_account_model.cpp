/*
 * Drives the deletion of an account: the request page, the scheduled page after it, and the page
 * for a deletion that is pending. submitAndWait() goes from the typed word through a dialog to the
 * request, then stops the VPN and records the address and date that switch the page to its
 * scheduled state. Leaving either page by signing out goes through signOutBothSessions() and then
 * to "/home". The coroutines copy what they need into locals before waiting, because their model
 * may be destroyed meanwhile.
 */
#include "features/settings/presentation/delete_account_model.h"

#include "features/auth/application/auth_controller.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/settings/application/profile_providers.h"
#include "features/settings/domain/device_labels.h"
#include "l10n/date_skeleton.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

namespace ostrel::settings {

namespace {

// 7 × 24 × 3600 seconds. Keep it in step with the 7 days that scheduledTitle() names.
constexpr qint64 kGracePeriodSeconds = 604800;

// Turns each text into the title and detail map the page reads, in the order given.
QVariantList itemsOf(const QStringList &texts)
{
    QVariantList items;
    for (const QString &text : texts) {
        const DeletionItem item = splitDeletionItem(text);
        items.append(QVariantMap{{QStringLiteral("title"), item.title}, {QStringLiteral("detail"), item.detail}});
    }
    return items;
}

// The messenger is held weakly: if its window has closed during the wait, the message is dropped.
void showError(const QPointer<ui::OstrelToastMessenger> &messenger, const QString &message)
{
    if (messenger)
        messenger->showOstrelToast(message, ui::OstrelToastKind::Error);
}

}  // namespace

DeletionItem splitDeletionItem(const QString &text)
{
    static const QString separator = QStringLiteral(" — ");
    const qsizetype at = text.indexOf(separator);
    // "Profile — name, photo" gives "Profile" and "name, photo". Without the separator the whole
    // text is the title and the detail stays empty. Later separators remain in the detail.
    if (at < 0)
        return {text, {}};
    return {text.left(at), text.mid(at + separator.size())};
}

// Ends the sessions one after the other. The container is held by reference across both waits, so
// it must outlive this coroutine.
QCoro::Task<> signOutBothSessions(core::ProviderContainer &container)
{
    const auto session = container.read(auth::magicLinkSessionProvider);
    QCoro::Task<> signingOut = session->signOut();
    co_await std::move(signingOut);
    const auto older = container.read(auth::authControllerProvider);
    // Two checks: the provider must have a value, and that value must hold a user. While it is
    // loading or signed out there is nothing to log out of.
    if (const auto *state = older.valueOrNull(); state && state->has_value()) {
        QCoro::Task<> loggingOut = container.notifier(auth::authControllerProvider)->logout();
        co_await std::move(loggingOut);
    }
}

DeleteAccountModel::DeleteAccountModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                                       std::function<void()> stopVpn, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_now(now ? std::move(now) : NowSource([] { return QDateTime::currentDateTime(); })), m_stopVpn(std::move(stopVpn))
{
}

void DeleteAccountModel::setConfirmText(const QString &text)
{
    // A text field writing the same text back emits nothing, which keeps a two-way binding from
    // going round.
    if (text == m_confirmText)
        return;
    m_confirmText = text;
    emit changed();
}

QString DeleteAccountModel::scheduledTitle() const
{
    return l10n::tr().accountDeletion().pendingTitle(7) + QLatin1Char('.');
}

QString DeleteAccountModel::scheduledBody() const
{
    // Empty until a request has succeeded, as there is neither a date nor an address to name.
    if (!m_scheduledUntil)
        return {};
    return l10n::tr().accountDeletion().doneBody(formatDeviceDate(*m_scheduledUntil, deviceMonths()), m_confirmEmail);
}

QVariantList DeleteAccountModel::erasedItems() const
{
    const auto t = l10n::tr().accountDeletion();
    return itemsOf({t.erasedProfile(), t.erasedVpn(), t.erasedEsim(), t.erasedCall(), t.erasedMail(), t.erasedSupport()});
}

QVariantList DeleteAccountModel::keptItems() const
{
    const auto t = l10n::tr().accountDeletion();
    return itemsOf({t.keptBilling(), t.keptAudit()});
}

QVariantMap DeleteAccountModel::texts() const
{
    const auto t = l10n::tr().accountDeletion();
    return {{QStringLiteral("title"), t.title()},
            {QStringLiteral("intro"), t.intro()},
            {QStringLiteral("erasedHeading"), t.erasedHeading().toUpper()},
            {QStringLiteral("keptHeading"), t.keptHeading().toUpper()},
            {QStringLiteral("renewNote"), t.renewNote()},
            {QStringLiteral("confirmLabel"), t.confirmLabel()},
            {QStringLiteral("deleteButton"), t.deleteButton()},
            {QStringLiteral("doneEyebrow"), t.doneEyebrow().toUpper()},
            {QStringLiteral("done"), l10n::tr().common().done()}};
}

// Starts the coroutine and returns at once, for callers that cannot await; submitAndWait() gives
// the task to those that can.
void DeleteAccountModel::submit(QQuickItem *page) { submitAndWait(page); }

QCoro::Task<> DeleteAccountModel::submitAndWait(QQuickItem *page)
{
    // Checked here as well as on the button, so a direct call cannot skip the typed word or start
    // a second request while one runs.
    if (!canDelete())
        co_return;
    QPointer<DeleteAccountModel> self(this);
    QPointer<QQuickItem> screen(page);
    const auto t = l10n::tr().accountDeletion();
    QCoro::Task<bool> asking = ui::showOstrelConfirm(page, l10n::tr().common().cancel(), t.confirmAction(),
                                                     t.confirmMessage(), t.confirmTitle(), true);
    const bool confirmed = co_await std::move(asking);
    // A page or model that went away while the dialog was open counts as a refusal: nothing has
    // been sent yet.
    if (!confirmed || !self || !screen)
        co_return;
    // From here canDelete() is false. A refused dialog never gets this far, so it needs no reset.
    m_busy = true;
    emit changed();
    // The messenger, the failure text, the container and the VPN callback are taken now, since
    // after the request neither the page nor this model need exist.
    const QPointer<ui::OstrelToastMessenger> messenger(ui::OstrelToastMessenger::of(screen));
    const QString failed = t.failed();
    core::ProviderContainer &container = m_container;
    const std::function<void()> stopVpn = m_stopVpn;
    try {
        const RequestAccountDeletion request = container.read(requestAccountDeletionProvider);
        QCoro::Task<std::optional<api::AccountDeletion>> requesting = request();
        co_await std::move(requesting);
    } catch (...) {
        // Only the flag belongs to the model. The toast below is shown either way, so a failure is
        // not lost with the page.
        if (self) {
            m_busy = false;
            emit changed();
        }
        showError(messenger, failed);
        co_return;
    }
    // Runs only once the request has been accepted, and before the check of self, so the tunnel is
    // stopped even if the page has closed. A throwing callback must not hide that the deletion is
    // scheduled.
    if (stopVpn) {
        try {
            stopVpn();
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    const auto session = container.read(auth::magicLinkSessionProvider);
    QString email = session->bundle() ? session->bundle()->email : QString();
    // The session's address comes first, then the one in a loaded profile. If neither exists the
    // address stays empty.
    if (email.isEmpty()) {
        const auto profile = container.read(profileProvider);
        if (const api::Profile *held = profile.valueOrNull())
            email = held->email;
    }
    m_confirmEmail = email;
    // Setting the date is what makes scheduled() true. It is counted from this device's clock:
    // accepted on 1 June, it names 8 June. The busy flag stays set, so the request cannot be sent
    // again from this model.
    m_scheduledUntil = m_now().addSecs(kGracePeriodSeconds);
    emit changed();
}

void DeleteAccountModel::finish() { finishAndWait(); }

QCoro::Task<> DeleteAccountModel::finishAndWait()
{
    // A copy, because signing out may destroy this model before the move to "/home".
    const SettingsNavigation navigation = m_navigation;
    QCoro::Task<> signingOut = signOutBothSessions(m_container);
    co_await std::move(signingOut);
    if (navigation.go)
        navigation.go(QStringLiteral("/home"));
}

DeletionPendingModel::DeletionPendingModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                           QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
    // The days, date and texts are read from the provider on each call, so passing on its changes
    // is enough to keep the page current.
    m_deletionWatch = m_container.listen(accountDeletionProvider, [this](const auto &) { emit changed(); });
}

QString DeletionPendingModel::title() const
{
    const auto deletion = m_container.read(accountDeletionProvider);
    // 3 days use the counted title. 1 day, 0 days and no deletion at all share the singular one.
    const qint64 days = deletion ? deletion->daysLeft : 0;
    const auto t = l10n::tr().accountDeletion();
    return days > 1 ? t.pendingTitle(days) : t.pendingTitleOne();
}

QString DeletionPendingModel::body() const
{
    const auto deletion = m_container.read(accountDeletionProvider);
    // The locale's medium date.
    const QString date = deletion ? l10n::formatDateSkeleton(deletion->eraseAt.toLocalTime(), QStringLiteral("yMMMd")) : QString();
    return l10n::tr().accountDeletion().pendingBody(date);
}

QVariantMap DeletionPendingModel::texts() const
{
    return {{QStringLiteral("cancel"), l10n::tr().accountDeletion().cancelDeletion()},
            {QStringLiteral("signOut"), l10n::tr().common().signOut()}};
}

void DeletionPendingModel::cancel(QQuickItem *page) { cancelAndWait(page); }

QCoro::Task<> DeletionPendingModel::cancelAndWait(QQuickItem *page)
{
    // The flag is shared with signOutAndWait(), so a cancel and a sign-out cannot overlap.
    if (m_busy)
        co_return;
    QPointer<DeletionPendingModel> self(this);
    m_busy = true;
    emit changed();
    // Looked up before the wait, while the page is sure to be there; the text is taken now for the
    // same reason.
    const QPointer<ui::OstrelToastMessenger> messenger(ui::OstrelToastMessenger::of(page));
    const QString failed = l10n::tr().accountDeletion().cancelFailed();
    try {
        const CancelAccountDeletion cancelDeletion = m_container.read(cancelAccountDeletionProvider);
        QCoro::Task<> cancelling = cancelDeletion();
        co_await std::move(cancelling);
    } catch (...) {
        showError(messenger, failed);
    }
    // Cleared after success too, where nothing else is done here; after a failure it lets the user
    // try again.
    if (self) {
        m_busy = false;
        emit changed();
    }
}

void DeletionPendingModel::signOut() { signOutAndWait(); }

QCoro::Task<> DeletionPendingModel::signOutAndWait()
{
    if (m_busy)
        co_return;
    // Not cleared afterwards, since the move to "/home" leaves this page.
    m_busy = true;
    emit changed();
    const SettingsNavigation navigation = m_navigation;
    QCoro::Task<> signingOut = signOutBothSessions(m_container);
    co_await std::move(signingOut);
    // The local copy is used, as the model may be gone by now; the callback itself may be empty.
    if (navigation.go)
        navigation.go(QStringLiteral("/home"));
}

}  // namespace ostrel::settings
