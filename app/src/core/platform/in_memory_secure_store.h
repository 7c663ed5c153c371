#pragma once

#include "core/platform/secure_store.h"

#include <QHash>

namespace ostrel::platform {

// A SecureStore that lives in memory only: for tests, and for runs that must leave no trace.
class InMemorySecureStore final : public SecureStore {
public:
    InMemorySecureStore() = default;
    explicit InMemorySecureStore(QHash<QString, QString> initial) : m_values(std::move(initial)) {}

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What the store holds now, for assertions.
    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};

}  // namespace ostrel::platform
