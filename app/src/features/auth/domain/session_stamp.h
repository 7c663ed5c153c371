#pragma once

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace ostrel::auth {

// Who was signed in, and in which sign-in, when a caller started asynchronous work: taken
// before the call, compared with the session's isCurrent() after it, so that a result of an
// older session is dropped.
struct SessionStamp {
    std::optional<QString> userId;  // none when signed out
    qint64 gen = 0;

    friend bool operator==(const SessionStamp &, const SessionStamp &) = default;

    // "SessionStamp(gen=3)": the user id is not printed.
    QString toString() const { return QStringLiteral("SessionStamp(gen=%1)").arg(gen); }
};

inline size_t qHash(const SessionStamp &stamp, size_t seed = 0) noexcept
{
    return qHashMulti(seed, stamp.userId.value_or(QString()), stamp.userId.has_value(), stamp.gen);
}

}  // namespace ostrel::auth
