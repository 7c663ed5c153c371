#pragma once

#include "core/async/detail/wake_event.h"
#include "core/platform/secure_store.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

namespace ostrel::platform {

struct FileSecureStoreOptions {
    QString path;         // the encrypted file
    QString keyFilePath;  // where the key lies when no keyring takes it
    bool useSecretService = true;
    std::chrono::milliseconds secretServiceBound{3000};
};

// The app's SecureStore: one file holding a JSON map of key to value, sealed with
// AES-256-GCM under a random 32-byte key (a fresh nonce on every write), replaced
// atomically, mode 0600. The key lies in the desktop keyring when one answers, else in a
// key file only the user can read; the file's header records which, so that a keyring
// that is down for a while does not lose the store.
//
// The file is opened on first use:
// - no file: empty store;
// - key out of reach (keyring down, key file unreadable): every call throws
//   SecureStoreError and the file stays as it is; the next call tries again;
// - key gone, key that does not open the file, altered or foreign file: one log line, the
//   file is renamed to "<path>.corrupt" and the store starts empty (setAsidePath()).
// A failed write throws SecureStoreError and keeps the new value in memory for this run.
// The whole map is sealed and written on every change, in the thread pool and one sealing at
// a time; changes made while one runs are saved together by the next. When the application
// quits and when the store is destroyed, changes not yet on disk are sealed and written at
// once (flush()), so that a sign-out right before a quit is not undone at the next start.
class FileSecureStore final : public QObject, public SecureStore {
    Q_OBJECT
public:
    enum class KeyLocation : quint8 { None = 0, KeyFile = 1, SecretService = 2 };

    // "secure_store.bin" and "secure_store.key" in the application-support directory.
    static FileSecureStoreOptions defaultOptions();

    explicit FileSecureStore(FileSecureStoreOptions options = defaultOptions(), QObject *parent = nullptr);
    ~FileSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Waits for the sealing in flight, then seals and writes every change not yet on disk,
    // on this thread. Callers waiting for their change hear back as usual.
    void flush();

    // Where the key came from once the store is open.
    KeyLocation keyLocation() const { return m_location; }
    // The ".corrupt" file an unopenable store was moved to when it was opened; else empty.
    const QString &setAsidePath() const { return m_setAsidePath; }

signals:
    void loadSettled();

private:
    enum class State { Closed, Loading, Open };
    QCoro::Task<void> ensureOpen();
    QCoro::Task<void> persist();
    std::optional<QString> flushChanges();

    // How far the closing flush got, for callers that resume after the store is gone.
    struct ClosingReport {
        quint64 saved = 0;
        std::optional<QString> writeError;
    };
    [[noreturn]] static void throwNotSaved(const ClosingReport &report);

    FileSecureStoreOptions m_options;
    State m_state = State::Closed;
    QString m_loadError;
    QByteArray m_key;
    KeyLocation m_location = KeyLocation::None;
    QString m_setAsidePath;
    std::map<QString, QString> m_values;
    quint64 m_changes = 0;  // changes made in memory
    quint64 m_saved = 0;    // the last of them that is on disk
    bool m_persisting = false;
    bool m_closing = false;
    QFuture<std::optional<QString>> m_sealing;
    quint64 m_sealingCovers = 0;
    // Fired when the sealing in flight has settled; held by its waiters too, so that they
    // still hear it when the store is destroyed under them.
    std::shared_ptr<core::detail::WakeEvent> m_sealingSettled;
    std::shared_ptr<ClosingReport> m_closingReport = std::make_shared<ClosingReport>();
};

}  // namespace ostrel::platform
