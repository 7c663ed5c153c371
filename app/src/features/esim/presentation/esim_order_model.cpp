#include "features/esim/presentation/esim_order_model.h"

#include "core/async/detail/outcome.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QVariantMap>

namespace ostrel::esim {

namespace {

using namespace std::chrono_literals;

constexpr qint64 kSlowAfterMs = 120'000;
constexpr qint64 kGiveUpAfterMs = 600'000;

EsimOrderModel::Elapsed steadyClock()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed(); };
}

QVariantMap row(const QString &label, const QString &value, bool copyable = false)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}, {QStringLiteral("copyable"), copyable}};
}

}  // namespace

std::chrono::milliseconds esimOrderPollDelay(std::chrono::milliseconds elapsed) { return elapsed >= 60s ? 10s : 3s; }

EsimOrderModel::EsimOrderModel(core::ProviderContainer &container, ui::UiTimerSource &timers, Elapsed clock,
                               QObject *parent)
    : QObject(parent), m_container(container), m_timers(timers), m_clock(clock ? std::move(clock) : steadyClock())
{
}

EsimOrderModel::~EsimOrderModel() { stop(); }

void EsimOrderModel::setOrderId(qint64 orderId)
{
    if (orderId == m_orderId)
        return;
    m_orderId = orderId;
    emit orderIdChanged();
    if (m_started) {
        stop();
        m_order.reset();
        m_failed = false;
        m_slow = false;
        emit stateChanged();
        begin();
    }
}

void EsimOrderModel::start()
{
    if (m_started)
        return;
    m_started = true;
    begin();
}

void EsimOrderModel::begin()
{
    const auto run = m_runs.bump();
    m_startedAt = m_clock();
    m_active = true;
    poll(run);
}

void EsimOrderModel::stop()
{
    m_runs.bump();
    m_active = false;
    m_pending.reset();
}

QCoro::Task<> EsimOrderModel::poll(core::Generation::Stamp run)
{
    QPointer<EsimOrderModel> self(this);
    const qint64 orderId = m_orderId;
    EsimOrderFetcher fetch;
    std::exception_ptr failure;
    try {
        fetch = m_container.read(esimOrderFetcherProvider);
    } catch (...) {
        failure = std::current_exception();
    }
    core::detail::Outcome<api::OstrelEsimOrder> outcome;
    if (failure) {
        outcome.error = failure;
    } else {
        auto fetching = core::detail::captureOutcome(fetch(orderId));
        outcome = co_await std::move(fetching);
    }
    if (!self || !m_runs.isCurrent(run) || !m_active)
        co_return;

    if (!outcome.error) {
        m_order = outcome.take();
        m_failed = false;
        if (m_order->isSettled()) {
            m_active = false;
            unwatchEsimOrder(m_container, orderId);
            m_container.invalidate(myEsimsProvider);
            emit stateChanged();
            co_return;
        }
    } else {
        m_failed = !m_order.has_value();
    }
    const qint64 elapsed = m_clock() - m_startedAt;
    m_slow = elapsed > kSlowAfterMs;
    emit stateChanged();
    if (elapsed >= kGiveUpAfterMs) {
        m_active = false;
        co_return;
    }
    m_pending = m_timers.start(esimOrderPollDelay(std::chrono::milliseconds(elapsed)), [this, run] {
        if (m_runs.isCurrent(run) && m_active)
            poll(run);
    });
}

QString EsimOrderModel::title() const
{
    return esimText(many() ? QStringLiteral("esim.order.progress.titleMany") : QStringLiteral("esim.order.progress.title"));
}
QString EsimOrderModel::subtitle() const { return esimText(QStringLiteral("esim.order.progress.subtitle")); }
QString EsimOrderModel::stepPaid() const { return esimText(QStringLiteral("esim.order.progress.stepPaid")); }
QString EsimOrderModel::stepPreparing() const
{
    return esimText(many() ? QStringLiteral("esim.order.progress.stepPreparingMany")
                           : QStringLiteral("esim.order.progress.stepPreparing"));
}
QString EsimOrderModel::stepReady() const { return esimText(QStringLiteral("esim.order.progress.stepReady")); }

QString EsimOrderModel::statusLine() const
{
    if (m_failed)
        return esimText(QStringLiteral("esim.order.progress.loadFailed"));
    if (m_slow)
        return esimText(QStringLiteral("esim.order.progress.slow"));
    return {};
}

QString EsimOrderModel::readyTitle() const
{
    if (!m_order)
        return {};
    if (m_order->status == QLatin1String("ready"))
        return esimText(QStringLiteral("esim.order.ready.title"));
    if (m_order->status == QLatin1String("failed"))
        return esimText(QStringLiteral("esim.order.ready.failedTitle"));
    return esimText(QStringLiteral("esim.order.ready.partialTitle"));
}

QVariantList EsimOrderModel::readyRows() const
{
    if (!m_order)
        return {};
    const api::OstrelEsimOrder &order = *m_order;
    return {
        row(esimText(QStringLiteral("esim.order.ready.order")), order.invoiceNumber.value_or(QString::number(m_orderId)), true),
        row(esimText(QStringLiteral("esim.order.ready.date")), order.paidAt.value_or(order.createdAt.value_or(QString()))),
        row(esimText(QStringLiteral("esim.order.ready.items")), QString::number(order.quantity)),
        row(esimText(QStringLiteral("esim.order.ready.total")), esimMoney(order.totalCents, order.currency)),
    };
}

QString EsimOrderModel::doneLabel() const { return esimText(QStringLiteral("esim.order.ready.done")); }

}  // namespace ostrel::esim
