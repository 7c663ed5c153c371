/*
 * Keeps the destinations of the current month in memory, as a key list for order and a hash for
 * the rows, and mirrors them to a JSON file. Load, save and clear pass through one chain, while
 * observe() and accountChanged() alter the memory directly and then queue a save or a clear. The
 * merge functions turn stored rows back into destinations under the live cards. The providers at
 * the end connect the store to the engine's change signal and to the signed-in user.
 */
#include "features/network/application/monitor_history.h"

#include "core/platform/atomic_file.h"
#include "core/platform/well_known_dirs.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/network/application/monitor_regroup.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <vpn_errors.h>

#include <QDebug>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace ostrel::network {

namespace {

using Json = nlohmann::json;

void logLine(const QString &text) { qDebug().noquote() << QStringLiteral("[monitor-history] ") + text; }
QString currentTypeName() { return vpn::exceptionTypeName(std::current_exception()); }
}  // namespace

// settings_ is declared ahead of both account fields, so it is filled first and they copy from it,
// not from the parameter that was moved away.
MonitorHistory::MonitorHistory(Settings settings)
    : settings_(std::move(settings)), account_(settings_.account), rowsAccount_(settings_.account)
{
}

// Queues one step on the chain. The step is a plain call with no suspension inside, so once begun
// it finishes its memory and file work before the turn is given up.
template <typename Step>
QCoro::Task<> MonitorHistory::_serial(Step step)
{
    // The steps capture a bare this, so this reference keeps the store alive while it waits for
    // its turn. It needs the store to be owned by a shared_ptr already.
    auto self = shared_from_this();
    // Each step waits for the one before it, however that one ended.
    const offline::SerialChain::Turn turn = co_await chain_.next();
    step();
}

QCoro::Task<> MonitorHistory::load()
{
    return _serial([this] { loadStep(); });
}

QCoro::Task<> MonitorHistory::save()
{
    return _serial([this] { saveStep(); });
}

QCoro::Task<> MonitorHistory::clear()
{
    return _serial([this] { clearStep(); });
}

// Adds a row unless its key is there. Rows that observe() added before the load ran therefore win
// over the file's, and order_ and rows_ keep holding the same keys.
void MonitorHistory::insertRow(MonitorHistoryEntry entry)
{
    // Taken before the entry is moved into the hash.
    const QString key = entry.key();
    if (rows_.contains(key))
        return;
    order_.append(key);
    rows_.insert(key, std::move(entry));
}

// Reads the file once; a later load() returns at once. A missing or unreadable file still ends in
// loaded_ and changed(), so the store works on from what it has.
void MonitorHistory::loadStep()
{
    if (loaded_)
        return;
    // Rows are collected here first, because whose they are is known only after the file has been
    // read.
    QList<MonitorHistoryEntry> read;
    MonitorHistoryFile file;
    // Stays false when there is no file or it does not open, which skips the account checks below.
    bool fromFile = false;
    try {
        QFile source(settings_.file());
        if (source.exists()) {
            if (!source.open(QIODevice::ReadOnly))
                throw std::runtime_error("history unreadable");
            fromFile = true;
            readMonitorHistory(source.readAll(), file, [&read](MonitorHistoryEntry entry) { read.append(std::move(entry)); });
        }
    } catch (...) {
        logLine(QStringLiteral("saved copy dropped: ") + currentTypeName());
    }
    // Needs a signed-in user, a named file and a difference between them: user "a" with a file of
    // "b" drops the rows, user "a" with an unnamed file keeps them. account_ is read when the step
    // runs, so a change of user during the wait counts.
    if (fromFile && account_ && file.account && file.account != account_) {
        // Another account's month: never shown, and its file goes. (A file of an older build
        // names nobody and is taken as the signed-in user's.)
        read.clear();
        QFile::remove(settings_.file());
    } else if (fromFile && !account_ && !read.isEmpty()) {
        // With nobody signed in, the rows keep the file's owner. A later sign-in of that same user
        // then keeps them, and one of another user clears them.
        rowsAccount_ = file.account;
    }
    for (auto &entry : read)
        insertRow(std::move(entry));
    loaded_ = true;
    _trim();
    emit changed();
}

void MonitorHistory::saveStep()
{
    // Stamped before the outcome is known, so a save that is skipped or fails also holds the next
    // timed one back by kSaveSpacingMs.
    lastSave_ = settings_.now();
    // Until the file has been read, a save would replace the month on disk with the few rows seen
    // since the start.
    if (!loaded_)
        return;
    _trim();
    // Must follow _trim(), which sets dirty_ when it drops rows; those removals are part of this
    // very write.
    dirty_ = false;
    try {
        Json rows = Json::array();
        // Goes through order_ because the hash has no fixed order; the next load then restores the
        // same sequence.
        for (const QString &key : std::as_const(order_))
            rows.push_back(rows_.value(key).toJson());
        Json document = Json::object();
        document["v"] = 1;
        // Rows seen while signed out name nobody (""), so that no account takes them.
        document["u"] = rowsAccount_ ? rowsAccount_->toStdString() : std::string();
        document["rows"] = std::move(rows);
        // Through a sibling ".tmp": a torn file would lose the month.
        if (platform::writeFileAtomically(settings_.file(), QByteArray::fromStdString(document.dump()), 0600))
            throw std::runtime_error("history not written");
        logLine(QStringLiteral("saved rows=%1").arg(order_.size()));
    } catch (...) {
        // Marks the rows as unsaved again, so that a later observe() retries even if no row has
        // changed since.
        dirty_ = true;
        logLine(QStringLiteral("save failed: ") + currentTypeName());
    }
}

// Empties the memory first, so nothing is shown even if the file cannot be deleted. A save queued
// earlier has finished by now and cannot bring the file back.
void MonitorHistory::clearStep()
{
    order_.clear();
    rows_.clear();
    dirty_ = false;
    // Rows added from here on belong to whoever is signed in now.
    rowsAccount_ = account_;
    emit changed();
    try {
        QFile file(settings_.file());
        if (file.exists() && !file.remove())
            throw std::runtime_error("history not deleted");
    } catch (...) {
        logLine(QStringLiteral("clear failed: ") + currentTypeName());
    }
}

// Decides whether the rows may stay. From "a" to "b" or to nobody they go; from nobody to "a" they
// stay only if they are already marked as a's, as after a start where the user became known late.
void MonitorHistory::accountChanged(const std::optional<QString> &previous, const std::optional<QString> &next)
{
    account_ = next;
    const bool signedOutOrSwitched = previous && previous != next;
    // Rows without an owner also differ from a signed-in user, so what was seen while signed out
    // goes at sign-in.
    const bool otherAccountsRows = next && rowsAccount_ != next;
    if (!signedOutOrSwitched && !otherAccountsRows) {
        rowsAccount_ = rowsAccount_ ? rowsAccount_ : next;
        return;
    }
    // Gone from memory at once, so nothing shows them; the file goes in the chain's order.
    if (!order_.isEmpty()) {
        order_.clear();
        rows_.clear();
        emit changed();
    }
    // The unsaved changes belonged to rows that are gone, so they give no reason to save.
    dirty_ = false;
    // Set now and not left to clearStep(), which may still be waiting: a save queued ahead of it
    // already writes under the new user.
    rowsAccount_ = next;
    clear();
}

// Drops rows by month and then by count, and returns whether any went. It marks the store dirty
// but emits nothing; that is left to the caller.
bool MonitorHistory::_trim()
{
    const QDate today = settings_.now().date();
    // Local midnight on the first of the month. On 15 March a row last seen on 28 February goes,
    // and one last seen on 1 March at 00:00 stays. firstSeen plays no part.
    const QDateTime monthStart = QDate(today.year(), today.month(), 1).startOfDay();
    const qsizetype before = order_.size();
    QStringList kept;
    kept.reserve(order_.size());
    for (const QString &key : std::as_const(order_)) {
        if (rows_.value(key).lastSeen < monthStart)
            rows_.remove(key);
        else
            kept.append(key);
    }
    // The rows seen longest ago go first: with 3002 kept rows the loop runs for 3002 - 3000 = 2
    // keys. Sorting a copy leaves kept in its insertion order, and among equal times the earlier
    // inserted row goes.
    if (kept.size() > kMaxRows) {
        QStringList byAge = kept;
        std::stable_sort(byAge.begin(), byAge.end(),
                         [this](const QString &a, const QString &b) { return rows_[a].lastSeen < rows_[b].lastSeen; });
        // A set makes the removal below one lookup per key instead of a search through a list.
        QSet<QString> dropped;
        for (qsizetype i = 0; i < byAge.size() - kMaxRows; ++i) {
            dropped.insert(byAge[i]);
            rows_.remove(byAge[i]);
        }
        kept.removeIf([&dropped](const QString &key) { return dropped.contains(key); });
    }
    order_ = std::move(kept);
    // Rows are only ever removed here, so an equal size means that nothing changed.
    if (order_.size() == before)
        return false;
    dirty_ = true;
    return true;
}

// Starts a save without waiting for it. The coroutine holds its own reference to the store, and
// saveStep() catches and logs its write errors.
void MonitorHistory::startSave()
{
    save();
}

// Takes in one engine snapshot: new destinations become rows, known ones with traffic are
// refreshed, and a save is started when one is due.
void MonitorHistory::observe(const QList<vpn::VpnTrafficService> &cards, bool connected)
{
    if (!connected) {
        // The first snapshot after a disconnect saves what is pending without regard to the
        // spacing. observing_ then keeps further disconnected snapshots from saving again.
        if (observing_ && dirty_)
            startSave();
        observing_ = false;
        return;
    }
    observing_ = true;
    const QDateTime now = settings_.now();
    bool added = false;
    for (const auto &card : cards) {
        for (const auto &destination : card.destinations) {
            // This field marks a destination that was built from a stored row by rowOf(); counting
            // it as a sighting would keep old rows alive.
            if (destination.historyLastSeen)
                continue;
            const QString key = monitorHistoryKey(destination.host, destination.ip);
            if (key.isEmpty())
                continue;
            // Without bytes a destination can still make a new row, but it does not renew the
            // last-seen time of a known one.
            const bool traffic = destination.upBytes > 0 || destination.downBytes > 0;
            const auto found = rows_.find(key);
            if (found == rows_.end()) {
                MonitorHistoryEntry entry;
                entry.host = destination.host;
                entry.ip = destination.ip;
                entry.cardLabel = card.name;
                entry.iconKey = card.iconKey;
                entry.route = destination.route;
                entry.protocol = destination.proto;
                entry.port = destination.port;
                entry.firstSeen = now;
                entry.lastSeen = now;
                order_.append(key);
                rows_.insert(key, std::move(entry));
                dirty_ = true;
                added = true;
            } else if (traffic) {
                *found = found->seenAgain(now, card.name, destination, card.iconKey);
                // Only marks the row for saving: a row seen again is no reason for changed(), so
                // added stays as it is.
                dirty_ = true;
            }
        }
    }
    // _trim() stands first so that it runs even when a row was added; the other way round, ||
    // would skip it.
    if (_trim() || added)
        emit changed();
    // With a save at 12:00:00, a change at 12:00:15 waits, and the first snapshot from 12:00:20 on
    // saves it. Without an earlier save it is written at once.
    if (dirty_ && (!lastSave_ || lastSave_->msecsTo(now) >= kSaveSpacingMs)) {
        // Stamped here as well as in saveStep(), which may have to wait in the chain; otherwise
        // each snapshot in between would queue another save.
        lastSave_ = now;
        startSave();
    }
}

// Returns copies sorted by last-seen time; rows with equal times keep their insertion order.
// order_ itself is left alone.
QList<MonitorHistoryEntry> MonitorHistory::entries() const
{
    QList<MonitorHistoryEntry> out;
    out.reserve(order_.size());
    for (const QString &key : order_)
        out.append(rows_.value(key));
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.lastSeen > b.lastSeen; });
    return out;
}

std::shared_ptr<MonitorHistory> forApp(std::optional<QString> account)
{
    MonitorHistory::Settings settings;
    settings.file = [] { return platform::WellKnownDirs::applicationSupport() + QStringLiteral("/monitor_history/v1.json"); };
    settings.account = std::move(account);
    return std::make_shared<MonitorHistory>(std::move(settings));
}

namespace {

// Byte counts keep their defaults. Setting historyLastSeen is what lets observe() tell this row
// from a live one.
vpn::VpnTrafficDestination rowOf(const MonitorHistoryEntry &row)
{
    vpn::VpnTrafficDestination destination;
    destination.host = row.host;
    destination.ip = row.ip;
    destination.route = row.route;
    destination.proto = row.protocol;
    destination.port = row.port;
    destination.historyLastSeen = row.lastSeen;
    return destination;
}

// The rows of one card, pointing into the caller's entries: grouping and ordering a month
// of rows then moves pointers, not rows.
using RowGroup = QList<const MonitorHistoryEntry *>;

vpn::VpnTrafficService withRowGroup(const vpn::VpnTrafficService &card, const RowGroup &rows)
{
    vpn::VpnTrafficService out = card;
    out.destinations.reserve(card.destinations.size() + rows.size());
    for (const MonitorHistoryEntry *row : rows)
        out.destinations.append(rowOf(*row));
    return out;
}

}  // namespace

vpn::VpnTrafficService withRows(const vpn::VpnTrafficService &card, const QList<MonitorHistoryEntry> &rows)
{
    vpn::VpnTrafficService out = card;
    out.destinations.reserve(card.destinations.size() + rows.size());
    for (const auto &row : rows)
        out.destinations.append(rowOf(row));
    return out;
}

// Groups the entries that are not live by their card label, then builds the list in three parts:
// live cards, cards known from history only, and the "Others" card. The groups hold pointers into
// entries, which must stay unchanged until the return.
QList<vpn::VpnTrafficService> mergeMonitorHistory(const QList<vpn::VpnTrafficService> &cards,
                                                  const QList<MonitorHistoryEntry> &entries)
{
    if (entries.isEmpty())
        return cards;
    // Collected over all cards, so a host that now sits under a different card than its stored
    // label is not listed twice.
    QSet<QString> live;
    for (const auto &card : cards) {
        for (const auto &destination : card.destinations)
            live.insert(monitorHistoryKey(destination.host, destination.ip));
    }
    // Remembers the labels in order of first appearance, which the hash would lose.
    QStringList labels;
    QHash<QString, RowGroup> groups;
    for (const auto &entry : entries) {
        if (!live.isEmpty() && live.contains(entry.key()))
            continue;
        auto found = groups.find(entry.cardLabel);
        if (found == groups.end()) {
            labels.append(entry.cardLabel);
            found = groups.insert(entry.cardLabel, {});
        }
        found->append(&entry);
    }
    if (labels.isEmpty())
        return cards;
    const auto newerFirst = [](const MonitorHistoryEntry *a, const MonitorHistoryEntry *b) { return a->lastSeen > b->lastSeen; };
    for (auto &group : groups) {
        // The store hands its rows newest first already.
        if (!std::is_sorted(group.begin(), group.end(), newerFirst))
            std::stable_sort(group.begin(), group.end(), newerFirst);
    }

    QList<vpn::VpnTrafficService> result;
    result.reserve(cards.size() + labels.size());
    // When two live cards share a name, the first takes the stored rows and the second is passed
    // on unchanged.
    QSet<QString> used;
    const vpn::VpnTrafficService *others = nullptr;
    for (const auto &card : cards) {
        if (card.name == kMonitorOthersCard) {
            if (!others)
                others = &card;
            continue;
        }
        const auto group = groups.constFind(card.name);
        if (group != groups.constEnd() && !used.contains(card.name)) {
            result.append(withRowGroup(card, *group));
            used.insert(card.name);
        } else {
            result.append(card);
        }
    }
    QStringList remaining;
    for (const QString &label : labels) {
        if (label != kMonitorOthersCard && !used.contains(label))
            remaining.append(label);
    }
    // Newest card first, judged by its newest row. That is first(), since the groups were sorted
    // above, and a group is created only together with a row.
    std::stable_sort(remaining.begin(), remaining.end(), [&groups](const QString &a, const QString &b) {
        return groups[a].first()->lastSeen > groups[b].first()->lastSeen;
    });
    for (const QString &label : remaining) {
        vpn::VpnTrafficService card;
        card.name = label;
        card.iconKey = groups[label].first()->iconKey;
        result.append(withRowGroup(card, groups[label]));
    }
    const auto othersGroup = groups.constFind(kMonitorOthersCard);
    // Comes last, with the live card's own bytes and icon if there is one, or else made from the
    // stored rows alone.
    if (others || othersGroup != groups.constEnd()) {
        vpn::VpnTrafficService card;
        if (others) {
            card = *others;
        } else {
            card.name = kMonitorOthersCard;
            card.iconKey = othersGroup->first()->iconKey;
        }
        result.append(othersGroup != groups.constEnd() ? withRowGroup(card, *othersGroup) : card);
    }
    return result;
}

namespace {

// An error while reading the user counts as signed out, so the history still starts, with rows
// that have no owner.
std::optional<QString> signedInUser(core::Ref &ref)
{
    try {
        return ref.read(auth::magicLinkUserIdProvider);
    } catch (...) {
        return std::nullopt;
    }
}
}  // namespace

const core::Provider<std::shared_ptr<MonitorHistory>> monitorHistoryProvider{"monitorHistoryProvider", [](core::Ref &ref) {
    auto history = forApp(signedInUser(ref));
    // Not awaited, but first in the chain, so saves started by observe() come after it. Readers
    // may get the store before its rows are in.
    history->load();
    auto engine = ref.read(vpn::v2rayEngineProvider);
    std::weak_ptr<vpn::V2rayEngine> weakEngine = engine;
    // The connection holds the engine weakly, as a strong reference stored in the engine's own
    // connection would keep it alive for good. The bare history pointer is covered by history
    // being the context object: Qt drops the connection when it is destroyed.
    const auto connection = QObject::connect(engine.get(), &vpn::V2rayEngine::changed, history.get(), [history = history.get(), weakEngine] {
        if (const auto running = weakEngine.lock())
            history->observe(running->snapshot().trafficServices, running->snapshot().stage == vpn::EngineStage::connected);
    });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    ref.notifyOn(history.get(), &MonitorHistory::changed);
    return history;
}};

// Its value carries nothing; it exists for the listener. With no earlier value, the previous user
// is taken as nobody, so the first report alone does not count as a sign-out.
const core::Provider<std::monostate> monitorHistorySignOutProvider{"monitorHistorySignOutProvider", [](core::Ref &ref) {
    auto history = ref.read(monitorHistoryProvider);
    ref.listen(auth::magicLinkUserIdProvider,
               [history](const std::optional<std::optional<QString>> &previous, const std::optional<QString> &next) {
                   history->accountChanged(previous ? *previous : std::nullopt, next);
               });
    return std::monostate{};
}};

}  // namespace ostrel::network
