#pragma once

#include "core/providers/providers.h"

#include <speed_limits.h>
#include <traffic_cards.h>

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace ostrel::network {

// One app's rates, bytes per second.
struct MonitorRate {
    qint64 down = 0;
    qint64 up = 0;
    friend bool operator==(const MonitorRate &, const MonitorRate &) = default;
};
using MonitorRates = QHash<QString, MonitorRate>;

// The cap choices of a limit row: off, 256 KB/s, 1 MB/s, 5 MB/s.
inline constexpr std::array<qint64, 4> limitChoices{0, 262144, 1048576, 5242880};

// "256 KB/s" below 1 MiB/s, else "1.5 MB/s" (one decimal, none when whole); negative reads 0.
QString monitorRateText(qint64 bytesPerSecond);

// Turns each app's cumulative byte counters into rates over a window of about 5 s (at least
// 3 s). Spans are timed on a monotonic clock, so a step of the wall clock gives no false rate.
class MonitorRatesNotifier : public core::Notifier<MonitorRates> {
public:
    static constexpr qint64 kMinSpanUs = 3000000;
    static constexpr qint64 kWindowUs = 5000000;

    // The new rate map of one snapshot of the cards at `nowUs` (microseconds, monotonic).
    MonitorRates ingest(const QList<vpn::VpnTrafficService> &services, qint64 nowUs);

protected:
    MonitorRates build(core::Ref &ref) override;

private:
    struct Sample {
        qint64 at = 0;
        qint64 down = 0;
        qint64 up = 0;
    };
    QHash<QString, std::vector<Sample>> samples_;
    MonitorRates rates_;
};

// The rates of the monitor's own cards, a card made from "Others" by site tag or address
// owner included: what an app sheet shows of its card.
class MonitorCardRatesNotifier : public MonitorRatesNotifier {
protected:
    MonitorRates build(core::Ref &ref) override;
};

// The clock of the rates: monotonic microseconds; tests give their own.
extern const core::Provider<std::function<qint64()>> monitorRatesClockProvider;
// Per-app rates while something listens, by the core's own labels (what a cap acts on).
extern const core::NotifierProvider<MonitorRatesNotifier> monitorRatesProvider;
// Per-card rates of the monitor's live cards while something listens.
extern const core::NotifierProvider<MonitorCardRatesNotifier> monitorCardRatesProvider;

// The texts of a limit row: "NOW 820 KB/s" and " · CAP 1 MB/s" when capped.
struct MonitorLimitLine {
    QString nowLabel;  // "NOW "
    QString rate;      // in the row's colour
    QString capLabel;  // " · CAP " or empty
    QString cap;       // empty when off
};
MonitorLimitLine monitorLimitLine(qint64 rate, qint64 cap, bool disabled);
// The chip of a choice: "Off" for 0, else its rate text; its key "limit-<label>-<choice>".
QString monitorLimitChipText(qint64 choice);
QString monitorLimitChipKey(const QString &label, qint64 choice);
// "↑ 256 KB/s", "↓ 1 MB/s" for the directions a limit caps, in that order.
QStringList monitorLimitTagTexts(const vpn::AppSpeedLimit &limit);

}  // namespace ostrel::network
