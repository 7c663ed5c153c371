/*
 * Loads shared libraries on demand and looks up their functions by name. Modules come from the
 * program's directory and system libraries from the platform's search by name and version, both
 * through loadedLibrary. Failure comes back as null, except in cryptoFunction, which ends the
 * program.
 */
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

// Loads each library once, by the key it is asked for, and keeps it loaded: null when it does
// not load.
std::shared_ptr<QLibrary> loadedLibrary(const char *kind, const QString &key, const auto &makeLibrary)
{
    // Each factory lambda has its own type and so its own instance of this template, giving
    // modules and system libraries separate tables and locks.
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<QLibrary>> loaded;
    const QMutexLocker locker(&mutex);
    // A library that failed to load keeps its entry too, so it is neither tried nor warned about
    // again.
    std::shared_ptr<QLibrary> &library = loaded[key];
    if (!library) {
        library = makeLibrary();
        if (!library->load())
            qWarning().noquote() << QStringLiteral("[platform] %1 %2 could not be loaded: %3")
                                        .arg(QLatin1String(kind), key, library->errorString());
    }
    return library->isLoaded() ? library : nullptr;
}

QFunctionPointer resolved(const std::shared_ptr<QLibrary> &library, const char *function)
{
    return library ? library->resolve(function) : nullptr;
}

std::shared_ptr<QLibrary> appModule(const char *module)
{
    const QString name = QString::fromLatin1(module);
    return loadedLibrary("module", name, [&name] {
        return std::make_shared<QLibrary>(QCoreApplication::applicationDirPath() + QStringLiteral("/") + name);
    });
}

}  // namespace

QFunctionPointer appModuleFunction(const char *module, const char *function)
{
    return resolved(appModule(module), function);
}

bool appModuleAvailable(const char *module)
{
    return appModule(module) != nullptr;
}

QFunctionPointer systemLibraryFunction(const char *library, int version, const char *function)
{
    const QString name = QString::fromLatin1(library);
    // The version is part of the key, so two versions of one library get separate entries.
    return resolved(loadedLibrary("library", QStringLiteral("lib%1.so.%2").arg(name).arg(version),
                                  [&name, version] { return std::make_shared<QLibrary>(name, version); }),
                    function);
}

QFunctionPointer cryptoFunction(const char *name)
{
    const QFunctionPointer function = systemLibraryFunction("crypto", 3, name);
    // qFatal does not return, so callers need no null check.
    if (!function)
        qFatal("[platform] libcrypto.so.3 or its function %s is missing", name);
    return function;
}

}  // namespace ostrel::platform
