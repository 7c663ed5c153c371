#pragma once

#include "core/platform/method_channel.h"
#include "core/platform/preferences_store.h"
#include "core/providers/providers.h"

#include <nlohmann/json.hpp>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel::network {

// Where the desktop keeps its per-day usage totals.
inline const QString kUsageDaysPreferenceKey = QStringLiteral("ostrel.usage.days");

// One app's bytes of a day (only native days carry them).
struct UsageApp {
    QString name;
    qint64 upBytes = 0;
    qint64 downBytes = 0;
    friend bool operator==(const UsageApp &, const UsageApp &) = default;
};

// The tunnelled bytes of one local day, starting at its local midnight.
struct UsageDay {
    QDateTime day;
    qint64 upBytes = 0;
    qint64 downBytes = 0;
    QList<UsageApp> services;

    // None unless a map with an integer "dayStartMs"; counts that are not integers of at
    // least 1 read as 0. A day outside the range of dates throws.
    static std::optional<UsageDay> tryParse(const nlohmann::json &value);
    nlohmann::ordered_json toJson() const;
    friend bool operator==(const UsageDay &, const UsageDay &) = default;
};

// The local midnight that starts the day of `time`, as milliseconds from the epoch.
qint64 usageDayKey(const QDateTime &time);

// Adds the engine's tunnelled bytes to the local day they were counted on, and keeps the
// last 35 days under "ostrel.usage.days". Writes are synchronous, so a later save never loses
// to an earlier one.
class DesktopUsageRecorder {
public:
    static constexpr qint64 kSaveSpacingMs = 60000;
    static constexpr int kDaysBack = 34;

    explicit DesktopUsageRecorder(std::shared_ptr<platform::PreferencesStore> prefs,
                                  std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); });

    // One engine reading: the cumulative counters while connected.
    void observe(bool connected, qint64 upload, qint64 download);
    // Oldest first.
    QList<UsageDay> list() const;
    QCoro::Task<> save();
    QCoro::Task<> clear();

private:
    void _load();
    void _trim(const QDateTime &now);
    void saveNow();

    std::shared_ptr<platform::PreferencesStore> _prefs;
    std::function<QDateTime()> _clock;
    std::map<qint64, std::pair<qint64, qint64>> _days;
    std::optional<qint64> _lastUp;
    std::optional<qint64> _lastDown;
    std::optional<QDateTime> _lastSave;
};

// The native daily history ("ostrel.traffic/history"); no handler exists on the desktop,
// which reads as an empty history that clears at once.
class UsageDayChannel {
public:
    explicit UsageDayChannel(platform::MethodChannelRegistry &registry = platform::MethodChannelRegistry::global());

    QCoro::Task<QList<UsageDay>> getDaily() const;
    QCoro::Task<> clearDaily() const;

private:
    platform::MethodChannel m_channel;
};

// The recorder for the run, fed by the engine from its creation.
extern const core::Provider<std::shared_ptr<DesktopUsageRecorder>> desktopUsageRecorderProvider;
extern const core::Provider<std::shared_ptr<UsageDayChannel>> usageDayChannelProvider;
// The days as they stood when it was read: the recorder's, else the native history's.
extern const core::AsyncProvider<QList<UsageDay>> usageDaysProvider;

// Wipes the per-day usage history: the desktop recorder (its days and the preference), then
// the native history ("clearDaily"). A channel without a handler, or one that answers with a
// platform error, counts as cleared; any other failure passes on. Both are always addressed,
// in this order.
QCoro::Task<> clearUsageDayHistory(core::Ref ref);

}  // namespace ostrel::network
