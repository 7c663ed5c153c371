#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "core/router/page_navigation.h"
#include "features/auth/application/one_shot_timer.h"

#include <models/ticket_models.h>

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::support {

// The route of one ticket's conversation.
QString ticketLocation(qint64 ticketId);

// Around the shell's content for as long as the shell is shown: polls the unread support
// replies every 60 s while the app is in the foreground (or its state is not known yet) and at
// once on each return to it, and announces each new staff reply once with a banner that hides
// after 6 s and leads to the ticket. No banner for the ticket on screen.
class SupportUnreadWatcherModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(int unreadCount READ unreadCount NOTIFY unreadCountChanged)
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY bannerChanged)
    // Changes with every new banner, so that a newer reply cross-fades from the older one.
    Q_PROPERTY(qint64 bannerKey READ bannerKey NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerSubject READ bannerSubject NOTIFY bannerChanged)

public:
    static constexpr std::chrono::milliseconds kPollInterval{60000};
    static constexpr std::chrono::milliseconds kBannerTime{6000};

    // The container and the lifecycle must outlive the model; the poll starts at once.
    SupportUnreadWatcherModel(core::ProviderContainer &container, core::PageNavigation navigation,
                              platform::AppLifecycle &lifecycle, auth::OneShotTimerFactory timers = auth::qtOneShotTimers(),
                              QObject *parent = nullptr);
    // The poll and the banner end with the watcher.
    ~SupportUnreadWatcherModel() override;

    int unreadCount() const { return int(m_unread); }
    bool bannerShown() const { return m_banner.has_value(); }
    qint64 bannerKey() const { return m_banner ? m_banner->replyId : 0; }
    QString bannerTitle() const;
    QString bannerSubject() const { return m_banner ? m_banner->subject : QString(); }
    const std::optional<api::TicketUnreadLatest> &banner() const { return m_banner; }

    // A tap: the banner goes and the ticket replaces the current location.
    Q_INVOKABLE void tapBanner();
    // A vertical swipe ended: upwards (a negative velocity) removes the banner.
    Q_INVOKABLE void swipeBanner(qreal velocityY);

signals:
    void unreadCountChanged();
    void bannerChanged();

private:
    void armPoll();
    void poll();
    void react(const std::optional<api::TicketUnread> &previous, const api::TicketUnread &next);
    void show(const api::TicketUnreadLatest &latest);
    void hide();

    core::ProviderContainer &m_container;
    core::PageNavigation m_navigation;
    platform::AppLifecycle &m_lifecycle;
    std::unique_ptr<auth::OneShotTimer> m_pollTimer;
    std::unique_ptr<auth::OneShotTimer> m_hideTimer;
    std::optional<api::TicketUnreadLatest> m_banner;
    qint64 m_unread = 0;
    core::Subscription m_unreadWatch;
};

}  // namespace ostrel::support
