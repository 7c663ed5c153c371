/*
 * Turns the engine's cumulative byte counters into totals per local day, stores them as JSON in
 * the preferences, and also reads or clears a history kept behind a native method channel. Each
 * engine change reaches observe(), which adds the increase since the previous reading to today's
 * entry, trims old days and saves at spaced intervals. Stored text and native answers both pass
 * through UsageDay::tryParse, the latter after jsonOf has converted them. Days are keyed by the
 * milliseconds of their local midnight, so loaded and freshly counted bytes of one day meet in the
 * same entry.
 */
#include "features/network/application/usage_day_history.h"

#include "core/platform/platform_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <client_errors.h>

#include <QDate>

#include <limits>
#include <stdexcept>

namespace ostrel::network {

namespace {

using Json = nlohmann::json;

// Bound for dayStartMs on both sides of the epoch. The bound itself is accepted; tryParse throws
// for anything beyond it.
constexpr qint64 kMaxEpochMs = 8640000000000000;

qint64 positiveCount(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return 0;
    // Parsed JSON holds non-negative integers as unsigned, while jsonOf can yield signed ones, so
    // both forms occur. An unsigned value above the qint64 maximum is capped there, as a plain
    // cast would turn it negative.
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(found->get<std::uint64_t>());
    return std::max<qint64>(found->get<qint64>(), 0);
}

// The native answer as JSON: integers stay integers, other numbers become fractions.
Json jsonOf(const QVariant &value)
{
    // The number type matters here, because tryParse accepts integers only: a day start that
    // arrives as a double is no day, and a count that does reads as 0.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return value.toString().toStdString();
    case QMetaType::QVariantList: {
        Json list = Json::array();
        for (const QVariant &item : value.toList())
            list.push_back(jsonOf(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        Json map = Json::object();
        const QVariantMap source = value.toMap();
        for (auto it = source.begin(); it != source.end(); ++it)
            map[it.key().toStdString()] = jsonOf(it.value());
        return map;
    }
    // Other types go through their text form, which is empty when QVariant has no conversion to a
    // string.
    default:
        return value.toString().toStdString();
    }
}
}  // namespace

// startOfDay() gives the first moment that exists on that date, which matters in zones where a
// clock change skips midnight.
qint64 usageDayKey(const QDateTime &time) { return time.toLocalTime().date().startOfDay().toMSecsSinceEpoch(); }

std::optional<UsageDay> UsageDay::tryParse(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto start = value.find("dayStartMs");
    if (start == value.end() || !start->is_number_integer())
        return std::nullopt;
    UsageDay day;
    if (const auto services = value.find("services"); services != value.end() && services->is_array()) {
        for (const Json &item : *services) {
            if (!item.is_object())
                continue;
            const auto name = item.find("name");
            // A service without a text name is dropped on its own; the day and its other services
            // stay.
            if (name == item.end() || !name->is_string())
                continue;
            day.services.append({QString::fromStdString(name->get<std::string>()), positiveCount(item, "upBytes"),
                                 positiveCount(item, "downBytes")});
        }
    }
    // Compared signed: the magnitude of the lowest 64-bit value does not fit in 64 bits.
    if (start->is_number_unsigned() ? start->get<std::uint64_t>() > std::uint64_t(kMaxEpochMs)
                                    : start->get<qint64>() > kMaxEpochMs || start->get<qint64>() < -kMaxEpochMs)
        throw std::out_of_range("day out of range");
    // Any moment within a day is moved back to that day's local midnight, so the result matches
    // the keys made by usageDayKey.
    day.day = QDateTime::fromMSecsSinceEpoch(start->get<qint64>()).date().startOfDay();
    day.upBytes = positiveCount(value, "upBytes");
    day.downBytes = positiveCount(value, "downBytes");
    return day;
}

// Services are not written, so a day read back from the preferences has an empty list of them.
nlohmann::ordered_json UsageDay::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["dayStartMs"] = day.toMSecsSinceEpoch();
    json["upBytes"] = upBytes;
    json["downBytes"] = downBytes;
    return json;
}

DesktopUsageRecorder::DesktopUsageRecorder(std::shared_ptr<platform::PreferencesStore> prefs,
                                           std::function<QDateTime()> clock)
    : _prefs(std::move(prefs)), _clock(std::move(clock))
{
    // Stored days must be in place before the first reading, since observe() adds to today's entry
    // and a save rewrites the whole list.
    _load();
}

void DesktopUsageRecorder::_load()
{
    // Without a store the recorder still counts, but in memory only.
    if (!_prefs)
        return;
    const std::optional<QString> text = _prefs->getString(kUsageDaysPreferenceKey);
    if (!text)
        return;
    try {
        const Json stored = Json::parse(text->toStdString());
        if (!stored.is_array())
            throw std::invalid_argument("not a list");
        // Items that are not days are skipped, and of two items for the same day the later one
        // wins. An item with a day out of range throws instead, which discards the whole stored
        // list.
        for (const Json &item : stored) {
            if (const auto day = UsageDay::tryParse(item))
                _days[day->day.toMSecsSinceEpoch()] = {day->upBytes, day->downBytes};
        }
    } catch (...) {
        // Unreadable: no days; the next save replaces the text.
        _days.clear();
    }
}

void DesktopUsageRecorder::observe(bool connected, qint64 upload, qint64 download)
{
    // The first disconnected reading after a connected one saves what the spacing had held back.
    // Forgetting the counters makes the next connection count from its first reading in full.
    if (!connected) {
        if (_lastUp)
            saveNow();
        _lastUp.reset();
        _lastDown.reset();
        return;
    }
    // A counter below its last value has restarted, so all of it is new. With a last value of 500,
    // a reading of 620 adds 120, while a reading of 80 adds 80.
    const auto delta = [](const std::optional<qint64> &last, qint64 counter) {
        return !last || counter < *last ? counter : counter - *last;
    };
    const qint64 up = delta(_lastUp, upload);
    const qint64 down = delta(_lastDown, download);
    _lastUp = upload;
    _lastDown = download;
    // An idle reading creates no entry for the day and triggers no save.
    if (up < 1 && down < 1)
        return;
    // The whole increase goes to the day of this reading, even if part of it flowed before
    // midnight.
    const QDateTime now = _clock();
    auto &day = _days[usageDayKey(now)];
    if (up > 0)
        day.first += up;
    if (down > 0)
        day.second += down;
    _trim(now);
    // The first traffic is saved at once, then at most one save per 60 s comes from here: after a
    // save at 12:00:00, bytes read at 12:00:59 wait in memory and a reading at 12:01:00 writes
    // them.
    if (!_lastSave || _lastSave->msecsTo(now) >= kSaveSpacingMs)
        saveNow();
}

void DesktopUsageRecorder::_trim(const QDateTime &now)
{
    // Calendar arithmetic: the local midnight 34 days before today's date.
    const qint64 cutoff = now.toLocalTime().date().addDays(-kDaysBack).startOfDay().toMSecsSinceEpoch();
    // Removes keys strictly below the cutoff, so the cutoff day stays. On 5 August the cutoff is 2
    // July, which leaves 35 days with today.
    _days.erase(_days.begin(), _days.lower_bound(cutoff));
}

QList<UsageDay> DesktopUsageRecorder::list() const
{
    QList<UsageDay> out;
    out.reserve(qsizetype(_days.size()));
    // The map is sorted by day start, which gives the oldest-first order.
    for (const auto &[key, counts] : _days)
        out.append(UsageDay{QDateTime::fromMSecsSinceEpoch(key), counts.first, counts.second, {}});
    return out;
}

void DesktopUsageRecorder::saveNow()
{
    // Set before the write, so a refused write also waits out the spacing before observe() tries
    // again.
    _lastSave = _clock();
    if (!_prefs)
        return;
    // Each save writes the full list, so a later success makes up for an earlier failure.
    nlohmann::ordered_json stored = nlohmann::ordered_json::array();
    for (const UsageDay &day : list())
        stored.push_back(day.toJson());
    if (const platform::PrefsWriteResult written = _prefs->setString(kUsageDaysPreferenceKey, QString::fromStdString(stored.dump()));
        !written)
        throw platform::PreferencesWriteError(written.error);
}

// The write is done before the task is returned; a refused write is rethrown when the task is
// awaited.
QCoro::Task<> DesktopUsageRecorder::save()
{
    saveNow();
    co_return;
}

QCoro::Task<> DesktopUsageRecorder::clear()
{
    // The last counters are kept on purpose of the arithmetic in observe(): with 900 already seen,
    // a reading of 1000 after clearing adds 100, and the cleared bytes don't return.
    _days.clear();
    if (_prefs) {
        if (const platform::PrefsWriteResult removed = _prefs->remove(kUsageDaysPreferenceKey); !removed)
            throw platform::PreferencesWriteError(removed.error);
    }
    co_return;
}

UsageDayChannel::UsageDayChannel(platform::MethodChannelRegistry &registry)
    : m_channel(QString::fromLatin1(platform::channels::kTrafficHistory), registry)
{
}

QCoro::Task<QList<UsageDay>> UsageDayChannel::getDaily() const
{
    QVariant answer;
    try {
        QCoro::Task<QVariant> asking = m_channel.invokeMethod(QStringLiteral("getDaily"));
        answer = co_await std::move(asking);
    } catch (const platform::MethodChannelError &) {
        co_return QList<UsageDay>{};  // no native history here, or it refused
    }
    QList<UsageDay> days;
    // An empty answer means no days, while an answer of another type than a list is an error for
    // the caller.
    if (!answer.isValid() || answer.isNull())
        co_return days;
    if (answer.typeId() != QMetaType::QVariantList)
        throw api::FormatError("getDaily did not answer a list");
    // Entries that are not days are skipped, but a day out of range throws and ends the whole
    // read.
    for (const QVariant &item : answer.toList()) {
        if (auto day = UsageDay::tryParse(jsonOf(item)))
            days.append(std::move(*day));
    }
    co_return days;
}

QCoro::Task<> UsageDayChannel::clearDaily() const
{
    try {
        QCoro::Task<QVariant> clearing = m_channel.invokeMethod(QStringLiteral("clearDaily"));
        co_await std::move(clearing);
    } catch (const platform::MethodChannelError &) {
        // No native history on this platform, or it refused: nothing more to clear.
    }
}

const core::Provider<std::shared_ptr<DesktopUsageRecorder>> desktopUsageRecorderProvider{
    "desktopUsageRecorderProvider", [](core::Ref &ref) {
        std::shared_ptr<platform::PreferencesStore> prefs;
        // If the preferences can't be had, the pointer stays null and the recorder works in
        // memory.
        try {
            prefs = ref.read(platform::sharedPreferencesProvider);
        } catch (...) {
        }
        auto recorder = std::make_shared<DesktopUsageRecorder>(std::move(prefs));
        auto engine = ref.read(vpn::v2rayEngineProvider);
        // The connection holds its lambda for as long as it exists, so weak pointers keep it from
        // prolonging the life of the engine or the recorder.
        std::weak_ptr<vpn::V2rayEngine> weakEngine = engine;
        std::weak_ptr<DesktopUsageRecorder> weakRecorder = recorder;
        const auto connection = QObject::connect(engine.get(), &vpn::V2rayEngine::changed, engine.get(), [weakEngine, weakRecorder] {
            const auto running = weakEngine.lock();
            const auto target = weakRecorder.lock();
            if (!running || !target)
                return;
            const vpn::EngineSnapshot &snapshot = running->snapshot();
            try {
                target->observe(snapshot.stage == vpn::EngineStage::connected, snapshot.uploadBytes, snapshot.downloadBytes);
            } catch (...) {
                // A refused write: the next save writes every day again.
            }
        });
        ref.onDispose([connection] { QObject::disconnect(connection); });
        return recorder;
    }};

const core::Provider<std::shared_ptr<UsageDayChannel>> usageDayChannelProvider{
    "usageDayChannelProvider", [](core::Ref &) { return std::make_shared<UsageDayChannel>(); }};

const core::AsyncProvider<QList<UsageDay>> usageDaysProvider{
    "usageDaysProvider",
    [](core::Ref &ref) -> QCoro::Task<QList<UsageDay>> {
        if (const auto recorder = ref.watch(desktopUsageRecorderProvider))
            co_return recorder->list();
        const auto channel = ref.watch(usageDayChannelProvider);
        QCoro::Task<QList<UsageDay>> reading = channel->getDaily();
        co_return co_await std::move(reading);
    },
    {.autoDispose = true}};

QCoro::Task<> clearUsageDayHistory(core::Ref ref)
{
    // Both objects are fetched before the first wait, and the shared pointers keep them alive
    // across it.
    const auto recorder = ref.read(desktopUsageRecorderProvider);
    const auto channel = ref.read(usageDayChannelProvider);
    if (recorder) {
        QCoro::Task<> clearing = recorder->clear();
        co_await std::move(clearing);
    }
    QCoro::Task<> clearingNative = channel->clearDaily();
    co_await std::move(clearingNative);
}

}  // namespace ostrel::network
