#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ostrel::api {

// Where the resolver keeps the last API host that answered. The app backs it with its
// preferences store.
class HostStore {
public:
    virtual ~HostStore() = default;
    virtual std::optional<QString> readString(const QString &key) const = 0;
    // Completes when the value is written.
    virtual QCoro::Task<> writeString(const QString &key, const QString &value) = 0;
};

// A store that keeps its values in memory, for tests and for runs without preferences.
class InMemoryHostStore : public HostStore {
public:
    std::optional<QString> readString(const QString &key) const override;
    QCoro::Task<> writeString(const QString &key, const QString &value) override;

    int writeCount() const { return writeCount_; }

private:
    QHash<QString, QString> values_;
    int writeCount_ = 0;
};

}  // namespace ostrel::api
