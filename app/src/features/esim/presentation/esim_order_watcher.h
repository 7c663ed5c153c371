#pragma once

// A Qt header first: moc cannot parse some standard headers that come before one.
#include <QObject>

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/presentation/esim_plan_models.h"
#include "ui/ostrel/widgets/ui_timer.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace ostrel::esim {

// Per order, the checks in a row that failed and the ticks to wait before the next one:
// 2, 4, 8, then 12 ticks after the first, second, third and every further failure.
class EsimOrderBackoff {
public:
    void failed(qint64 orderId);
    // Forgets the orders no longer watched.
    void retain(const EsimOrderIds &ids);
    // Counts a tick for the order: true when it is due now (its skip count is used up).
    bool due(qint64 orderId);
    void clear(qint64 orderId);

    int failures(qint64 orderId) const { return m_failures.value(orderId); }
    int skips(qint64 orderId) const { return m_skips.value(orderId); }

private:
    QHash<qint64, int> m_failures;
    QHash<qint64, int> m_skips;
};

// "/esim/orders/<id>", the order's own page.
QString esimOrderLocation(qint64 orderId);

// Around the shell's content for as long as the shell is shown: while orders are watched,
// checks each every 5 s in the foreground (one check at a time, one order after the other, in
// the order they were added, backing off per order after failures), forgets the ones the
// server no longer shows and announces a settled one with a banner for 8 s. The order whose
// page is on top polls by itself and is skipped.
class EsimOrderWatcherModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool bannerShown READ bannerShown NOTIFY bannerChanged)
    // "esim-ready-banner-<id>": each order gets a fresh banner.
    Q_PROPERTY(QString bannerKey READ bannerKey NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerTitle READ bannerTitle NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerBody READ bannerBody NOTIFY bannerChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    static constexpr std::chrono::milliseconds kTick{5000};
    static constexpr std::chrono::milliseconds kBannerTime{8000};

    // The container, the lifecycle and the timers must outlive the model.
    EsimOrderWatcherModel(core::ProviderContainer &container, EsimNavigation navigation, platform::AppLifecycle &lifecycle,
                          ui::UiTimerSource &timers, QObject *parent = nullptr);
    ~EsimOrderWatcherModel() override;

    bool active() const { return m_active; }
    bool bannerShown() const { return m_bannerOrder.has_value(); }
    std::optional<qint64> bannerOrder() const { return m_bannerOrder; }
    QString bannerKey() const;
    QString bannerTitle() const;
    QString bannerBody() const;
    const EsimOrderBackoff &backoff() const { return m_backoff; }

    // A tap: the banner goes and the order's page replaces the current location.
    Q_INVOKABLE void tapBanner();

signals:
    void bannerChanged();
    void activeChanged();

private:
    void onWatched(const EsimOrderIds &ids);
    void arm();
    void tick();
    QCoro::Task<> check();
    bool foreground() const;
    QString topLocation() const;
    void showBanner(qint64 orderId);
    void hideBanner();

    core::ProviderContainer &m_container;
    EsimNavigation m_navigation;
    platform::AppLifecycle &m_lifecycle;
    ui::UiTimerSource &m_timers;
    EsimOrderBackoff m_backoff;
    bool m_active = false;
    bool m_busy = false;
    std::shared_ptr<bool> m_shown = std::make_shared<bool>(true);
    std::optional<qint64> m_bannerOrder;
    std::unique_ptr<ui::UiTimerHandle> m_tickTimer;
    std::unique_ptr<ui::UiTimerHandle> m_hideTimer;
    core::Subscription m_watched;
};

}  // namespace ostrel::esim
