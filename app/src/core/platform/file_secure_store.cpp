/*
 * Keeps a map of strings in one AES-GCM sealed file, whose key lies in the desktop keyring or in a
 * key file. The first read, write or remove opens it through ensureOpen and openStore; after that,
 * calls work on m_values in memory. Changes go through persist, which seals a copy of the map on a
 * pool thread, one sealing at a time, while m_changes and m_saved count what was changed and what
 * is on disk. flushChanges does the same work blocking, at quit and on destruction, and the shared
 * ClosingReport tells coroutines that outlive the store how it ended.
 */
#include "core/platform/file_secure_store.h"

#include "core/platform/aes_gcm.h"
#include "core/platform/atomic_file.h"
#include "core/platform/crypto_calls.h"
#include "core/platform/secret_service_keyring.h"
#include "core/platform/well_known_dirs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ostrel::platform {

namespace {

using KeyLocation = FileSecureStore::KeyLocation;

// File layout: magic, format version, key location, then nonce | ciphertext | tag.
// The first three are authenticated with the content.
constexpr char kMagic[] = "OSTRELSS";
// sizeof counts the closing zero, which is not written. The header is 10 bytes: the magic in 0 to
// 7, the version in 8, the key location in 9.
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;
constexpr char kFormatVersion = 1;
constexpr qsizetype kHeaderSize = kMagicSize + 2;

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QByteArray header(KeyLocation location)
{
    QByteArray h(kMagic, kMagicSize);
    h.append(kFormatVersion);
    h.append(char(location));
    return h;
}

// Moves a file that cannot be used out of the way instead of overwriting it.
QString setAside(const QString &path, const QString &reason, const QString &outcome = QStringLiteral("starting empty"))
{
    // Returns only when the path has become free; otherwise it throws, so no caller goes on to
    // write over the old file.
    const std::optional<QString> aside = moveAside(path);
    if (!aside) {
        throw SecureStoreError(QStringLiteral("%1 %2 and could not be kept aside: %3")
                                   .arg(path, reason, errnoText(errno)));
    }
    qWarning().noquote() << QStringLiteral("[secure-store] %1 %2; kept aside as %3, %4")
                                .arg(path, reason, *aside, outcome);
    return *aside;
}

// The distinction decides what happens to existing content: openStore sets the file aside and
// starts empty on Missing or Broken, but throws on Unreachable and leaves the file, as the key may
// be back later.
enum class KeyStatus { Found, Missing, Broken, Unreachable };
struct KeyRead {
    KeyStatus status;
    QByteArray key;
};

KeyRead readKeyFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // Only ENOENT proves that there is no key. Other errors, such as a refused permission or a
    // symlink rejected by O_NOFOLLOW, must not lead to a new key.
    if (fd < 0)
        return {errno == ENOENT ? KeyStatus::Missing : KeyStatus::Unreachable, {}};
    // One byte more than a key, so that a file that is too long shows up as a wrong length instead
    // of being cut to a plausible key.
    QByteArray key(kAesGcmKeySize + 1, '\0');
    qsizetype got = 0;
    while (got < key.size()) {
        const ssize_t n = ::read(fd, key.data() + got, size_t(key.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            wipe(key);
            return {KeyStatus::Unreachable, {}};
        }
        if (n == 0)
            break;
        got += n;
    }
    ::close(fd);
    if (got != kAesGcmKeySize) {
        wipe(key);
        return {KeyStatus::Broken, {}};
    }
    key.truncate(kAesGcmKeySize);
    return {KeyStatus::Found, key};
}

// Creates the key file readable by the user alone; false when it already exists.
bool createKeyFile(const QString &path, const QByteArray &key)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw SecureStoreError(QStringLiteral("could not create the directory of %1").arg(path));
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // O_EXCL lets one of two processes win; the other gets false here and reads the winner's
        // key in keyForNewStore.
        if (errno == EEXIST)
            return false;
        throw SecureStoreError(QStringLiteral("could not create %1: %2").arg(path, errnoText(errno)));
    }
    const bool ok = ::write(fd, key.constData(), size_t(key.size())) == key.size() && ::fsync(fd) == 0;
    const int error = errno;
    if (::close(fd) != 0 || !ok) {
        ::unlink(name.constData());
        throw SecureStoreError(QStringLiteral("could not write %1: %2").arg(path, errnoText(error)));
    }
    return true;
}

struct Key {
    QByteArray bytes;
    KeyLocation location = KeyLocation::None;
};

// The key of the file as its header names it.
QCoro::Task<KeyRead> fetchKey(FileSecureStoreOptions options, KeyLocation location)
{
    if (location == KeyLocation::KeyFile) {
        KeyRead read = readKeyFile(options.keyFilePath);
        // A key of the wrong length cannot open the store, so it counts as gone. keyForNewStore
        // reads the file again and moves it away itself.
        if (read.status == KeyStatus::Broken)
            read.status = KeyStatus::Missing;
        co_return read;
    }
    // Unreachable, not Missing: the key may still be in the keyring, so a store sealed under it
    // has to stay.
    if (!options.useSecretService)
        co_return KeyRead{KeyStatus::Unreachable, {}};
    auto found = co_await SecretServiceKeyring::lookup(options.path, options.secretServiceBound);
    switch (found.status) {
    case SecretServiceKeyring::Status::Found:
        if (found.secret.size() == kAesGcmKeySize)
            co_return KeyRead{KeyStatus::Found, found.secret};
        co_return KeyRead{KeyStatus::Missing, {}};
    case SecretServiceKeyring::Status::Missing:
        co_return KeyRead{KeyStatus::Missing, {}};
    case SecretServiceKeyring::Status::Unavailable:
        break;
    }
    co_return KeyRead{KeyStatus::Unreachable, {}};
}

// A key for a store that starts empty: an existing key file wins, then the keyring, then a
// new key file.
QCoro::Task<Key> keyForNewStore(FileSecureStoreOptions options)
{
    KeyRead existing = readKeyFile(options.keyFilePath);
    if (existing.status == KeyStatus::Found)
        co_return Key{existing.key, KeyLocation::KeyFile};
    // The file may hold a good key that is only unreadable now, so no second key is made beside
    // it.
    if (existing.status == KeyStatus::Unreachable)
        throw SecureStoreError(QStringLiteral("%1 cannot be read").arg(options.keyFilePath));
    // Moved away because createKeyFile needs the name to be free.
    if (existing.status == KeyStatus::Broken)
        setAside(options.keyFilePath, QStringLiteral("is not a key"), QStringLiteral("making a new key"));

    if (options.useSecretService && SecretServiceKeyring::sessionBusPresent()) {
        auto found = co_await SecretServiceKeyring::lookup(options.path, options.secretServiceBound);
        if (found.status == SecretServiceKeyring::Status::Found && found.secret.size() == kAesGcmKeySize)
            co_return Key{found.secret, KeyLocation::SecretService};
        // Reached when the keyring answers but has no key, or one of the wrong length. If storing
        // a fresh one fails, or the keyring is unavailable, the key file below is used.
        if (found.status != SecretServiceKeyring::Status::Unavailable) {
            QByteArray fresh = secureRandomBytes(kAesGcmKeySize);
            if (co_await SecretServiceKeyring::store(options.path, fresh, options.secretServiceBound))
                co_return Key{fresh, KeyLocation::SecretService};
        }
    }

    QByteArray fresh = secureRandomBytes(kAesGcmKeySize);
    if (createKeyFile(options.keyFilePath, fresh))
        co_return Key{fresh, KeyLocation::KeyFile};
    // Another process of ours made it a moment ago.
    existing = readKeyFile(options.keyFilePath);
    if (existing.status != KeyStatus::Found)
        throw SecureStoreError(QStringLiteral("%1 cannot be read").arg(options.keyFilePath));
    co_return Key{existing.key, KeyLocation::KeyFile};
}

struct Opened {
    Key key;
    std::map<QString, QString> values;
    // Empty unless an old store file was moved away, in which case the values are empty too.
    QString setAsidePath;
};

std::optional<std::map<QString, QString>> parseValues(const QByteArray &plain)
{
    // The last argument turns parse exceptions off; bad input gives a discarded value, which is
    // not an object.
    auto json = nlohmann::json::parse(plain.begin(), plain.end(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    std::map<QString, QString> values;
    for (const auto &item : json.items()) {
        // One value of another type rejects the whole content: {"a":"1","b":2} gives nothing, not
        // a map with just "a".
        if (!item.value().is_string())
            return std::nullopt;
        values.emplace(QString::fromStdString(item.key()),
                       QString::fromStdString(item.value().get_ref<const std::string &>()));
    }
    return values;
}

QCoro::Task<Opened> openStore(FileSecureStoreOptions options)
{
    Opened out;
    if (!QFileInfo::exists(options.path)) {
        out.key = co_await keyForNewStore(options);
        co_return out;
    }
    QFile file(options.path);
    if (!file.open(QIODevice::ReadOnly))
        throw SecureStoreError(QStringLiteral("%1 cannot be read: %2").arg(options.path, file.errorString()));
    const QByteArray bytes = file.readAll();
    file.close();

    // The size is checked before each access by index, so a short or empty file counts as unknown
    // instead of being read past its end.
    const char locationByte = bytes.size() >= kHeaderSize ? bytes.at(kHeaderSize - 1) : 0;
    const bool known = bytes.size() >= kHeaderSize && bytes.startsWith(QByteArray(kMagic, kMagicSize))
        && bytes.at(kMagicSize) == kFormatVersion
        && (locationByte == char(KeyLocation::KeyFile) || locationByte == char(KeyLocation::SecretService));
    if (!known) {
        out.setAsidePath = setAside(options.path, QStringLiteral("is not a secure store file"));
        out.key = co_await keyForNewStore(options);
        co_return out;
    }

    const auto location = KeyLocation(locationByte);
    KeyRead key = co_await fetchKey(options, location);
    switch (key.status) {
    // The store goes back to Closed in ensureOpen, so a later call can try again, for instance
    // once the keyring answers.
    case KeyStatus::Unreachable:
        throw SecureStoreError(QStringLiteral("the key of %1 is out of reach (%2); the file is left as it is")
                                   .arg(options.path, location == KeyLocation::KeyFile
                                            ? QStringLiteral("key file unreadable")
                                            : QStringLiteral("desktop keyring not answering")));
    case KeyStatus::Missing:
    case KeyStatus::Broken:
        out.setAsidePath = setAside(options.path, QStringLiteral("cannot be opened: its key is gone"));
        out.key = co_await keyForNewStore(options);
        co_return out;
    case KeyStatus::Found:
        break;
    }

    out.key = Key{key.key, location};
    // The first 10 bytes are passed as authenticated data and the rest as the sealed content, so a
    // changed location byte makes opening fail even with the right key.
    auto plain = aesGcmOpen(key.key, bytes.mid(kHeaderSize), bytes.left(kHeaderSize));
    std::optional<std::map<QString, QString>> values;
    if (plain) {
        values = parseValues(*plain);
        wipe(*plain);
    }
    // A store without entries parses to an empty map that is present, so it counts as opened and
    // is not set aside.
    if (values) {
        out.values = std::move(*values);
    } else {
        // The key stays: it is the one the store is kept under from now on.
        out.setAsidePath = setAside(options.path, QStringLiteral("cannot be opened: wrong key or altered content"));
    }
    co_return out;
}

// Seals the map and puts it in place of the file; the error when that failed.
std::optional<QString> sealAndWrite(const QString &path, const QByteArray &key, const QByteArray &head,
                                    const std::map<QString, QString> &values)
{
    // Exceptions become text here, so the pool thread and flushChanges get failures in the same
    // form; no value means success.
    try {
        nlohmann::json json = nlohmann::json::object();
        for (const auto &[name, value] : values)
            json[name.toStdString()] = value.toStdString();
        std::string text = json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        QByteArray plain = QByteArray::fromStdString(text);
        wipe(text);
        const QByteArray sealed = aesGcmSeal(key, plain, head);
        wipe(plain);
        return writeFileAtomically(path, head + sealed, 0600);
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
}

}  // namespace

FileSecureStoreOptions FileSecureStore::defaultOptions()
{
    const QString dir = WellKnownDirs::applicationSupport();
    FileSecureStoreOptions options;
    options.path = dir + QStringLiteral("/secure_store.bin");
    options.keyFilePath = dir + QStringLiteral("/secure_store.key");
    return options;
}

FileSecureStore::FileSecureStore(FileSecureStoreOptions options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    // The run's objects may still hold the store after the event loop has ended.
    if (auto *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &FileSecureStore::flush);
}

FileSecureStore::~FileSecureStore()
{
    // The order matters: sealing needs the key, which is wiped last, and the report must be filled
    // before the waiters are fired, as they may read it.
    const std::optional<QString> error = flushChanges();
    m_closingReport->saved = m_saved;
    m_closingReport->writeError = error;
    // Callers still waiting for a turn end now: their change is on disk or reported lost.
    m_closing = true;
    if (const auto settled = std::exchange(m_sealingSettled, nullptr))
        settled->fire();
    wipe(m_key);
}

void FileSecureStore::flush()
{
    flushChanges();
}

std::optional<QString> FileSecureStore::flushChanges()
{
    std::optional<QString> sealingError;
    // Waits for the pool thread first, as two writers would share one ".tmp" file. The coroutine
    // behind that sealing has not resumed yet, so its result is counted here: with five changes of
    // which it covered three, m_saved becomes 3 and the write below saves the rest.
    if (m_persisting) {
        m_sealing.waitForFinished();
        sealingError = m_sealing.result();
        if (!sealingError)
            m_saved = std::max(m_saved, m_sealingCovers);
    }
    if (m_state != State::Open || m_saved >= m_changes)
        return m_saved >= m_changes ? std::nullopt : sealingError;
    const quint64 covered = m_changes;
    if (auto error = sealAndWrite(m_options.path, m_key, header(m_location), m_values)) {
        qWarning().noquote() << QStringLiteral("[secure-store] changes could not be saved on closing: %1").arg(*error);
        return error;
    }
    m_saved = covered;
    // The sealing in flight, if any, still settles later under a fresh event.
    if (m_sealingSettled)
        std::exchange(m_sealingSettled, std::make_shared<core::detail::WakeEvent>())->fire();
    return std::nullopt;
}

void FileSecureStore::throwNotSaved(const ClosingReport &report)
{
    if (report.writeError)
        throw SecureStoreError(QStringLiteral("secure store write failed: %1").arg(*report.writeError));
    throw SecureStoreError(QStringLiteral("secure store closed before the change was saved"));
}

QCoro::Task<void> FileSecureStore::ensureOpen()
{
    if (m_state == State::Open)
        co_return;
    // The store may be destroyed while this coroutine is suspended, so members are used after a
    // co_await only if this pointer still holds.
    QPointer<FileSecureStore> self(this);
    // A second caller waits for the load in progress; opening twice could make two different keys.
    if (m_state == State::Loading) {
        co_await qCoro(this, &FileSecureStore::loadSettled);
        if (!self)
            throw SecureStoreError(QStringLiteral("secure store closed"));
        if (m_state != State::Open)
            throw SecureStoreError(m_loadError);
        co_return;
    }

    m_state = State::Loading;
    std::optional<Opened> opened;
    QString error;
    try {
        opened = co_await openStore(m_options);
    } catch (const std::exception &e) {
        error = QString::fromStdString(e.what());
    }
    if (!self)
        throw SecureStoreError(QStringLiteral("secure store closed"));
    if (!opened) {
        // State and error are set before the signal, because the waiting calls look at them when
        // they resume.
        m_state = State::Closed;
        m_loadError = error;
        emit loadSettled();
        throw SecureStoreError(error);
    }
    m_key = opened->key.bytes;
    m_location = opened->key.location;
    m_values = std::move(opened->values);
    m_setAsidePath = opened->setAsidePath;
    m_state = State::Open;
    emit loadSettled();
}

QCoro::Task<void> FileSecureStore::persist()
{
    // The caller has already changed m_values. If change 1 is being sealed while 2 and 3 arrive,
    // both wait; then 2 seals a map that covers 3 as well, and 3 finds itself saved without a
    // write of its own.
    const quint64 change = ++m_changes;
    QPointer<FileSecureStore> self(this);
    // Kept by this call: after the store is gone it still tells whether the change was saved.
    const std::shared_ptr<const ClosingReport> closing = m_closingReport;
    while (m_persisting && !m_closing && m_saved < change) {
        // A copy of the pointer, since the member is exchanged when the sealing settles, while
        // this call still waits on the event.
        const std::shared_ptr<core::detail::WakeEvent> settled = m_sealingSettled;
        co_await settled->wait();
        if (!self) {
            if (closing->saved >= change)
                co_return;
            throwNotSaved(*closing);
        }
    }
    if (m_saved >= change)
        co_return;  // a sealing that started after this change, or the flush, saved it
    if (m_closing)
        throwNotSaved(*closing);

    m_persisting = true;
    m_sealingSettled = std::make_shared<core::detail::WakeEvent>();
    // Taken from m_changes rather than from this call's number, as the map below also holds
    // changes made since.
    const quint64 covered = m_changes;
    m_sealingCovers = covered;
    // The thread works on copies and does not touch the store, which may change or be destroyed
    // meanwhile.
    m_sealing = QtConcurrent::run([path = m_options.path, key = m_key, head = header(m_location), values = m_values] {
        // Declared first so that it is destroyed last, after sealing has finished with libcrypto.
        const CryptoThreadStateRelease release;
        return sealAndWrite(path, key, head, values);
    });
    const std::optional<QString> error = co_await QFuture<std::optional<QString>>(m_sealing);
    if (!self) {
        // The destructor waited for this sealing and filled the report before the store went away.
        if (closing->saved >= change)
            co_return;
        throwNotSaved(*closing);
    }
    m_persisting = false;
    // A flush may have saved more in the meantime: with 3 covered here and 5 already saved, the
    // count must stay at 5.
    if (!error)
        m_saved = std::max(m_saved, covered);
    // Waiters resume here and one of them may start the next sealing.
    if (const auto settled = std::exchange(m_sealingSettled, nullptr))
        settled->fire();
    // A failed sealing is no error for the caller if a flush has saved the same changes since.
    if (error && m_saved < covered)
        throw SecureStoreError(QStringLiteral("secure store write failed: %1").arg(*error));
}

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key)
{
    co_await ensureOpen();
    const auto it = m_values.find(key);
    co_return it == m_values.end() ? std::nullopt : std::optional<QString>(it->second);
}

QCoro::Task<void> FileSecureStore::write(QString key, QString value)
{
    co_await ensureOpen();
    // Visible to reads before it is on disk. If saving fails, the value stays in memory and goes
    // out with the next sealing that succeeds.
    m_values[key] = value;
    co_await persist();
}

QCoro::Task<void> FileSecureStore::remove(QString key)
{
    co_await ensureOpen();
    // An absent key needs no write only when nothing is unsaved. After a removal whose save
    // failed, a repeated call finds no entry but still has to persist.
    if (m_values.erase(key) == 0 && m_saved == m_changes)
        co_return;
    co_await persist();
}

}  // namespace ostrel::platform
