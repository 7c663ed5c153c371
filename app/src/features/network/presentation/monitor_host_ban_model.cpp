/*
 * Bans or allows one destination host and keeps the blocklist and the remembered cards in step.
 * run() leads from the confirmation through the blocklist call to a toast on failure. It works on
 * copies and weak pointers taken before the first wait, because the row that owns the model can
 * vanish at any suspension.
 */
#include "features/network/presentation/monitor_host_ban_model.h"

#include "features/network/application/monitor_ban_cards.h"
#include "features/vpn/application/blocklist_sync.h"
#include "features/vpn/domain/vpn_settings.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

namespace ostrel::network {

MonitorHostBanModel::MonitorHostBanModel(core::ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
    m_confirm = [](QQuickItem *context, QString host) -> QCoro::Task<bool> {
        const auto texts = l10n::tr().network().monitor();
        QCoro::Task<bool> asking = ui::showOstrelConfirm(context, l10n::tr().common().cancel(), texts.block(),
                                                         texts.blockBody(host), texts.blockTitle(), true);
        co_return co_await std::move(asking);
    };
}

void MonitorHostBanModel::setTarget(const QString &target)
{
    // Setting an equal value emits nothing, so repeated row updates do not make the bindings run
    // again.
    if (target != m_target) {
        m_target = target;
        emit changed();
    }
}

void MonitorHostBanModel::setCardLabel(const QString &label)
{
    if (label != m_cardLabel) {
        m_cardLabel = label;
        emit changed();
    }
}

void MonitorHostBanModel::setBanned(bool banned)
{
    if (banned != m_banned) {
        m_banned = banned;
        emit changed();
    }
}

QString MonitorHostBanModel::text() const
{
    const auto texts = l10n::tr().network().monitor();
    return m_banned ? texts.allow() : texts.ban();
}

void MonitorHostBanModel::tap(QQuickItem *context) { run(context); }

QCoro::Task<> MonitorHostBanModel::run(QPointer<QQuickItem> context)
{
    if (m_busy || m_target.isEmpty())
        co_return;
    QPointer<MonitorHostBanModel> self(this);
    QPointer<ui::OstrelToastMessenger> messenger = context ? ui::OstrelToastMessenger::of(context) : nullptr;
    core::ProviderContainer &container = m_container;
    // Copied so that the host the user confirmed is the one banned, even if the row is given
    // another target while the question is open.
    const QString target = m_target;
    const QString cardLabel = m_cardLabel;
    const bool allowing = m_banned;
    if (!allowing) {
        QCoro::Task<bool> asking = m_confirm(context, target);
        const bool confirmed = co_await std::move(asking);
        // The model is used next, so a row that vanished during the question ends the ban here,
        // even when confirmed.
        if (!confirmed || !self)
            co_return;
    }
    m_busy = true;
    emit changed();
    const auto sync = container.notifier(vpn::blocklistSyncProvider);
    const auto bans = container.notifier(monitorBanCardsProvider);
    QString failure;
    try {
        if (allowing) {
            QCoro::Task<> unblocking = sync->unblock(target);
            co_await std::move(unblocking);
            // Forgotten only once the unblock has succeeded; if it throws, the host keeps its
            // remembered card.
            bans->forget(target);
        } else {
            // Remembered first, so the row stays in its card as soon as the set changes.
            bans->remember(target, cardLabel);
            QCoro::Task<> blocking = sync->block(target);
            co_await std::move(blocking);
        }
    } catch (const vpn::BlocklistFull &) {
        // A full list has its own text; its handler has to stand before the catch-all one.
        failure = l10n::tr().vpn().blocklist().full();
    } catch (...) {
        failure = l10n::tr().vpn().blocklist().failed();
    }
    if (!failure.isEmpty()) {
        // Takes back the remember() made before the failed block. A failed allow never reached its
        // forget(), so it has nothing to undo.
        if (!allowing)
            bans->forget(target);
        if (messenger)
            messenger->showOstrelToast(failure, ui::OstrelToastKind::Error);
    }
    // The clean-up and the toast above use locals alone and run even without the model; the busy
    // flag and the signals need it.
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
    if (!failure.isEmpty())
        emit toast(failure);
}

}  // namespace ostrel::network
