#include "core/platform/app_module.h"
#include "core/platform/crypto_calls.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <memory>

namespace ostrel::platform {

namespace {

// Loads each library once, by the key it is asked for, and keeps it loaded.
QFunctionPointer libraryFunction(const char *kind, const QString &key, const char *function, const auto &makeLibrary)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<QLibrary>> loaded;
    const QMutexLocker locker(&mutex);
    std::shared_ptr<QLibrary> &library = loaded[key];
    if (!library) {
        library = makeLibrary();
        if (!library->load())
            qWarning().noquote() << QStringLiteral("[platform] %1 %2 could not be loaded: %3")
                                        .arg(QLatin1String(kind), key, library->errorString());
    }
    return library->isLoaded() ? library->resolve(function) : nullptr;
}

}  // namespace

QFunctionPointer appModuleFunction(const char *module, const char *function)
{
    const QString name = QString::fromLatin1(module);
    return libraryFunction("module", name, function, [&name] {
        return std::make_shared<QLibrary>(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name);
    });
}

QFunctionPointer systemLibraryFunction(const char *library, int version, const char *function)
{
    const QString name = QString::fromLatin1(library);
    return libraryFunction("library", QStringLiteral("lib%1.so.%2").arg(name).arg(version), function,
                           [&name, version] { return std::make_shared<QLibrary>(name, version); });
}

QFunctionPointer cryptoFunction(const char *name)
{
    const QFunctionPointer function = systemLibraryFunction("crypto", 3, name);
    if (!function)
        qFatal("[platform] libcrypto.so.3 or its function %s is missing", name);
    return function;
}

}  // namespace ostrel::platform
