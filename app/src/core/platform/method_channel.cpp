/*
 * Routes a call by channel name to the handler registered for it and hands back the handler's
 * result. One mutex guards the handler table; errors the handler throws pass through to whoever
 * awaits invoke().
 */
#include "core/platform/method_channel.h"

namespace ostrel::platform {

MethodChannelError::MethodChannelError(QString channel, QString method, QString code, const QString &message)
    : std::runtime_error(message.toStdString()),
      m_channel(std::move(channel)),
      m_method(std::move(method)),
      m_code(std::move(code))
{
}

MethodChannelRegistry &MethodChannelRegistry::global()
{
    static MethodChannelRegistry registry;
    return registry;
}

void MethodChannelRegistry::setHandler(const QString &channel, MethodCallHandler handler)
{
    QMutexLocker locker(&m_lock);
    if (handler)
        m_handlers.insert(channel, std::move(handler));
    else
        m_handlers.remove(channel);
}

bool MethodChannelRegistry::hasHandler(const QString &channel) const
{
    QMutexLocker locker(&m_lock);
    return m_handlers.contains(channel);
}

QCoro::Task<QVariant> MethodChannelRegistry::invoke(QString channel, QString method, QVariant arguments)
{
    MethodCallHandler handler;
    {
        // Locked for the lookup only: a handler may suspend for long or call setHandler() itself,
        // which would deadlock on this non-recursive mutex. An unknown channel yields an empty
        // function, caught just below.
        QMutexLocker locker(&m_lock);
        handler = m_handlers.value(channel);
    }
    if (!handler) {
        throw MethodChannelError(channel, method, QString::fromLatin1(MethodChannelError::kNotAvailable),
                                 QStringLiteral("%1 %2: not available").arg(channel, method));
    }
    // The copy keeps the handler alive while it runs, even if it is replaced meanwhile.
    co_return co_await handler(std::move(method), std::move(arguments));
}

}  // namespace ostrel::platform
