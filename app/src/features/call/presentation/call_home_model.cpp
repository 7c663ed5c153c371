/*
 * Turns the values of the call providers into the maps and rows that the views read. A provider
 * notification leads to reload(), which reads the providers afresh, brings the rows up to date
 * through syncRows() or relistContacts(), and then emits changed(). That order matters, because
 * sms() and contacts() take figures from the row models. The tab is fixed at construction and
 * decides which list is watched, read and refreshed; choosing another tab is a navigation, not a
 * change of state here. The search setters skip the providers and rework the rows from the values
 * already held.
 */
#include "features/call/presentation/call_home_model.h"

#include "features/call/presentation/call_last_value.h"
#include "features/call/application/call_providers.h"
#include "features/call/application/call_voice.h"
#include "features/call/domain/call_contact_list.h"
#include "features/call/presentation/call_format.h"
#include "features/call/presentation/call_pull_refresh.h"
#include "features/call/presentation/call_rows.h"
#include "features/call/presentation/call_texts.h"
#include "features/offline/presentation/offline_snapshot_banner_model.h"

#include <QUrl>

namespace ostrel::call {

namespace {

// Percent-encoding turns a slash into %2F, so "a/b" becomes "a%2Fb" and stays one segment. The
// result is pure ASCII, which is why fromLatin1 loses nothing.
QString encoded(const QString &id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// The controller is taken by value so that the coroutine's own copy keeps it alive while it is
// suspended; the caller drops the task and holds nothing. Failures end in the empty catch, as
// nobody awaits the result.
QCoro::Task<void> ensureDeviceQuietly(std::shared_ptr<CallVoiceController> voice)
{
    try {
        QCoro::Task<void> ensuring = voice->ensureDevice();
        co_await std::move(ensuring);
    } catch (...) {
    }
}

}  // namespace

// These names serve as the values of the tab query, as the segment property and as the names of
// the cells in segments(), so changing one changes the routes as well. The switch has no default,
// which lets the compiler warn about a segment left without a name.
QString callSegmentName(CallSegment segment)
{
    switch (segment) {
    case CallSegment::calls: return QStringLiteral("calls");
    case CallSegment::sms: return QStringLiteral("sms");
    case CallSegment::voicemail: return QStringLiteral("voicemail");
    case CallSegment::contacts: return QStringLiteral("contacts");
    }
    return {};
}

QString enumText(CallSegment segment) { return QStringLiteral("CallSegment.") + callSegmentName(segment); }

QList<CallSegment> visibleCallSegments()
{
    return {CallSegment::calls, CallSegment::sms, CallSegment::voicemail, CallSegment::contacts};
}

// Compares with callSegmentName(), so it reads back what selectSegment() writes. The match is
// case-sensitive: "sms" gives the SMS tab, while "SMS", an unknown word or no value gives calls.
CallSegment callSegmentFromQuery(const std::optional<QString> &tab)
{
    if (tab) {
        for (CallSegment segment : visibleCallSegments()) {
            if (callSegmentName(segment) == *tab)
                return segment;
        }
    }
    return CallSegment::calls;
}

QList<SmsThread> filterSmsThreads(const QList<SmsThread> &threads, const QString &query)
{
    const QString q = query.trimmed().toLower();
    // A query of spaces alone trims to nothing and counts as no search.
    if (q.isEmpty())
        return threads;
    QList<SmsThread> kept;
    for (const SmsThread &thread : threads) {
        // The number is matched as stored, without lower-casing or formatting: "555" finds
        // "+15550100", but "555 01" does not. A thread without a number is compared as an empty
        // text, which a non-empty query cannot match.
        if (thread.displayName.toLower().contains(q) || thread.number.value_or(QString()).contains(q) ||
            thread.preview.toLower().contains(q))
            kept.append(thread);
    }
    return kept;
}

// Both row models are made before the watches and the first reload(), since reload() writes to
// them. They and the banner are children of this object and are deleted with it.
CallHomeModel::CallHomeModel(core::ProviderContainer &container, CallPlatform platform, CallSegment segment,
                             QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_segment(segment)
{
    auto *banner = new offline::OfflineSnapshotBannerModel(container, offline::offlineSnapshotBannerText, this);
    banner->setFeature(QStringLiteral("call"));
    m_banner = banner;
    m_contactRows = new CallContactRows(this);
    m_rows = new CallListRows(this);

    // Generic because the providers carry different types. The value passed in is ignored, as
    // reload() reads the current ones itself.
    auto changed = [this](const auto &) { reload(); };
    m_watches.push_back(m_container.listen(callStatusProvider, [this](const auto &) { statusChanged(); }));
    m_watches.push_back(m_container.listen(callWalletProvider, changed));
    m_watches.push_back(m_container.listen(smsThreadsProvider, changed));
    m_watches.push_back(m_container.listen(voicemailsProvider, changed));
    // The calls and contacts lists are watched just on their own tabs, while threads and
    // voicemails are watched on every tab because the segment bar shows their badges.
    if (m_segment == CallSegment::calls)
        m_watches.push_back(m_container.listen(recentCallsProvider, changed));
    if (m_segment == CallSegment::contacts)
        m_watches.push_back(m_container.listen(callContactsProvider, changed));
    // Fills the fields at once, so the getters have whatever is already loaded before a
    // notification arrives.
    reload();
}

CallHomeModel::~CallHomeModel() = default;

void CallHomeModel::statusChanged()
{
    // Must be taken before reload() overwrites m_status. Comparing the two keeps a notification
    // that leaves the last value unchanged from asking for the device again.
    const auto before = callLastValue(m_status);
    reload();
    const auto after = callLastValue(m_status);
    // Each new status with numbers makes sure this device is registered for calls.
    if (after && !after->numbers.isEmpty() && before != after)
        ensureDeviceQuietly(m_container.notifier(callVoiceProvider));
}

void CallHomeModel::reload()
{
    // The status is kept with its loading and error state, which card() and loadError() need; for
    // the wallet and the lists the last value is enough.
    m_status = m_container.read(callStatusProvider);
    m_wallet = callLastValue(m_container.read(callWalletProvider));
    m_threads = callLastValue(m_container.read(smsThreadsProvider));
    m_voicemails = callLastValue(m_container.read(voicemailsProvider));
    // Cleared on each pass, so the error panel goes away once the list has loaded.
    m_listError = nullptr;
    // An error counts only while there is no value to show: a failed refresh over a loaded list
    // leaves the list in place without an error panel.
    const auto failedFirst = [this](const auto &value) {
        if (value.hasError() && !value.hasValue())
            m_listError = value.error();
    };
    switch (m_segment) {
    case CallSegment::calls: failedFirst(m_container.read(recentCallsProvider)); break;
    case CallSegment::sms: failedFirst(m_container.read(smsThreadsProvider)); break;
    case CallSegment::voicemail: failedFirst(m_container.read(voicemailsProvider)); break;
    case CallSegment::contacts: failedFirst(m_container.read(callContactsProvider)); break;
    }
    if (m_segment == CallSegment::calls)
        m_calls = callLastValue(m_container.read(recentCallsProvider));
    if (m_segment == CallSegment::contacts) {
        auto contacts = callLastValue(m_container.read(callContactsProvider));
        // Relisting runs the search over the contacts again, so it is skipped when a notification
        // brings the same list.
        if (contacts != m_contacts) {
            m_contacts = std::move(contacts);
            relistContacts();
        }
    }
    // Has to come before changed(): on the SMS tab sms() counts the rows in m_rows and would
    // otherwise report the previous number.
    syncRows();
    emit changed();
}

// Gathers the inputs of the tab's rows and compares them with those of the last build, so news
// about the wallet, for example, leaves the rows alone. The day is one of the inputs: the first
// call after local midnight rebuilds the rows even if the list is the same.
void CallHomeModel::syncRows()
{
    RowsSource source;
    source.today = m_platform.currentTime().toLocalTime().date();
    switch (m_segment) {
    case CallSegment::calls:
        source.calls = m_calls;
        break;
    case CallSegment::sms:
        source.threads = m_threads;
        source.query = m_smsQuery;
        break;
    case CallSegment::voicemail:
        source.voicemails = m_voicemails;
        break;
    case CallSegment::contacts:
        // Contacts have a row model of their own, filled by relistContacts().
        return;
    }
    if (source == m_rowsSource)
        return;
    // Read once, so that the rows of one build share the same moment.
    const QDateTime now = m_platform.currentTime();
    QList<CallListRow> rows;
    const auto add = [this, &rows, &now](const QString &id, CallListRow::Record record) {
        rows.append(CallListRow{id, std::move(record), now, m_textsGeneration});
    };
    if (source.calls) {
        for (const RecentCall &call : *source.calls)
            add(call.id, call);
    }
    if (source.threads) {
        for (const SmsThread &thread : filterSmsThreads(*source.threads, source.query))
            add(thread.id, thread);
    }
    if (source.voicemails) {
        for (const Voicemail &voicemail : *source.voicemails)
            add(voicemail.id, voicemail);
    }
    // Set after filtering, so the mark falls on the last row shown and not on the last record of
    // the list.
    if (!rows.isEmpty())
        rows.last().last = true;
    // Moved only now, because the loops above still read from source.
    m_rowsSource = std::move(source);
    m_rows->update(std::move(rows));
}

// An unchanged list would make syncRows() return early, so the remembered inputs are dropped to
// force a rebuild. The rows carry the raised generation, which makes them differ from those built
// in the previous language even where the record is the same.
void CallHomeModel::retranslate()
{
    ++m_textsGeneration;
    m_rowsSource.reset();
    syncRows();
    emit changed();
}

// Adds up unread messages, not threads: two threads with 2 and 3 unread give 5. The search has no
// effect on it, and a list not yet loaded gives 0.
int CallHomeModel::smsBadge() const
{
    qint64 unread = 0;
    if (m_threads) {
        for (const SmsThread &thread : *m_threads)
            unread += thread.unreadCount;
    }
    return int(unread);
}

int CallHomeModel::voicemailBadge() const
{
    if (!m_voicemails)
        return 0;
    return int(std::count_if(m_voicemails->begin(), m_voicemails->end(), [](const Voicemail &v) { return v.unread; }));
}

QVariantList CallHomeModel::segments() const
{
    // Indexed by the enum's integer value, so the order here must follow the order of CallSegment;
    // a new segment needs a label at the same position.
    static const char *labels[] = {"call.tabs.calls", "call.tabs.sms", "call.tabs.voicemail", "call.tabs.contacts"};
    QVariantList cells;
    for (CallSegment segment : visibleCallSegments()) {
        const int badge = segment == CallSegment::sms ? smsBadge() : segment == CallSegment::voicemail ? voicemailBadge() : 0;
        cells.append(QVariantMap{
            {QStringLiteral("name"), callSegmentName(segment)},
            {QStringLiteral("label"), callText(QLatin1String(labels[int(segment)])).toUpper()},
            {QStringLiteral("selected"), segment == m_segment},
            {QStringLiteral("badge"), badge},
        });
    }
    return cells;
}

// Mirrors the providers watched in the constructor; a watch added there for a tab needs its key
// here. The result depends on nothing but the fixed segment, which is what allows the property to
// be CONSTANT.
QStringList CallHomeModel::liveKeys() const
{
    QStringList keys{QStringLiteral("status"), QStringLiteral("wallet"), QStringLiteral("threads"), QStringLiteral("voicemails")};
    if (m_segment == CallSegment::calls)
        keys.append(QStringLiteral("calls"));
    if (m_segment == CallSegment::contacts)
        keys.append(QStringLiteral("contacts"));
    return keys;
}

QVariantMap CallHomeModel::card() const
{
    // While no status is known an empty one stands in, so the card has its usual keys from the
    // start. The inserts below then overwrite some of them.
    const auto status = callLastValue(m_status).value_or(CallStatus{});
    QVariantMap card = callNumberCard(status.selectedNumber(), m_wallet, m_platform.currentTime());
    // A status that never loaded says why in place of the number: the line may well have one.
    if (m_status.hasError() && !m_status.hasValue()) {
        card.insert(QStringLiteral("number"), QString());
        card.insert(QStringLiteral("line"), QStringLiteral("failed"));
        card.insert(QStringLiteral("lineText"), callLoadErrorText(m_status.error()));
    }
    card.insert(QStringLiteral("caption"), callText(QStringLiteral("call.callingFrom")));
    card.insert(QStringLiteral("shared"), callText(QStringLiteral("call.wallet.shared")));
    // Without the numbers' module the number stands as stored: say so rather than show it
    // raw without a word.
    card.insert(QStringLiteral("unavailable"), m_platform.moduleAvailable("ostrel_phone_numbers")
                                                   ? QString()
                                                   : callText(QStringLiteral("call.numbersUnavailable")));
    return card;
}

QVariantMap CallHomeModel::loadError() const
{
    // A status that failed on its first load takes precedence over the list's error, so when both
    // fail one panel explains the status.
    const std::exception_ptr error = m_status.hasError() && !m_status.hasValue() ? m_status.error() : m_listError;
    if (!error)
        return {{QStringLiteral("shown"), false}};
    QVariantMap view = callLoadErrorView(error).toVariant();
    view.insert(QStringLiteral("shown"), true);
    return view;
}

QVariantMap CallHomeModel::calls() const
{
    return {{QStringLiteral("loaded"), m_calls.has_value()}, {QStringLiteral("empty"), callText(QStringLiteral("call.empty.calls"))}};
}

// Builds the footnote from the SMS price, when the wallet has one, followed by a sentence for each
// number that cannot send SMS, joined by spaces. With no price and every number capable it is
// empty.
QVariantMap CallHomeModel::sms() const
{
    QStringList footnote;
    if (m_wallet && m_wallet->loaded && m_wallet->smsPriceMicros) {
        footnote.append(callText(QStringLiteral("call.sms.priceNote"),
                                 {{QStringLiteral("price"), formatCallRate(*m_wallet->smsPriceMicros, m_wallet->currency)}}));
    }
    if (const auto status = callLastValue(m_status)) {
        for (const CallNumber &number : status->numbers) {
            if (number.smsCapable)
                continue;
            // The country alone, or with the locality after it, as in "GB · Leeds".
            QString where = number.country;
            if (number.locality)
                where += QStringLiteral(" · ") + *number.locality;
            footnote.append(callText(QStringLiteral("call.sms.callsOnly"), {{QStringLiteral("number"), where}}));
        }
    }
    // The SMS tab's rows are the threads under the search; another tab counts them.
    qsizetype count = 0;
    if (m_threads)
        count = m_segment == CallSegment::sms ? m_rows->count() : filterSmsThreads(*m_threads, m_smsQuery).size();
    // "empty" looks at the list before the search and "noMatches" at the result after it. With 3
    // threads and a query that fits none, empty is false, noMatches is true and countLine uses the
    // plural text with 0. Before the list has loaded both are false.
    return {
        {QStringLiteral("loaded"), m_threads.has_value()},
        {QStringLiteral("empty"), m_threads && m_threads->isEmpty()},
        {QStringLiteral("emptyText"), callText(QStringLiteral("call.empty.sms"))},
        {QStringLiteral("query"), m_smsQuery},
        {QStringLiteral("countLine"), count == 1 ? callText(QStringLiteral("call.sms.conversationOne"))
                                                 : callText(QStringLiteral("call.sms.conversations"),
                                                            {{QStringLiteral("count"), qint64(count)}})},
        {QStringLiteral("noMatches"), m_threads && !m_threads->isEmpty() && count == 0},
        {QStringLiteral("noMatchesText"), callText(QStringLiteral("call.empty.search"))},
        {QStringLiteral("footnote"), footnote.join(QLatin1Char(' '))},
        {QStringLiteral("placeholder"), callText(QStringLiteral("call.sms.search"))},
    };
}

// The header stays empty until the list has loaded. With 5 messages of which 2 are unread it gives
// the text for 5, a dot and the text for 2 new; with none unread the second part is left out.
QVariantMap CallHomeModel::voicemail() const
{
    QString header;
    if (m_voicemails) {
        const qint64 total = m_voicemails->size();
        header = total == 1 ? callText(QStringLiteral("call.voicemail.messageOne"))
                            : callText(QStringLiteral("call.voicemail.messages"), {{QStringLiteral("count"), total}});
        if (const int unread = voicemailBadge(); unread > 0)
            header += QStringLiteral(" · ") +
                      callText(QStringLiteral("call.voicemail.newCount"), {{QStringLiteral("count"), qint64(unread)}});
    }
    return {{QStringLiteral("loaded"), m_voicemails.has_value()},
            {QStringLiteral("header"), header},
            {QStringLiteral("empty"), callText(QStringLiteral("call.empty.voicemail"))}};
}

void CallHomeModel::relistContacts()
{
    m_contactRows->setListing(m_contacts ? callContactListing(*m_contacts, m_contactsQuery) : CallContactListing{});
}

QObject *CallHomeModel::contactRows() const { return m_contactRows; }

QVariantMap CallHomeModel::contacts() const
{
    // Uses the listing already in the row model, so relistContacts() must have run for the current
    // list and query. The full size is passed beside it because the listing may be narrowed by the
    // search.
    QVariantMap view = m_contacts ? callContactsView(m_contactRows->listing(), m_contacts->size()) : QVariantMap{};
    const bool empty = view.value(QStringLiteral("empty")).toBool();
    view.insert(QStringLiteral("loaded"), m_contacts.has_value());
    view.insert(QStringLiteral("query"), m_contactsQuery);
    view.insert(QStringLiteral("placeholder"), callText(QStringLiteral("call.contacts.search")));
    view.insert(QStringLiteral("favouritesLabel"), callText(QStringLiteral("call.contacts.favorites")));
    view.insert(QStringLiteral("emptyText"), empty ? callText(QStringLiteral("call.empty.contacts")) : callText(QStringLiteral("call.empty.search")));
    // Before the first load the view starts as an empty map, so the keys that callContactsView()
    // would have supplied are given plain values here.
    if (!m_contacts) {
        view.insert(QStringLiteral("favourites"), QVariantList{});
        view.insert(QStringLiteral("noMatches"), false);
        view.insert(QStringLiteral("empty"), false);
    }
    return view;
}

QVariantMap CallHomeModel::texts() const
{
    return {
        {QStringLiteral("title"), callText(QStringLiteral("call.title"))},
        {QStringLiteral("retry"), callText(QStringLiteral("common.retry"))},
        {QStringLiteral("openKeypad"), callText(QStringLiteral("call.openKeypad"))},
    };
}

// Leaves m_segment as it is and asks for a route such as "/call?tab=sms". The navigation callbacks
// of the platform may be unset, in which case this and the open methods do nothing.
void CallHomeModel::selectSegment(const QString &name)
{
    if (m_platform.go)
        m_platform.go(QStringLiteral("/call?tab=") + name);
}

void CallHomeModel::openNumbers()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/numbers"));
}

void CallHomeModel::openKeypad()
{
    if (m_platform.push)
        m_platform.push(m_segment == CallSegment::sms ? QStringLiteral("/call/keypad?from=sms") : QStringLiteral("/call/keypad"));
}

// Ids are encoded as one path segment, so no id can reach another route.
void CallHomeModel::openCall(const QString &id)
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/calls/") + encoded(id));
}

void CallHomeModel::openThread(const QString &id)
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/sms/") + encoded(id));
}

void CallHomeModel::openVoicemail(const QString &id)
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/voicemail/") + encoded(id));
}

void CallHomeModel::openContact(const QString &id)
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/call/contacts/") + encoded(id));
}

void CallHomeModel::setSmsQuery(const QString &query)
{
    if (query == m_smsQuery)
        return;
    // Kept exactly as typed, so the field reads back its own text; trimming is left to
    // filterSmsThreads(). On other tabs syncRows() ignores the query, and sms() applies it when
    // counting.
    m_smsQuery = query;
    syncRows();
    emit changed();
}

void CallHomeModel::setContactsQuery(const QString &query)
{
    if (query == m_contactsQuery)
        return;
    m_contactsQuery = query;
    relistContacts();
    emit changed();
}

void CallHomeModel::refresh()
{
    // The closures capture the container and not this model, so running one does not depend on the
    // model's fields.
    core::ProviderContainer &container = m_container;
    std::vector<std::function<QCoro::Task<void>()>> reloads;
    // The status is part of the pull on every tab, since the card shows it; the switch adds the
    // list of the current tab.
    reloads.push_back([&container] { return callSettled(container.future(callStatusProvider)); });
    switch (m_segment) {
    case CallSegment::calls:
        reloads.push_back([&container] { return callSettled(container.future(recentCallsProvider)); });
        break;
    case CallSegment::sms:
        reloads.push_back([&container] { return callSettled(container.future(smsThreadsProvider)); });
        break;
    case CallSegment::voicemail:
        reloads.push_back([&container] { return callSettled(container.future(voicemailsProvider)); });
        break;
    case CallSegment::contacts:
        reloads.push_back([&container] { return callSettled(container.future(callContactsProvider)); });
        break;
    }
    runCallPagePull(this, m_refreshing, [this] { emit changed(); }, m_container, std::move(reloads), m_platform.timerSource());
}

void CallHomeModel::retry() { bumpCallRefresh(m_container); }

}  // namespace ostrel::call
