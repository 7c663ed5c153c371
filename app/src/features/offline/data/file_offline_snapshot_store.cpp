/*
 * Keeps each snapshot as a JSON-suffixed file whose name encodes feature, account and key. Reading
 * and writing compute the name directly, while clear and hasAny list the directory, decode the
 * names and compare prefixes. Reads turn failures into none; writes throw.
 */
#include "features/offline/data/file_offline_snapshot_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace ostrel::offline {

namespace {

const QString kDirectoryName = QStringLiteral("offline_snapshots");
const QString kSuffix = QStringLiteral(".json");
const QString kTemporarySuffix = QStringLiteral(".tmp");
// The longest file name that common file systems (ext4, NTFS, APFS) accept, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

// The closing bar ends the account, so the prefix for account "1" does not match files of account
// "12".
QString prefixOf(const QString &feature, const QString &account)
{
    return feature + QLatin1Char('|') + account + QLatin1Char('|');
}

QByteArray encodeName(const QByteArray &text) { return text.toBase64(QByteArray::Base64UrlEncoding); }

// The longest text whose Base64 still leaves room for ".json.tmp".
qsizetype maxTextBytes()
{
    // 255 minus 5 and 4 leaves 246 characters. Dividing first counts whole groups of four: 61
    // groups, so 183 bytes, which encode to 244 characters.
    const qsizetype room = kMaxFileNameBytes - kSuffix.size() - kTemporarySuffix.size();
    return room / 4 * 3;
}

QByteArray shortenedText(const QByteArray &text)
{
    // The digest covers the whole text, so long keys that differ only after the cut still get
    // different names.
    const QByteArray digest = QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    // 183 less the "#" and 64 hex digits leaves 118 bytes of readable text. matchingFiles compares
    // prefixes, so feature and account must fit within that part.
    qsizetype cut = maxTextBytes() - 1 - digest.size();
    // Cut on a character boundary so that the prefix stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(text.at(cut)) & 0xC0) == 0x80)
        --cut;
    return text.left(cut) + '#' + digest;
}

std::optional<QString> decodeUtf8Strictly(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end an error, and the BOM flag keeps a leading
    // mark in the text instead of dropping it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> decodeName(const QString &stem)
{
    const QByteArray bytes = stem.toLatin1();
    // Accepts names in either Base64 alphabet. Decoding aborts on a foreign character, so an
    // unrelated file yields none and is left alone.
    for (auto alphabet : {QByteArray::Base64UrlEncoding, QByteArray::Base64Encoding}) {
        auto decoded = QByteArray::fromBase64Encoding(bytes, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return decodeUtf8Strictly(decoded.decoded);
    }
    return std::nullopt;
}

// Goes through UTF-16 because a narrow string would be read in the local code page on Windows.
std::filesystem::path nativePath(const QString &path) { return std::filesystem::path(path.toStdU16String()); }

[[noreturn]] void fail(const QString &what, const QString &path, const QString &reason)
{
    throw std::runtime_error((what + QStringLiteral(" ") + path + QStringLiteral(": ") + reason).toStdString());
}

}  // namespace

FileOfflineSnapshotStore::FileOfflineSnapshotStore(BaseDirectory baseDirectory)
    : baseDirectory_(std::move(baseDirectory))
{
}

QString FileOfflineSnapshotStore::fileName(const QString &feature, const QString &account, const QString &key)
{
    QByteArray text = (prefixOf(feature, account) + key).toUtf8();
    if (text.size() > maxTextBytes())
        text = shortenedText(text);
    return QString::fromLatin1(encodeName(text)) + kSuffix;
}

QString FileOfflineSnapshotStore::directory() const
{
    const QString base = baseDirectory_();
    if (base.isEmpty())
        throw std::runtime_error("no application-support directory");
    return base + QLatin1Char('/') + kDirectoryName;
}

QCoro::Task<std::optional<OfflineSnapshot>> FileOfflineSnapshotStore::read(QString feature, QString account, QString key)
{
    try {
        const QString path = directory() + QLatin1Char('/') + fileName(feature, account, key);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        auto body = decodeUtf8Strictly(file.readAll());
        // readAll cannot report a failure itself, so the file's error state is checked to keep a
        // partial body from being served.
        if (!body || file.error() != QFileDevice::NoError)
            co_return std::nullopt;
        // The file's modification time serves as the time of saving.
        co_return OfflineSnapshot{*body, QFileInfo(file).lastModified()};
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> FileOfflineSnapshotStore::write(QString feature, QString account, QString key, QString body)
{
    const QString dir = directory();
    if (!QDir().mkpath(dir))
        fail(QStringLiteral("cannot create"), dir, QStringLiteral("mkpath failed"));
    const QString path = dir + QLatin1Char('/') + fileName(feature, account, key);
    // Lies in the same directory, so the rename stays on one file system and a reader finds the
    // old body or the new one, not half of it.
    const QString temporary = path + kTemporarySuffix;

    // No suspension between opening and renaming: writes of one key never interleave.
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot open"), temporary, file.errorString());
    const QByteArray bytes = body.toUtf8();
    // Buffered data may fail only when flushed, so both steps are checked.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // Fetched before close(), which resets the error text.
        const QString reason = file.errorString();
        file.close();
        file.remove();
        fail(QStringLiteral("cannot write"), temporary, reason);
    }
    file.close();

    std::error_code error;
    // Replaces an existing file, which QFile::rename refuses to do. The file is closed beforehand
    // because Windows does not rename an open one.
    std::filesystem::rename(nativePath(temporary), nativePath(path), error);
    if (error) {
        QFile::remove(temporary);
        fail(QStringLiteral("cannot replace"), path, QString::fromStdString(error.message()));
    }
    co_return;
}

QStringList FileOfflineSnapshotStore::matchingFiles(const QString &feature, const QString &account) const
{
    const QDir dir(directory());
    if (!dir.exists())
        return {};
    // A missing directory means no snapshots, but an unreadable one throws, so hasAny does not
    // answer false without having looked.
    if (!dir.isReadable())
        fail(QStringLiteral("cannot list"), dir.path(), QStringLiteral("directory not readable"));

    const QString prefix = prefixOf(feature, account);
    QStringList matches;
    // The pattern leaves out ".json.tmp" files.
    const QStringList names = dir.entryList({QStringLiteral("*") + kSuffix}, QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const auto text = decodeName(name.chopped(kSuffix.size()));
        if (text && text->startsWith(prefix))
            matches.append(dir.filePath(name));
    }
    return matches;
}

QCoro::Task<void> FileOfflineSnapshotStore::clear(QString feature, QString account)
{
    for (const QString &path : matchingFiles(feature, account))
        QFile::remove(path);  // one that cannot be deleted is left behind
    co_return;
}

QCoro::Task<bool> FileOfflineSnapshotStore::hasAny(QString feature, QString account)
{
    co_return !matchingFiles(feature, account).isEmpty();
}

}  // namespace ostrel::offline
