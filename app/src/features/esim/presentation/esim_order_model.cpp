/*
 * Follows one eSIM order from payment to delivery by fetching it again and again, and turns the
 * last order received into the texts, steps, rows and cards of the progress and ready pages.
 * start() or a new order id begins a run; poll() fetches, stores the order, emits stateChanged and
 * arms a timer for the next poll until the order settles, time runs out or stop() is called. Each
 * run has its own stamp, so an answer or timer of an earlier run changes nothing. The getters
 * compute from the stored order on each call and keep no copies.
 */
#include "features/esim/presentation/esim_order_model.h"

#include "core/async/detail/outcome.h"
#include "features/esim/application/esim_providers.h"
#include "features/esim/domain/esim_format.h"
#include "features/esim/presentation/esim_texts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QUrl>
#include <QPointer>
#include <QVariantMap>

namespace ostrel::esim {

namespace {

using namespace std::chrono_literals;

// Both limits are in milliseconds and count from begin(), not from the creation of the model.
constexpr qint64 kSlowAfterMs = 120'000;
constexpr qint64 kGiveUpAfterMs = 600'000;

// The default clock: milliseconds since this call. The timer is shared, so copies of the returned
// function keep one start point.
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

// "—" for none, "…" and the last four characters of a longer text.
QString tailOf(const std::optional<QString> &text)
{
    // A text of four characters or fewer is shown whole: "0418" stays as it is, "INV-20418"
    // becomes "…0418".
    if (!text || text->isEmpty())
        return QStringLiteral("—");
    return text->size() > 4 ? QStringLiteral("…") + text->right(4) : *text;
}

// "Mar 4, 2026" in local time; "—" for none or an unreadable text.
QString dayOf(const std::optional<QString> &text)
{
    const QDateTime at = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    if (!at.isValid())
        return QStringLiteral("—");
    // The conversion comes before the date is taken, so the day can shift: 2026-03-04T23:30Z is
    // Mar 5 at UTC+2. Month keys count from 0, so March reads subscription.months.2.
    const QDate day = at.toLocalTime().date();
    const QString month = esimText(QStringLiteral("subscription.months.%1").arg(day.month() - 1));
    return month + QLatin1Char(' ') + QString::number(day.day()) + QStringLiteral(", ") + QString::number(day.year());
}

}  // namespace

// An elapsed time of 59,999 ms still gives 3 s; from 60,000 ms on it is 10 s.
std::chrono::milliseconds esimOrderPollDelay(std::chrono::milliseconds elapsed) { return elapsed >= 60s ? 10s : 3s; }

EsimOrderModel::EsimOrderModel(core::ProviderContainer &container, ui::UiTimerSource &timers, Elapsed clock,
                               QObject *parent)
    : QObject(parent), m_container(container), m_timers(timers), m_clock(clock ? std::move(clock) : steadyClock())
{
}

EsimOrderModel::~EsimOrderModel() { stop(); }

void EsimOrderModel::setOrderId(qint64 orderId)
{
    // Setting the same id again must not restart a run or blank the page.
    if (orderId == m_orderId)
        return;
    m_orderId = orderId;
    emit orderIdChanged();
    // Before start() the id is only stored. Afterwards the old run ends first, then its order and
    // flags are cleared and announced, so the page does not show the former order's cards under
    // the new id.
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

// Starts a fresh run, with the slow and give-up limits counted from now. m_active is set before
// poll(), which runs at once up to its first wait and checks the flag after it.
void EsimOrderModel::begin()
{
    const auto run = m_runs.bump();
    m_startedAt = m_clock();
    m_active = true;
    poll(run);
}

// Ends the run: the new stamp makes a fetch still under way drop its answer, and the waiting timer
// is released. m_started stays set, so start() does not resume; a new order id does.
void EsimOrderModel::stop()
{
    m_runs.bump();
    m_active = false;
    m_pending.reset();
}

QCoro::Task<> EsimOrderModel::poll(core::Generation::Stamp run)
{
    // The model can be destroyed while the fetch is awaited, and the coroutine then still resumes;
    // this pointer tells it so.
    QPointer<EsimOrderModel> self(this);
    const qint64 orderId = m_orderId;
    EsimOrderFetcher fetch;
    std::exception_ptr failure;
    try {
        fetch = m_container.read(esimOrderFetcherProvider);
    } catch (...) {
        // A provider that throws is treated like a failed fetch, so it too is tried again after
        // the delay.
        failure = std::current_exception();
    }
    core::detail::Outcome<api::OstrelEsimOrder> outcome;
    if (failure) {
        outcome.error = failure;
    } else {
        auto fetching = core::detail::captureOutcome(fetch(orderId));
        outcome = co_await std::move(fetching);
    }
    // The pointer is tested first, as the other two tests read members of the model.
    if (!self || !m_runs.isCurrent(run) || !m_active)
        co_return;

    if (!outcome.error) {
        m_order = outcome.take();
        m_failed = false;
        // A settled order ends the polling with no new timer. The owned eSIMs are invalidated
        // before the signal, so that list does not keep its contents from before the delivery.
        if (m_order->isSettled()) {
            m_active = false;
            unwatchEsimOrder(m_container, orderId);
            m_container.invalidate(myEsimsProvider);
            emit stateChanged();
            co_return;
        }
    } else {
        // An error counts as a failure only while no order has loaded. Later errors leave the last
        // order on the page, and polling goes on.
        m_failed = !m_order.has_value();
    }
    const qint64 elapsed = m_clock() - m_startedAt;
    m_slow = elapsed > kSlowAfterMs;
    emit stateChanged();
    // The limit is tested only after a fetch. A poll ending at 595,000 ms still waits 10 s and
    // fetches once more, and the run ends after that one, past 605,000 ms.
    if (elapsed >= kGiveUpAfterMs) {
        m_active = false;
        co_return;
    }
    // The callback tests the stamp and the flag again, as a slot of stateChanged may have stopped
    // the run just before this timer was armed.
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
    // A failed load takes precedence over the slow notice when both hold.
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
    // Any status other than "ready" and "failed" gets the partial title.
    return esimText(QStringLiteral("esim.order.ready.partialTitle"));
}

QVariantList EsimOrderModel::readyRows() const
{
    if (!m_order)
        return {};
    const api::OstrelEsimOrder &order = *m_order;
    return {
        row(esimText(QStringLiteral("esim.order.ready.order")), tailOf(order.invoiceNumber), order.invoiceNumber.has_value()),
        row(esimText(QStringLiteral("esim.order.ready.date")), dayOf(order.paidAt ? order.paidAt : order.createdAt)),
        row(esimText(QStringLiteral("esim.order.ready.items")), QString::number(order.quantity)),
        row(esimText(QStringLiteral("esim.order.ready.total")),
            esimMoney(order.totalCents, order.currency) +
                (order.currency.compare(QLatin1String("USD"), Qt::CaseInsensitive) == 0 ? QStringLiteral(" USD") : QString())),
    };
}

// At most one step is current: the first until the order is paid, also while none has loaded, then
// the second until it is ready. Once ready, none is.
QVariantList EsimOrderModel::steps() const
{
    const bool paid = m_order && m_order->paid;
    const bool ready = m_order && m_order->ready;
    const auto step = [](const char *key, const QString &text, bool done, bool current) {
        return QVariantMap{{QStringLiteral("key"), QString::fromLatin1(key)},
                           {QStringLiteral("text"), text},
                           {QStringLiteral("done"), done},
                           {QStringLiteral("current"), current}};
    };
    return {step("esim-step-paid", stepPaid(), paid, !paid), step("esim-step-preparing", stepPreparing(), ready, paid && !ready),
            step("esim-step-ready", stepReady(), ready, false)};
}

QVariantList EsimOrderModel::cards() const
{
    QVariantList tiles;
    if (!m_order)
        return tiles;
    const api::OstrelEsimOrder &order = *m_order;
    // A card can be installed only with the status "ready" and a valid ICCID; the status alone is
    // not enough.
    const auto usable = [](const api::OstrelEsimOrderCard &card) {
        return card.status == QLatin1String("ready") && card.iccid && isValidIccid(card.iccid->trimmed());
    };
    // The first usable card in list order is the one offered for this device. With none usable
    // this stays empty, equals no position, and no card is marked.
    std::optional<qint64> forYou;
    for (const api::OstrelEsimOrderCard &card : order.cards) {
        if (usable(card)) {
            forYou = card.position;
            break;
        }
    }
    QStringList planParts;
    for (const std::optional<QString> &part :
         {order.planName, order.planDataLabel,
          order.planValidityDays ? std::optional<QString>(esimText(QStringLiteral("esim.detail.validityDays"),
                                                                   {{QStringLiteral("days"), *order.planValidityDays}}))
                                 : std::nullopt}) {
        // Blank parts are left out, so the joined title has no stray separators. The title falls
        // back from nickname to plan parts to "—".
        if (part && !part->trimmed().isEmpty())
            planParts.append(part->trimmed());
    }
    for (const api::OstrelEsimOrderCard &card : order.cards) {
        const bool mine = forYou == card.position;
        const QString nickname = card.nickname.value_or(QString()).trimmed();
        const QString title = !nickname.isEmpty() ? nickname : planParts.isEmpty() ? QStringLiteral("—") : planParts.join(QStringLiteral(" · "));
        QString line = mine ? esimText(QStringLiteral("esim.order.ready.forYou"))
                            : esimText(QStringLiteral("esim.order.ready.esimN"), {{QStringLiteral("n"), card.position}});
        if (card.iccid && !card.iccid->trimmed().isEmpty())
            line = tailOf(card.iccid->trimmed()) + QStringLiteral(" · ") + line;
        QString note;
        if (!usable(card)) {
            // A "ready" card without a valid ICCID also counts as still being prepared. The refund
            // texts are left for the other cards: the amount if it is known, otherwise pending.
            if (card.status == QLatin1String("ready") || card.isWaiting())
                note = esimText(QStringLiteral("esim.order.ready.stillPreparing"));
            else if (card.refundCents)
                note = esimText(QStringLiteral("esim.order.ready.refunded"),
                                {{QStringLiteral("amount"), esimMoney(*card.refundCents, order.currency)}});
            else
                note = esimText(QStringLiteral("esim.order.ready.refundPending"));
        }
        const QString position = QString::number(card.position);
        tiles.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("esim-order-card-") + position},
                                 {QStringLiteral("position"), card.position},
                                 {QStringLiteral("title"), title},
                                 {QStringLiteral("line"), line},
                                 {QStringLiteral("ready"), usable(card)},
                                 {QStringLiteral("forYou"), mine},
                                 {QStringLiteral("installKey"), QStringLiteral("esim-install-here-") + position},
                                 {QStringLiteral("sendKey"), QStringLiteral("esim-send-qr-") + position},
                                 {QStringLiteral("installLabel"), esimText(QStringLiteral("esim.order.ready.installHere"))},
                                 {QStringLiteral("sendLabel"), esimText(mine ? QStringLiteral("esim.order.ready.otherDevice")
                                                                             : QStringLiteral("esim.order.ready.sendQr"))},
                                 {QStringLiteral("note"), note}});
    }
    return tiles;
}

QString EsimOrderModel::cardsCaption() const { return esimText(QStringLiteral("esim.order.ready.yourEsims")).toUpper(); }

// Finds the card by its position field, not its index in the list. Without a match that has a
// valid ICCID, nothing is pushed.
void EsimOrderModel::installCard(int position, bool qr)
{
    if (!m_order)
        return;
    for (const api::OstrelEsimOrderCard &card : m_order->cards) {
        if (card.position != position || !card.iccid || !isValidIccid(card.iccid->trimmed()))
            continue;
        emit push(esimOwnedLocation(card.iccid->trimmed(), QStringLiteral("/install") + (qr ? QStringLiteral("?qr=1") : QString())));
        return;
    }
}

void EsimOrderModel::copyOrderNumber()
{
    if (!m_order || !m_order->invoiceNumber)
        return;
    esimSystemClipboard()(*m_order->invoiceNumber);
    emit toast(esimText(QStringLiteral("esimLive.manage.orderCopied")));
}

QString EsimOrderModel::doneLabel() const { return esimText(QStringLiteral("esim.order.ready.done")); }

}  // namespace ostrel::esim
