#include "core/platform/app_module.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <memory>

namespace ostrel::platform {

QFunctionPointer appModuleFunction(const char *module, const char *function)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<QLibrary>> loaded;
    const QMutexLocker locker(&mutex);
    std::shared_ptr<QLibrary> &library = loaded[QByteArray(module)];
    if (!library) {
        library = std::make_shared<QLibrary>(QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                                              QString::fromLatin1(module));
        if (!library->load())
            qWarning().noquote() << QStringLiteral("[platform] module %1 could not be loaded: %2")
                                        .arg(QString::fromLatin1(module), library->errorString());
    }
    return library->isLoaded() ? library->resolve(function) : nullptr;
}

}  // namespace ostrel::platform
