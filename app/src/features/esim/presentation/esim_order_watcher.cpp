/*
 * Checks the watched eSIM orders in the background and raises a short banner when one settles. A
 * change in the watched list switches a repeating tick on or off, and each foreground tick starts
 * a pass over the list unless the previous pass is still running. The pass awaits one fetch at a
 * time, so the model may be destroyed or the list may change between two orders, and both are
 * looked at again after each wait. Failures feed a per-order backoff that makes later passes leave
 * that order out for a while.
 */
#include "features/esim/presentation/esim_order_watcher.h"

#include "features/esim/presentation/esim_texts.h"

#include <exceptions.h>

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <array>
#include <iterator>

namespace ostrel::esim {

// The previous failure count picks the wait and is capped at index 3. Counts 0, 1, 2 and 3 give 2,
// 4, 8 and 12 ticks, and a count of 7 still gives 12.
void EsimOrderBackoff::failed(qint64 orderId)
{
    static constexpr std::array<int, 4> kSkips{2, 4, 8, 12};
    const int n = m_failures.value(orderId);
    m_failures.insert(orderId, n + 1);
    m_skips.insert(orderId, kSkips[std::size_t(std::min(n, 3))]);
}

void EsimOrderBackoff::retain(const EsimOrderIds &ids)
{
    for (QHash<qint64, int> *map : {&m_failures, &m_skips}) {
        // erase() already returns the following entry, so the iterator moves on exactly once on
        // either branch.
        for (auto it = map->begin(); it != map->end();)
            it = ids.contains(it.key()) ? std::next(it) : map->erase(it);
    }
}

// Changes the count, so call it once per order and tick. After a first failure the count is 2: the
// next tick lowers it to 1 and returns false, the one after removes it and returns true.
bool EsimOrderBackoff::due(qint64 orderId)
{
    const int skips = m_skips.value(orderId);
    if (skips > 1) {
        m_skips.insert(orderId, skips - 1);
        return false;
    }
    m_skips.remove(orderId);
    return true;
}

void EsimOrderBackoff::clear(qint64 orderId)
{
    m_failures.remove(orderId);
    m_skips.remove(orderId);
}

QString esimOrderLocation(qint64 orderId) { return QStringLiteral("/esim/orders/%1").arg(orderId); }

EsimOrderWatcherModel::EsimOrderWatcherModel(core::ProviderContainer &container, EsimNavigation navigation,
                                             platform::AppLifecycle &lifecycle, ui::UiTimerSource &timers, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_lifecycle(lifecycle), m_timers(timers)
{
    // Firing at once picks up orders that were already watched before the model existed.
    m_watched = m_container.listen(
        esimWatchedOrdersProvider, [this](const EsimOrderIds &ids) { onWatched(ids); }, {.fireImmediately = true});
}

EsimOrderWatcherModel::~EsimOrderWatcherModel()
{
    *m_shown = false;
    // A running check() holds its own copy of the flag cleared above and stops at its next
    // stillOn().
    m_tickTimer.reset();
    m_hideTimer.reset();
}

void EsimOrderWatcherModel::onWatched(const EsimOrderIds &ids)
{
    // Only a change between empty and not empty matters here. An order added to a running watch
    // needs no new timer, since check() reads the list afresh.
    if (ids.isEmpty() == !m_active)
        return;
    m_active = !ids.isEmpty();
    if (m_active)
        arm();
    else
        m_tickTimer.reset();
    emit activeChanged();
}

void EsimOrderWatcherModel::arm()
{
    m_tickTimer = m_timers.start(kTick, [this] {
        // The next tick is armed first, so the rhythm goes on even when this one is skipped.
        arm();
        tick();
    });
}

bool EsimOrderWatcherModel::foreground() const
{
    const auto state = m_lifecycle.state();
    // A state that is not known yet counts as foreground.
    return !state || *state == platform::AppLifecycleState::Resumed || *state == platform::AppLifecycleState::Inactive;
}

QString EsimOrderWatcherModel::topLocation() const
{
    return m_navigation.topLocation ? m_navigation.topLocation() : QString();
}

void EsimOrderWatcherModel::tick()
{
    if (!foreground() || m_busy)
        return;
    m_busy = true;
    check();
}

QCoro::Task<> EsimOrderWatcherModel::check()
{
    // The model can go away during the co_await, so what is needed afterwards is held in locals: a
    // guarded pointer, the shared flag and the container, which outlives the model.
    QPointer<EsimOrderWatcherModel> self(this);
    const std::shared_ptr<bool> shown = m_shown;
    core::ProviderContainer &container = m_container;
    const auto stillOn = [&] { return self && *shown && m_active; };
    try {
        const EsimOrderIds ids = container.read(esimWatchedOrdersProvider);
        m_backoff.retain(ids);
        for (qint64 id : ids) {
            if (!stillOn())
                break;
            // The page test comes first, so an order whose page is on top does not use up its skip
            // count.
            if (topLocation() == esimOrderLocation(id) || !m_backoff.due(id))
                continue;
            const EsimOrderFetcher fetch = container.read(esimOrderFetcherProvider);
            auto fetching = core::detail::captureOutcome(fetch(id));
            core::detail::Outcome<api::OstrelEsimOrder> outcome = co_await std::move(fetching);
            if (!stillOn())
                break;
            if (!outcome.error) {
                // The order may have been unwatched while the fetch ran, for example by its own
                // page. It then gets no banner.
                if (!container.read(esimWatchedOrdersProvider).contains(id))
                    continue;
                m_backoff.clear(id);
                if (outcome.take().isSettled()) {
                    unwatchEsimOrder(container, id);
                    container.invalidate(myEsimsProvider);
                    if (self && topLocation() != esimOrderLocation(id))
                        showBanner(id);
                }
                continue;
            }
            try {
                std::rethrow_exception(outcome.error);
            } catch (const api::OstrelApiException &error) {
                // These two statuses drop the order without a banner. Other API errors, such as a
                // 500, only lengthen its wait.
                if (error.status() == 404 || error.status() == 403) {
                    unwatchEsimOrder(container, id);
                    m_backoff.clear(id);
                    continue;
                }
                m_backoff.failed(id);
            } catch (...) {
                // Transport errors and the signed-out refusal: try again later.
                m_backoff.failed(id);
            }
        }
    } catch (const std::exception &error) {
        qWarning().noquote() << "[esim/order-watcher] check failed:" << error.what();
    } catch (...) {
        qWarning().noquote() << "[esim/order-watcher] check failed";
    }
    // Reached after exceptions too. Otherwise m_busy would stay set and block every later tick.
    if (self)
        m_busy = false;
}

void EsimOrderWatcherModel::showBanner(qint64 orderId)
{
    m_bannerOrder = orderId;
    // A second settled order takes over the banner and gets the full time again.
    m_hideTimer = m_timers.start(kBannerTime, [this] { hideBanner(); });
    emit bannerChanged();
}

void EsimOrderWatcherModel::hideBanner()
{
    m_hideTimer.reset();
    if (!m_bannerOrder)
        return;
    m_bannerOrder.reset();
    emit bannerChanged();
}

QString EsimOrderWatcherModel::bannerKey() const
{
    return m_bannerOrder ? QStringLiteral("esim-ready-banner-%1").arg(*m_bannerOrder) : QString();
}

QString EsimOrderWatcherModel::bannerTitle() const { return esimText(QStringLiteral("esim.order.banner.title")); }
QString EsimOrderWatcherModel::bannerBody() const { return esimText(QStringLiteral("esim.order.banner.body")); }

void EsimOrderWatcherModel::tapBanner()
{
    if (!m_bannerOrder)
        return;
    // Copied first, because hideBanner() empties m_bannerOrder.
    const qint64 orderId = *m_bannerOrder;
    hideBanner();
    if (m_navigation.go)
        m_navigation.go(esimOrderLocation(orderId));
}

}  // namespace ostrel::esim
