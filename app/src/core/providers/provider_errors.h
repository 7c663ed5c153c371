#pragma once

#include <QString>

#include <stdexcept>

namespace ostrel::core {

// Thrown when a provider that start-up must override is read without its override.
class UnimplementedProviderError : public std::logic_error {
public:
    explicit UnimplementedProviderError(const QString &providerName);
    const QString &providerName() const { return m_providerName; }

private:
    QString m_providerName;
};

// Thrown when providers watch each other in a circle.
class CircularDependencyError : public std::logic_error {
public:
    explicit CircularDependencyError(const QString &providerName);
};

// Thrown when a provider reference, a notifier or a wait for a value is used after its
// provider was rebuilt or disposed, or after the container is gone.
class ProviderDisposedError : public std::runtime_error {
public:
    explicit ProviderDisposedError(const QString &message);
};

}  // namespace ostrel::core
