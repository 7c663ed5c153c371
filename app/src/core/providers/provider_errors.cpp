/*
 * Builds the messages of the provider exceptions as Qt strings, converted because the standard
 * exception bases take std::string.
 */
#include "core/providers/provider_errors.h"

namespace ostrel::core {

// The bare name is stored beside the message, so a handler can get it from providerName() without
// parsing what().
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

ProviderDisposedError::ProviderDisposedError(const QString &message) : std::runtime_error(message.toStdString()) {}

}  // namespace ostrel::core
