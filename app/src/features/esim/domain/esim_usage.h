#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace ostrel::esim {

// The readers of the owned eSIM's usage history and of its identity-check link. They take
// outside text and use Qt Core alone, so that the fuzzer builds them by themselves.

// A snapshot time as written: a text with a zone or an offset is read in UTC, one without it
// as the local wall time, never converted to this device's zone.
struct EsimUsageTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};
// An ISO-8601 date-time ("2025-03-14T23:30:00Z", "2025-03-14 23:50", "20250314T2350+0100");
// the first blank counts as the "T". None for anything else or an impossible date.
std::optional<EsimUsageTime> esimReadUsageTime(const QString &text);

// "yyyy-MM-dd" of the snapshot, or "unknown" when it has no readable time.
QString esimUsageDateKey(const std::optional<QString> &snapshotAt);
inline constexpr QLatin1StringView kEsimUsageUnknownDate{"unknown"};

// The snapshots (given by their times, in history order) grouped by date, newest date first
// and the undated group above every dated one; each group lists indexes in history order.
struct EsimUsageDateGroup {
    QString key;
    QList<int> rows;
};
QList<EsimUsageDateGroup> esimUsageDateGroups(const QList<std::optional<QString>> &snapshotTimes);

// Calendar days from a group's key to today (0 today, 1 yesterday, negative in the future);
// none for a key that is not three parts split by "-". A part that does not read as a number
// takes today's year, month or day; months and days past their end roll over.
std::optional<qint64> esimUsageDaysAgo(const QString &key, const QDate &today);

// "09:05" of a readable time; the text itself when it does not read; none for no text.
std::optional<QString> esimUsageTimeOnly(const std::optional<QString> &snapshotAt);

// The identity-check link when it is plain https (no user information, no port but 443) on
// `domain` or one of its subdomains; none otherwise.
std::optional<QUrl> esimSafeKycUri(const std::optional<QString> &text, const QString &domain);

}  // namespace ostrel::esim
