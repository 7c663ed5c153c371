/*
 * Drives one SMS conversation, either an existing thread or a new one to a given number. Changes
 * in the watched messages, threads, status, wallet and actions all lead to one reload, which
 * copies the values into members, follows a rate for international numbers, rebuilds the bubbles
 * if needed and signals the page. The getters then derive what is shown from those members.
 * Sending and marking as read are coroutines that may outlive the model, so they check that it
 * still exists before using it again.
 */
#include "features/call/presentation/call_sms_thread_model.h"

#include "features/call/presentation/call_last_value.h"
#include "features/call/application/call_providers.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_texts.h"
#include "l10n/country_names.h"

#include <QPointer>
#include <QUrl>

namespace ostrel::call {

namespace {

// No code gives an empty name; a code without a known name is shown as it is.
QString countryName(const std::optional<QString> &code)
{
    if (!code || code->isEmpty())
        return {};
    return l10n::CountryNames::of(*code).value_or(*code);
}

}  // namespace

bool callWalletCovers(const CallWallet &wallet, const std::optional<qint64> &price)
{
    // A wallet without a price for this is not blocked when it has money and no debt.
    return wallet.covers(price.value_or(1));
}

// Puts a heading before the first message of each day. Messages at 23:50, 00:10 the next day and
// 09:00 that day give heading, bubble, heading, bubble, bubble. The input is expected in time
// order: a day that came back later would get a second heading with the same id.
QVariantList callBubbleItems(const QList<SmsMessage> &messages, const QDateTime &now)
{
    QVariantList items;
    QDate previous;
    for (const SmsMessage &message : messages) {
        // Days are compared in local time, so the break falls at the user's midnight.
        const QDate day = message.createdAt.toLocalTime().date();
        if (items.isEmpty() || day != previous) {
            items.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("day")},
                                     {QStringLiteral("id"), QStringLiteral("day-") + day.toString(Qt::ISODate)},
                                     {QStringLiteral("text"), callDayText(message.createdAt, now).toUpper()},
                                     {QStringLiteral("outbound"), false}});
        }
        previous = day;
        items.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("bubble")},
                                 {QStringLiteral("id"), message.id},
                                 {QStringLiteral("text"), message.body},
                                 {QStringLiteral("outbound"), message.outbound}});
    }
    return items;
}

CallSmsThreadModel::CallSmsThreadModel(core::ProviderContainer &container, CallPlatform platform, QString threadId,
                                       std::optional<QString> to, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_threadId(std::move(threadId)),
      m_to(to && !to->isEmpty() ? to : std::nullopt), m_bubbles(new ui::KeyedRows<ui::OstrelMapRow>(this))
{
    // The callback ignores the value it is given and reads all sources again. It captures this
    // object, so the subscriptions are kept in a member and end with it.
    auto changed = [this](const auto &) { reload(); };
    // A new conversation has no messages to load yet, so that provider is neither watched nor
    // read.
    if (!isNew())
        m_watches.push_back(m_container.listen(smsMessagesProvider(m_threadId), changed));
    m_watches.push_back(m_container.listen(smsThreadsProvider, changed));
    m_watches.push_back(m_container.listen(callStatusProvider, changed));
    m_watches.push_back(m_container.listen(callWalletProvider, changed));
    m_watches.push_back(m_container.listen(callUiActionsProvider, changed));
    // The first load is made by hand, so that the getters have values before a source changes.
    reload();
}

CallSmsThreadModel::~CallSmsThreadModel() = default;

void CallSmsThreadModel::reload()
{
    if (!isNew())
        m_messages = m_container.read(smsMessagesProvider(m_threadId));
    // Threads and wallet must be in place before the rate is followed, because the destination is
    // looked up in the one and the other must be loaded.
    m_threads = callLastValue(m_container.read(smsThreadsProvider));
    m_status = callLastValue(m_container.read(callStatusProvider));
    m_wallet = callLastValue(m_container.read(callWalletProvider));
    m_hasActions = m_container.read(callUiActionsProvider) != nullptr;
    followRate();
    syncBubbles();
    // Marks the thread as read once in the life of the model, and not before the messages, the
    // thread and the actions are all there. The flag is set before the call because marking bumps
    // the refresh counter, and the reload that can follow would otherwise mark again without end.
    if (!m_markedRead && !isNew() && m_hasActions && state() == QLatin1String("ready")) {
        m_markedRead = true;
        markRead();
    }
    emit changed();
}

std::optional<QString> CallSmsThreadModel::destination() const
{
    if (isNew())
        return m_to;
    const SmsThread *shown = thread();
    return shown ? shown->number : std::nullopt;
}

// Keeps at most one rate subscription, for the current destination. It needs a loaded wallet and
// an international number; when either goes, the watch and the rate are dropped together so that
// an old price cannot linger.
void CallSmsThreadModel::followRate()
{
    const std::optional<QString> to = destination();
    const bool wanted = to && !to->isEmpty() && m_wallet && m_wallet->loaded && isInternationalDial(*to);
    if (!wanted) {
        m_rateWatch = {};
        m_rateFor.reset();
        m_rate.reset();
        return;
    }
    // Reloads are frequent, so an unchanged destination keeps its subscription and its rate.
    if (m_rateFor == to)
        return;
    m_rateFor = to;
    // The answer comes with the listener's value: reading the member again while it tells
    // its listeners is not safe.
    const auto member = destinationRateProvider(DestinationRateArgs{QStringLiteral("sms"), *to});
    m_rateWatch = m_container.listen(member, [this](const core::AsyncValue<DestinationRate> &next) {
        m_rate = callLastValue(next);
        emit changed();
    });
    // Takes whatever is known now; this also replaces the rate of the previous destination.
    m_rate = callLastValue(m_container.read(member));
}

// The pointer leads into the member list, so it is good only until the next reload replaces that
// list.
const SmsThread *CallSmsThreadModel::thread() const
{
    if (!m_threads)
        return nullptr;
    for (const SmsThread &thread : *m_threads) {
        if (thread.id == m_threadId)
            return &thread;
    }
    return nullptr;
}

QString CallSmsThreadModel::state() const
{
    if (isNew())
        return m_to ? QStringLiteral("new") : QStringLiteral("notFound");
    // A value is tested before an error, so a failed refresh leaves a loaded conversation on
    // screen. The value is itself optional: an empty one means not found, and "ready" also needs
    // the thread in the list.
    if (m_messages.hasValue()) {
        return m_messages.value().has_value() && thread() ? QStringLiteral("ready") : QStringLiteral("notFound");
    }
    if (m_messages.hasError())
        return QStringLiteral("error");
    return QStringLiteral("loading");
}

QVariantMap CallSmsThreadModel::loadError() const
{
    // Matches the order used for the state: while older messages are still held, no error is
    // shown.
    if (!m_messages.hasError() || m_messages.hasValue())
        return {};
    return callLoadErrorView(m_messages.error()).toVariant();
}

QVariantMap CallSmsThreadModel::header() const
{
    SmsThread shown;
    if (isNew()) {
        shown.id = QStringLiteral("new");
        shown.displayName = m_to.value_or(QString());
        shown.number = m_to;
    } else if (const SmsThread *found = thread()) {
        shown = *found;
    }
    const QString title = formatCallNumber(shown.displayName);
    const QString number = shown.number ? formatCallNumber(*shown.number) : QString();
    // The subtitle is dropped when it would repeat the title. A thread named "Ana" shows the
    // number below, while one named by its number shows it once.
    return {
        {QStringLiteral("title"), title},
        {QStringLiteral("initials"), callInitials(shown.displayName)},
        {QStringLiteral("subtitle"), !number.isEmpty() && number != title ? number : QString()},
    };
}

void CallSmsThreadModel::syncBubbles(bool texts)
{
    QList<SmsMessage> messages;
    if (!isNew() && m_messages.hasValue() && m_messages.value())
        messages = *m_messages.value();
    const QDateTime now = m_platform.currentTime();
    // Today's date is compared along with the messages, since the day headings are worded relative
    // to now: after midnight the same messages need new headings.
    auto from = std::make_pair(messages, now.toLocalTime().date());
    if (!texts && from == m_bubblesFrom)
        return;
    QList<ui::OstrelMapRow> rows;
    const QVariantList items = callBubbleItems(messages, now);
    rows.reserve(items.size());
    for (const QVariant &item : items) {
        QVariantMap entry = item.toMap();
        QString key = entry.value(QStringLiteral("id")).toString();
        // The item's id serves as the row's key, so bubbles and headings need ids that differ
        // within the list.
        rows.append(ui::OstrelMapRow{std::move(key), std::move(entry)});
    }
    m_bubblesFrom = std::move(from);
    m_bubbles->update(std::move(rows));
}

QVariantList CallSmsThreadModel::bubbleItems() const
{
    QVariantList items;
    for (const ui::OstrelMapRow &row : m_bubbles->rows())
        items.append(row.row);
    return items;
}

void CallSmsThreadModel::retranslate()
{
    // Day headings hold text already translated, so the rows must be rebuilt even though the
    // messages and the date are the same.
    syncBubbles(true);
    emit changed();
}

QStringList CallSmsThreadModel::liveKeys() const
{
    if (isNew())
        return {};
    return {QStringLiteral("thread:") + m_threadId, QStringLiteral("threads"), QStringLiteral("wallet")};
}

std::optional<QString> CallSmsThreadModel::refusal() const
{
    if (!m_rate || !m_rate->refusal)
        return std::nullopt;
    // A refusal without a line of its own still gives the no-price text, so a refused destination
    // never ends up with an empty reason.
    return callReasonLine(m_rate->refusal).value_or(callText(QStringLiteral("call.reasons.noPrice")));
}

std::optional<qint64> CallSmsThreadModel::pricePerMessage() const
{
    // The destination's own rate goes before the wallet's general SMS price: with 50000 and 8000
    // micros the result is 50000. While the rate is missing or refused, the wallet's price is
    // used.
    if (m_rate && !m_rate->refusal && m_rate->callRate)
        return m_rate->callRate->priceMicros;
    if (m_wallet && m_wallet->loaded)
        return m_wallet->smsPriceMicros;
    return std::nullopt;
}

bool CallSmsThreadModel::covered() const
{
    // An unloaded wallet counts as covering the message, so that neither the block nor the top-up
    // hint appears before the balance is known.
    if (!m_wallet || !m_wallet->loaded)
        return true;
    return callWalletCovers(*m_wallet, pricePerMessage());
}

bool CallSmsThreadModel::sendEnabled() const
{
    // The sending flag is part of this test, so a second tap during a send does nothing.
    return m_hasActions && !m_sending && covered() && !refusal() && !m_text.trimmed().isEmpty();
}

QVariantMap CallSmsThreadModel::composer() const
{
    const CallNumber *from = m_status ? m_status->selectedNumber() : nullptr;
    QString fromText;
    if (from) {
        fromText = formatCallNumber(from->phoneNumber);
        if (m_wallet && m_wallet->loaded && m_wallet->balanceMicros)
            fromText += QStringLiteral(" · ") + formatCallMoney(*m_wallet->balanceMicros, m_wallet->currency);
    }
    QString price;
    // A refusal hides the price, because the price getter would still return the wallet's general
    // one here.
    if (const auto perMessage = pricePerMessage(); perMessage && !refusal()) {
        const QString currency = m_wallet ? m_wallet->currency : QStringLiteral("USD");
        const QString amount = formatCallRate(*perMessage, currency);
        if (m_rate && m_rate->callRate && !m_rate->refusal)
            price = callText(QStringLiteral("call.wallet.perMessageTo"),
                             {{QStringLiteral("price"), amount}, {QStringLiteral("country"), countryName(m_rate->callRate->country)}});
        else
            price = callText(QStringLiteral("call.wallet.perMessage"), {{QStringLiteral("price"), amount}});
    }
    // "notYet" and "topUp" exclude each other: without actions only the first can be true, so a
    // top-up is not offered then.
    return {
        {QStringLiteral("fromShown"), from != nullptr},
        {QStringLiteral("fromCaption"), callText(QStringLiteral("call.sms.from"))},
        {QStringLiteral("fromCountry"), from ? from->country : QString()},
        {QStringLiteral("fromText"), fromText},
        {QStringLiteral("sendEnabled"), sendEnabled()},
        {QStringLiteral("refusal"), refusal().value_or(QString())},
        {QStringLiteral("price"), price},
        {QStringLiteral("notYet"), !m_hasActions},
        {QStringLiteral("topUp"), m_hasActions && !covered()},
    };
}

QVariantMap CallSmsThreadModel::texts() const
{
    return {
        {QStringLiteral("back"), callText(QStringLiteral("common.back"))},
        {QStringLiteral("call"), callText(QStringLiteral("call.keypad.call"))},
        {QStringLiteral("message"), callText(QStringLiteral("call.sms.message"))},
        {QStringLiteral("send"), callText(QStringLiteral("call.sms.send"))},
        {QStringLiteral("notFound"), callText(QStringLiteral("call.sms.notFound"))},
        {QStringLiteral("notYet"), callText(QStringLiteral("featureUnavailable.title"))},
        {QStringLiteral("topUp"), callText(QStringLiteral("call.wallet.topUpToText"))},
        {QStringLiteral("retry"), callText(QStringLiteral("common.retry"))},
    };
}

void CallSmsThreadModel::setText(const QString &text)
{
    // Unchanged text emits nothing, so a field that writes back what it was just given stops here.
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
    emit changed();
}

// The route is used only when there is no page to pop.
void CallSmsThreadModel::back() { m_platform.back(QStringLiteral("/call?tab=sms")); }

// Nothing is loaded directly: the shared refresh counter goes up, and new results come in through
// the constructor's listeners.
void CallSmsThreadModel::retry() { bumpCallRefresh(m_container); }

QCoro::Task<> CallSmsThreadModel::markRead()
{
    QPointer<CallSmsThreadModel> self(this);
    // Taken before the wait, since members cannot be reached once the model is gone.
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(callUiActionsProvider);
    if (!actions)
        co_return;
    try {
        QCoro::Task<Json> marking = actions->markThreadRead(m_threadId);
        co_await std::move(marking);
    } catch (...) {
        co_return;  // nothing visible changes
    }
    // The counter goes up only after success, so that a failed attempt does not set off a refresh.
    if (self)
        bumpCallRefresh(container);
}

void CallSmsThreadModel::send()
{
    const QString text = m_text.trimmed();
    if (text.isEmpty() || !sendEnabled())
        return;
    runSend(text);
}

QCoro::Task<> CallSmsThreadModel::runSend(QString text)
{
    QPointer<CallSmsThreadModel> self(this);
    core::ProviderContainer &container = m_container;
    // The platform is copied and the toast fetched before the wait. Replacing the page below can
    // destroy this model, and the copy keeps the navigation functions alive until the call
    // returns.
    const CallPlatform platform = m_platform;
    const CallToast toast = m_platform.toastFor(parent());
    const auto actions = container.read(callUiActionsProvider);
    if (!actions)
        co_return;
    // Set before the first wait, so that the composer is disabled for the whole send.
    m_sending = true;
    emit changed();
    CallActions::SmsTarget target;
    // A new conversation is addressed by number and names the line to send from; an existing one
    // is addressed by its thread id alone.
    if (isNew()) {
        target.to = QStringList{*m_to};
        target.fromNumberId = m_status ? m_status->selectedNumberId : std::nullopt;
    } else {
        target.threadId = m_threadId;
    }
    // Remembered here because it is needed after the wait.
    const bool fresh = isNew();
    std::optional<QString> sentTo;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<QString>> sending = actions->sendSms(text, target);
        sentTo = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The typed text is kept on failure, so the user can send it again.
        if (self && toast)
            toast(callSmsErrorText(failure), QStringLiteral("error"));
    } else {
        // Runs even when the page has been closed meanwhile, since the sent message also changes
        // the thread list. It uses the local reference for that reason.
        bumpCallRefresh(container);
        if (self) {
            m_text.clear();
            emit textChanged();
            // Only an existing conversation scrolls to its end. A new one is replaced by the page
            // of its thread, whose id is percent-encoded so that "a/b" stays one path segment as
            // "a%2Fb".
            if (!fresh)
                emit jumpToNewest();
            // The conversation now has its server id; its page takes the place of this one.
            if (fresh && sentTo && !sentTo->isEmpty())
                platform.replace(QStringLiteral("/call/sms/") + QString::fromLatin1(QUrl::toPercentEncoding(*sentTo)));
        }
    }
    // Checked again, because the signals and the page change above may have destroyed the model.
    if (!self)
        co_return;
    m_sending = false;
    emit changed();
}

}  // namespace ostrel::call
