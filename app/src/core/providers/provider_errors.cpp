#include "core/providers/provider_errors.h"

namespace ostrel::core {

UnimplementedProviderError::UnimplementedProviderError(const QString &providerName)
    : std::logic_error(QStringLiteral("%1 is unimplemented: override it when the provider container is created at start-up")
                           .arg(providerName)
                           .toStdString()),
      m_providerName(providerName)
{
}

CircularDependencyError::CircularDependencyError(const QString &providerName)
    : std::logic_error(QStringLiteral("%1 depends on itself through the providers it watches").arg(providerName).toStdString())
{
}

LateWatchError::LateWatchError(const QString &watcherName, const QString &watchedName)
    : std::logic_error(QStringLiteral("%1 watched %2 after its build had finished: read it there, or wait for it with settled")
                           .arg(watcherName, watchedName)
                           .toStdString())
{
}

ProviderDisposedError::ProviderDisposedError(const QString &message) : std::runtime_error(message.toStdString()) {}

}  // namespace ostrel::core
