// libsecret pulls in GLib, whose headers use "signals" as a name: they come before Qt's.
#include <libsecret/secret.h>

#include "core/platform/secret_service_keyring.h"

#include "core/platform/aes_gcm.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorosignal.h>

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

// Runs a blocking libsecret call on a worker thread and waits at most `bound` for it; on
// time-out the call is cancelled and left to finish on its own.
template <typename T, typename Call>
QCoro::Task<std::optional<T>> runBounded(Call call, std::chrono::milliseconds bound)
{
    GCancellable *cancellable = g_cancellable_new();
    g_object_ref(cancellable);  // one reference for the worker
    QFuture<T> future = QtConcurrent::run([call = std::move(call), cancellable]() mutable {
        T result = call(cancellable);
        g_object_unref(cancellable);
        return result;
    });
    if (!future.isFinished()) {
        QFutureWatcher<T> watcher;
        watcher.setFuture(future);
        co_await qCoro(&watcher, &QFutureWatcherBase::finished, bound);
    }
    std::optional<T> out;
    if (future.isFinished())
        out = future.result();
    else
        g_cancellable_cancel(cancellable);
    g_object_unref(cancellable);
    co_return out;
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
    auto call = [path = QFileInfo(storePath).absoluteFilePath().toStdString()](GCancellable *cancellable) {
        GError *error = nullptr;
        gchar *encoded = secret_password_lookup_sync(storeKeySchema(), cancellable, &error, "store", path.c_str(), nullptr);
        if (error) {
            g_error_free(error);
            return Lookup{};
        }
        if (!encoded)
            return Lookup{Status::Missing, {}};
        QByteArray text(encoded);
        secret_password_free(encoded);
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
                 encoded = secret.toBase64()](GCancellable *cancellable) mutable {
        GError *error = nullptr;
        const gboolean stored = secret_password_store_sync(storeKeySchema(), SECRET_COLLECTION_DEFAULT,
                                                           "Ostrel secure store key", encoded.constData(),
                                                           cancellable, &error, "store", path.c_str(), nullptr);
        wipe(encoded);
        if (error)
            g_error_free(error);
        return stored == TRUE;
    };
    co_return (co_await runBounded<bool>(std::move(call), bound)).value_or(false);
}

}  // namespace ostrel::platform
