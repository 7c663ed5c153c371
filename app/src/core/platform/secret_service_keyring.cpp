// libsecret pulls in GLib, whose headers use "signals" as a name: they come before Qt's.
#include <libsecret/secret.h>

#include "core/platform/secret_service_keyring.h"

#include "core/platform/aes_gcm.h"
#include "core/platform/app_module.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <optional>
#include <string>

namespace ostrel::platform {

namespace {

const SecretSchema *storeKeySchema()
{
    static const SecretSchema schema = {
        "app.ostrel.SecureStoreKey",
        SECRET_SCHEMA_NONE,
        {{"store", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    };
    return &schema;
}

// The calls made of libsecret (and of GLib under it). The library is loaded by the first call,
// on a worker thread, so that neither the start nor the GUI thread pays for it and GIO.
struct SecretCalls {
    decltype(&g_cancellable_new) cancellableNew;
    decltype(&g_cancellable_cancel) cancel;
    decltype(&g_object_unref) unref;
    decltype(&g_error_free) errorFree;
    decltype(&secret_password_lookup_sync) lookup;
    decltype(&secret_password_store_sync) store;
    decltype(&secret_password_free) passwordFree;
};

// Null when libsecret cannot be loaded: the keyring is then unavailable.
const SecretCalls *secretCalls()
{
    static const std::optional<SecretCalls> calls = []() -> std::optional<SecretCalls> {
        // One spelling of each name: its type comes from the declaration the name makes.
#define OSTREL_SECRET_CALL(name) systemFunction<decltype(&name)>("secret-1", 0, #name)
        const SecretCalls found{
            OSTREL_SECRET_CALL(g_cancellable_new),
            OSTREL_SECRET_CALL(g_cancellable_cancel),
            OSTREL_SECRET_CALL(g_object_unref),
            OSTREL_SECRET_CALL(g_error_free),
            OSTREL_SECRET_CALL(secret_password_lookup_sync),
            OSTREL_SECRET_CALL(secret_password_store_sync),
            OSTREL_SECRET_CALL(secret_password_free),
        };
#undef OSTREL_SECRET_CALL
        if (!found.cancellableNew || !found.cancel || !found.unref || !found.errorFree || !found.lookup ||
            !found.store || !found.passwordFree)
            return std::nullopt;
        return found;
    }();
    return calls ? &*calls : nullptr;
}

// The cancellable of one call. The worker makes it once libsecret is loaded; a time-out before
// that leaves the call unmade, one after it cancels the call.
struct PendingCall {
    QMutex mutex;
    GCancellable *cancellable = nullptr;
    bool timedOut = false;
};

// Runs a blocking libsecret call on a worker thread and waits at most `bound` for it; on
// time-out the call is cancelled and left to finish on its own.
template <typename T, typename Call>
QCoro::Task<std::optional<T>> runBounded(Call call, std::chrono::milliseconds bound)
{
    auto pending = std::make_shared<PendingCall>();
    QFuture<std::optional<T>> future = QtConcurrent::run([call = std::move(call), pending]() mutable -> std::optional<T> {
        const SecretCalls *calls = secretCalls();
        if (!calls)
            return std::nullopt;
        GCancellable *cancellable = calls->cancellableNew();
        {
            const QMutexLocker locker(&pending->mutex);
            if (pending->timedOut) {
                calls->unref(cancellable);
                return std::nullopt;
            }
            pending->cancellable = cancellable;
        }
        T result = call(*calls, cancellable);
        {
            const QMutexLocker locker(&pending->mutex);
            pending->cancellable = nullptr;
        }
        calls->unref(cancellable);
        return result;
    });
    if (!future.isFinished()) {
        QFutureWatcher<std::optional<T>> watcher;
        watcher.setFuture(future);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished, bound);
    }
    if (future.isFinished())
        co_return future.result();
    const QMutexLocker locker(&pending->mutex);
    pending->timedOut = true;
    if (pending->cancellable)  // made, so libsecret is loaded
        secretCalls()->cancel(pending->cancellable);
    co_return std::nullopt;
}

}  // namespace

bool SecretServiceKeyring::sessionBusPresent()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    // GLib also finds the bus at $XDG_RUNTIME_DIR/bus; without either it would try to
    // launch one, which is not ours to do.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

QCoro::Task<SecretServiceKeyring::Lookup> SecretServiceKeyring::lookup(QString storePath, std::chrono::milliseconds bound)
{
    if (!sessionBusPresent())
        co_return Lookup{};
    auto call = [path = QFileInfo(storePath).absoluteFilePath().toStdString()](const SecretCalls &calls,
                                                                               GCancellable *cancellable) {
        GError *error = nullptr;
        gchar *encoded = calls.lookup(storeKeySchema(), cancellable, &error, "store", path.c_str(), nullptr);
        if (error) {
            calls.errorFree(error);
            return Lookup{};
        }
        if (!encoded)
            return Lookup{Status::Missing, {}};
        QByteArray text(encoded);
        calls.passwordFree(encoded);
        Lookup found{Status::Found, QByteArray::fromBase64(text)};
        wipe(text);
        return found;
    };
    co_return (co_await runBounded<Lookup>(std::move(call), bound)).value_or(Lookup{});
}

QCoro::Task<bool> SecretServiceKeyring::store(QString storePath, QByteArray secret, std::chrono::milliseconds bound)
{
    if (!sessionBusPresent())
        co_return false;
    auto call = [path = QFileInfo(storePath).absoluteFilePath().toStdString(),
                 encoded = secret.toBase64()](const SecretCalls &calls, GCancellable *cancellable) mutable {
        GError *error = nullptr;
        const gboolean stored = calls.store(storeKeySchema(), SECRET_COLLECTION_DEFAULT, "Ostrel secure store key",
                                            encoded.constData(), cancellable, &error, "store", path.c_str(), nullptr);
        wipe(encoded);
        if (error)
            calls.errorFree(error);
        return stored == TRUE;
    };
    co_return (co_await runBounded<bool>(std::move(call), bound)).value_or(false);
}

}  // namespace ostrel::platform
