/*
 * Shows the blocked destinations as keyed rows and runs the changes to them and to their sync with
 * the account. The engine and the sync state both feed the changed signal, which refills the rows
 * before the page reads them. unblock(), setSync() and answerMerge() pass their work to run(),
 * which holds the busy flag for its length and turns a failure into a toast. Switching sync on
 * goes through preview() first, which may stop at a question to the page and stay busy until
 * answerMerge() is called.
 */
#include "features/settings/presentation/blocked_domains_model.h"

#include "features/vpn/application/blocklist_sync.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "l10n/translations.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>

namespace ostrel::settings {

BlockedDomainsModel::BlockedDomainsModel(core::ProviderContainer &container, SettingsNavigation navigation,
                                         SettingsToasts toasts, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_toasts(std::move(toasts))
{
    // Connected before anything outside can connect, and direct slots run in connection order. So
    // the rows are already new when the page handles the same signal and reads count().
    connect(this, &BlockedDomainsModel::changed, this, &BlockedDomainsModel::syncRows);
    // The first fill, as no signal has been emitted yet.
    syncRows();
    m_syncWatch = m_container.listen(vpn::blocklistSyncProvider, [this](const vpn::BlocklistSyncState &) { emit changed(); });
    // Signal to signal: a change in the engine's list reaches syncRows() through this model's own
    // signal.
    m_engineChanges = connect(m_container.read(vpn::v2rayEngineProvider).get(), &vpn::V2rayEngine::changed, this,
                              &BlockedDomainsModel::changed);
}

void BlockedDomainsModel::syncRows()
{
    // The whole list is read each time and handed to the keyed rows, which compare it with what
    // they hold.
    const QStringList domains = m_container.read(vpn::v2rayEngineProvider)->sortedBlockedDomains();
    QList<BlockedDomainRow> rows;
    rows.reserve(domains.size());
    for (const QString &domain : domains)
        rows.append(BlockedDomainRow{domain});
    m_rows.update(std::move(rows));
}

bool BlockedDomainsModel::syncEnabled() const { return m_container.read(vpn::blocklistSyncProvider).enabled; }

QString BlockedDomainsModel::status() const
{
    const vpn::BlocklistSyncState state = m_container.read(vpn::blocklistSyncProvider);
    const auto texts = l10n::tr().vpn().blocklist().status();
    switch (state.phase) {
    case vpn::BlocklistSyncPhase::off:
        return texts.off();
    case vpn::BlocklistSyncPhase::syncing:
        return texts.syncing();
    case vpn::BlocklistSyncPhase::synced:
        // Before the first pull there is no time to show. Afterwards the local time follows in the
        // locale's short form, such as " · 14:05".
        if (!state.pulledAt)
            return texts.synced();
        return texts.synced() + QStringLiteral(" · ") + QLocale().toString(state.pulledAt->toLocalTime().time(), QLocale::ShortFormat);
    case vpn::BlocklistSyncPhase::pending:
        return texts.pending(state.pendingCount);
    case vpn::BlocklistSyncPhase::error:
        return texts.error();
    }
    return {};
}

// Counts the rows rather than asking the engine, so the number agrees with the list on the page.
QString BlockedDomainsModel::count() const { return l10n::tr().vpn().blocklist().count(m_rows.count()); }

QVariantMap BlockedDomainsModel::texts() const
{
    const auto texts = l10n::tr().vpn().blocklist();
    return {{QStringLiteral("title"), texts.title()},
            {QStringLiteral("syncToggle"), texts.syncToggle()},
            {QStringLiteral("syncDisclosure"), texts.syncDisclosure()},
            {QStringLiteral("unblock"), texts.unblock()},
            {QStringLiteral("empty"), texts.empty()},
            {QStringLiteral("mergeTitle"), texts.merge().title()},
            {QStringLiteral("useCloud"), texts.merge().useCloud()},
            {QStringLiteral("merge"), texts.merge().merge()},
            {QStringLiteral("cancel"), l10n::tr().common().cancel()}};
}

QString BlockedDomainsModel::mergeBody(int local, int cloud) const { return l10n::tr().vpn().blocklist().merge().body(local, cloud); }

QString BlockedDomainsModel::useCloudConfirm(int local) const
{
    return l10n::tr().vpn().blocklist().merge().useCloudConfirm(local);
}

void BlockedDomainsModel::setBusy(bool busy)
{
    // An unchanged value emits nothing, which spares a refill of the rows.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit changed();
}

void BlockedDomainsModel::unblock(const QString &domain, QQuickItem *page)
{
    if (m_busy)
        return;
    auto sync = m_container.notifier(vpn::blocklistSyncProvider);
    // The lambda holds the notifier and a copy of the domain, as the action may run on after the
    // caller's string is gone.
    run([sync, domain]() { return sync->unblock(domain); }, m_toasts ? m_toasts(page) : SettingsToast{});
}

void BlockedDomainsModel::setSync(bool on, QQuickItem *page)
{
    // Also ignores a request for the state already in force, so a switch that reports its own
    // value back starts nothing.
    if (m_busy || on == syncEnabled())
        return;
    const SettingsToast toast = m_toasts ? m_toasts(page) : SettingsToast{};
    if (!on) {
        auto sync = m_container.notifier(vpn::blocklistSyncProvider);
        run([sync]() { return sync->disable(); }, toast);
        return;
    }
    preview(toast);
}

QCoro::Task<> BlockedDomainsModel::preview(SettingsToast toast)
{
    QPointer<BlockedDomainsModel> self(this);
    // Busy from the counting on, so no other action can start between the preview and the answer.
    setBusy(true);
    auto sync = m_container.notifier(vpn::blocklistSyncProvider);
    vpn::BlocklistEnablePreview counts;
    try {
        counts = co_await sync->previewEnable();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[settings] blocklist preview failed: %1").arg(QString::fromUtf8(error.what()));
        // The toast does not depend on the model, so it is shown even if the page's model has
        // gone.
        if (toast)
            toast(l10n::tr().vpn().blocklist().failed(), ui::OstrelToastKind::Error, ui::kToastDuration);
        if (self)
            self->setBusy(false);
        co_return;
    }
    if (!self)
        co_return;
    // With 0 here and 12 in the account there is nothing to choose, so the lists are merged at
    // once. With 3 and 12 the page is asked.
    if (counts.localCount == 0 || counts.accountCount == 0) {
        // Cleared without a signal because run() sets it again before it first waits; the page
        // sees no idle moment in between.
        m_busy = false;
        auto enabling = run([sync]() { return sync->enable(true); }, toast);
        co_await std::move(enabling);
        co_return;
    }
    // Busy until the dialog answers.
    m_pendingToast = toast;
    // Set before the signal, so an answer given while it is being emitted is accepted.
    m_awaitingMerge = true;
    emit mergeAsked(counts.localCount, counts.accountCount);
}

void BlockedDomainsModel::answerMerge(const QString &answer)
{
    // Only the first answer to a question counts; later ones find the flag cleared.
    if (!m_awaitingMerge)
        return;
    m_awaitingMerge = false;
    const SettingsToast toast = std::exchange(m_pendingToast, {});
    auto sync = m_container.notifier(vpn::blocklistSyncProvider);
    // No signal yet: run() emits when it sets the flag again, and the dismissed case emits by
    // itself below. Without that emit the page would stay busy.
    m_busy = false;
    if (answer == QLatin1String("merge"))
        run([sync]() { return sync->enable(true); }, toast);
    else if (answer == QLatin1String("account"))
        run([sync]() { return sync->enable(false); }, toast);
    else
        emit changed();
}

// The action is taken by value, so the coroutine keeps the lambda and its captures alive until the
// awaited task ends.
QCoro::Task<> BlockedDomainsModel::run(std::function<QCoro::Task<>()> action, SettingsToast toast)
{
    QPointer<BlockedDomainsModel> self(this);
    setBusy(true);
    try {
        co_await action();
    } catch (const std::exception &error) {
        qWarning().noquote() << QStringLiteral("[settings] blocklist change failed: %1").arg(QString::fromUtf8(error.what()));
        if (toast)
            toast(l10n::tr().vpn().blocklist().failed(), ui::OstrelToastKind::Error, ui::kToastDuration);
    }
    // Reached after success and failure alike, which is what lets the next action start.
    if (self)
        self->setBusy(false);
}

}  // namespace ostrel::settings
