/*
 * Keeps the unread count current and announces new staff replies. A timer that arms itself again
 * and each return to the foreground call poll, which only starts a refresh. The answer comes back
 * through the provider subscription to react, which updates the count, invalidates the ticket list
 * and shows a banner for a reply not yet claimed. A second timer takes the banner down.
 */
#include "features/support/presentation/support_unread_watcher.h"

#include "features/support/application/support_announcements.h"
#include "features/support/application/support_providers.h"
#include "l10n/translations.h"

namespace ostrel::support {

QString ticketLocation(qint64 ticketId) { return QStringLiteral("/settings/support/ticket/%1").arg(ticketId); }

SupportUnreadWatcherModel::SupportUnreadWatcherModel(core::ProviderContainer &container, core::PageNavigation navigation,
                                                     platform::AppLifecycle &lifecycle, auth::OneShotTimerFactory timers,
                                                     QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_lifecycle(lifecycle)
{
    const auto make = timers ? timers : auth::qtOneShotTimers();
    m_pollTimer = make();
    m_hideTimer = make();
    // Read before listening, so that react has a count to compare the first change with.
    m_unread = m_container.read(ticketsUnreadProvider).count;
    m_unreadWatch = m_container.listen(
        ticketsUnreadProvider,
        [this](const std::optional<api::TicketUnread> &previous, const api::TicketUnread &next) { react(previous, next); });
    connect(&m_lifecycle, &platform::AppLifecycle::stateChanged, this, [this](platform::AppLifecycleState state) {
        if (state == platform::AppLifecycleState::Resumed)
            poll();
    });
    // The first tick comes after a whole interval: the unread state refreshes itself on sign-in.
    armPoll();
}

SupportUnreadWatcherModel::~SupportUnreadWatcherModel()
{
    // Both timer callbacks capture this, so neither may fire after the destructor.
    m_pollTimer->cancel();
    m_hideTimer->cancel();
}

void SupportUnreadWatcherModel::armPoll()
{
    m_pollTimer->start(kPollInterval, [this] {
        // A tick in the background skips the request but still arms the next one, so polling goes
        // on by itself later.
        if (!m_lifecycle.state() || m_lifecycle.isResumed())
            poll();
        armPoll();
    });
}

void SupportUnreadWatcherModel::poll() { m_container.notifier(ticketsUnreadProvider)->refresh(); }

void SupportUnreadWatcherModel::react(const std::optional<api::TicketUnread> &previous, const api::TicketUnread &next)
{
    if (next.count != m_unread) {
        m_unread = next.count;
        emit unreadCountChanged();
    }
    // Checked after the count, so that a sign-out still brings the count to 0.
    if (!next.latest)
        return;
    // The ticket list and its new-reply marks reload when the count moved.
    if (!previous || previous->count != next.count)
        m_container.invalidate(ticketsListProvider);
    const api::TicketUnreadLatest latest = *next.latest;
    // Equal answers arrive here too, so without the claim the same reply would raise its banner
    // again with each poll.
    if (!m_container.read(supportAnnouncementsProvider)->claim(latest.replyId))
        return;
    // The user is looking at that ticket: the reply stays claimed without a banner.
    if (m_navigation.currentPath && m_navigation.currentPath() == ticketLocation(latest.ticketId))
        return;
    show(latest);
}

void SupportUnreadWatcherModel::show(const api::TicketUnreadLatest &latest)
{
    m_banner = latest;
    m_hideTimer->start(kBannerTime, [this] { hide(); });
    emit bannerChanged();
}

void SupportUnreadWatcherModel::hide()
{
    // Also reached by tap and swipe, where the pending timer would otherwise take down a later
    // banner early.
    m_hideTimer->cancel();
    if (!m_banner)
        return;
    m_banner.reset();
    emit bannerChanged();
}

QString SupportUnreadWatcherModel::bannerTitle() const { return l10n::tr().support().ticket().bannerTitle(); }

void SupportUnreadWatcherModel::tapBanner()
{
    if (!m_banner)
        return;
    // Copied first, because hide resets m_banner.
    const qint64 ticketId = m_banner->ticketId;
    hide();
    if (m_navigation.go)
        m_navigation.go(ticketLocation(ticketId));
}

void SupportUnreadWatcherModel::swipeBanner(qreal velocityY)
{
    // A velocity of -300 hides the banner; 0 or 300 leaves it to its timer.
    if (velocityY < 0)
        hide();
}

}  // namespace ostrel::support
