/*
 * Edits the engine's config.xml by parsing the whole file, setting children of its gui and options
 * elements, and writing the document back in one atomic step. applySafeDefaults lays down the
 * loopback-only baseline, and applyNetwork later rewrites three of the same options depending on
 * whether a relay is given. Running applySafeDefaults after applyNetwork therefore closes the
 * network again. Only the home path is kept between calls, so each edit starts from what is on
 * disk.
 */
#include "engine_config_file.h"

#include "sync_query.h"
#include "xml_tree.h"

#include "core/platform/app_module.h"
#include "core/platform/atomic_file.h"
#include "core/platform/crypto_calls.h"

#include <QFile>

#include <openssl/rand.h>

#include <crypt.h>

#include <array>
#include <stdexcept>

namespace ostrel::sync {

namespace {

XmlDocument readConfig(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
    return XmlDocument::parse(file.readAll());
}

void writeConfig(const QString &path, const XmlDocument &doc)
{
    // The returned optional carries the error text, so a value means failure. Mode 0600 matters
    // because the file holds the API key and, with a relay, its token.
    if (const auto failure = platform::writeFileAtomically(path, doc.serialize(), 0600))
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + failure->toStdString());
}

// Port 0 lets the system pick a free port, so this listener cannot clash with a port already in
// use.
const QString kLoopbackListen = QStringLiteral("tcp://127.0.0.1:0");

}  // namespace

QString RelaySettings::address() const
{
    // Only the token is encoded: a raw "&" in it would end the parameter early. The url and the
    // device id are inserted as they stand.
    return url + QStringLiteral("/?id=") + deviceId + QStringLiteral("&token=") + encodeQueryValue(token);
}

QString RelaySettings::toString() const
{
    // The two-argument arg() substitutes both places in one pass, so a "%2" inside the url is not
    // replaced by the device id.
    return QStringLiteral("RelaySettings(url: %1, deviceId: %2, token: <redacted>)").arg(url, deviceId);
}

EngineConfigFile::EngineConfigFile(QString home) : home_(std::move(home)) {}

QString EngineConfigFile::path() const { return home_ + QStringLiteral("/config.xml"); }

void EngineConfigFile::applySafeDefaults(const QString &apiKey, int port) const
{
    XmlDocument doc = readConfig(path());
    XmlNode &root = doc.root();

    // This is a reference into doc, so the setters below change the very tree that writeConfig
    // serializes.
    XmlNode &gui = root.child(QStringLiteral("gui"));
    gui.setAttribute(QStringLiteral("enabled"), QStringLiteral("true"));
    gui.setAttribute(QStringLiteral("tls"), QStringLiteral("false"));
    gui.setChildText(QStringLiteral("address"), QStringLiteral("127.0.0.1:") + QString::number(port));
    gui.setChildText(QStringLiteral("apikey"), apiKey);
    gui.setChildText(QStringLiteral("user"), QStringLiteral("ostrel"));
    // A new hash is made on each call, so this element differs after every run. If hashing throws,
    // the file is untouched, because the write comes last.
    gui.setChildText(QStringLiteral("password"), unusableGuiPasswordHash());

    XmlNode &options = root.child(QStringLiteral("options"));
    // The count in the type has to follow the entries: a larger one would leave null pairs at the
    // end, which the loop would set as options without a name.
    static const std::array<std::pair<const char *, const char *>, 13> texts{{
        {"globalAnnounceEnabled", "false"},
        {"localAnnounceEnabled", "false"},
        {"relaysEnabled", "false"},
        {"natEnabled", "false"},
        {"announceLANAddresses", "false"},
        {"crashReportingEnabled", "false"},
        {"urAccepted", "-1"},
        {"autoUpgradeIntervalH", "0"},
        {"upgradeToPreReleases", "false"},
        {"stunKeepaliveStartS", "0"},
        {"releasesURL", ""},
        {"urURL", ""},
        {"crashReportingURL", ""},
    }};
    for (const auto &[name, value] : texts)
        options.setChildText(QString::fromLatin1(name), QString::fromLatin1(value));
    options.setChildList(QStringLiteral("listenAddress"), {kLoopbackListen});
    options.setChildList(QStringLiteral("globalAnnounceServer"), {QString()});
    options.setChildList(QStringLiteral("stunServer"), {QString()});
    writeConfig(path(), doc);
}

void EngineConfigFile::applyNetwork(const std::optional<RelaySettings> &relay) const
{
    XmlDocument doc = readConfig(path());
    XmlNode &options = doc.root().child(QStringLiteral("options"));
    // One text drives both flags, so they switch together with the listen addresses. Other
    // options, such as globalAnnounceEnabled and natEnabled, are not touched and stay off even
    // with a relay.
    const QString open = relay ? QStringLiteral("true") : QStringLiteral("false");
    if (relay)
        options.setChildList(QStringLiteral("listenAddress"),
                             {QStringLiteral("tcp://0.0.0.0:22000"), QStringLiteral("quic://0.0.0.0:22000"),
                              relay->address()});
    else
        options.setChildList(QStringLiteral("listenAddress"), {kLoopbackListen});
    options.setChildText(QStringLiteral("localAnnounceEnabled"), open);
    options.setChildText(QStringLiteral("relaysEnabled"), open);
    writeConfig(path(), doc);
}

QString unusableGuiPasswordHash()
{
    std::array<unsigned char, 32> secret{};
    std::array<char, 16> saltBytes{};
    const auto randomBytes = OSTREL_CRYPTO(RAND_bytes);
    // RAND_bytes reports success only with 1. Going on after a failure would leave zeros in the
    // secret or the salt and make the password predictable.
    if (randomBytes(secret.data(), static_cast<int>(secret.size())) != 1
        || randomBytes(reinterpret_cast<unsigned char *>(saltBytes.data()), static_cast<int>(saltBytes.size())) != 1)
        throw std::runtime_error("no random bytes for the engine's GUI password");
    // bcrypt reads at most 72 bytes and stops at a zero byte: hex keeps all 32 bytes in.
    const QByteArray password = QByteArray(reinterpret_cast<const char *>(secret.data()), secret.size()).toHex();
    // libcrypt is loaded here, on the first engine set-up, rather than at start.
    static const auto gensalt = platform::systemFunction<decltype(&crypt_gensalt_rn)>("crypt", 1, "crypt_gensalt_rn");
    // Both pointers are static: the lookup runs once per process, and a library missing on the
    // first call counts as missing on later ones.
    static const auto hashWith = platform::systemFunction<decltype(&crypt_r)>("crypt", 1, "crypt_r");
    if (!gensalt || !hashWith)
        throw std::runtime_error("cannot hash the engine's GUI password: libcrypt is missing");
    std::array<char, CRYPT_GENSALT_OUTPUT_SIZE> setting{};
    // "$2b$" selects bcrypt and 10 is its cost, that is 2^10 = 1024 rounds. The 16 salt bytes are
    // the amount bcrypt uses.
    if (!gensalt("$2b$", 10, saltBytes.data(), static_cast<int>(saltBytes.size()), setting.data(),
                 static_cast<int>(setting.size())))
        throw std::runtime_error("cannot make a bcrypt setting");
    crypt_data data{};
    const char *hash = hashWith(password.constData(), setting.data(), &data);
    // crypt_r may signal failure with a string that starts with "*" instead of null, so the first
    // character is checked too.
    if (!hash || hash[0] != '$')
        throw std::runtime_error("cannot hash the engine's GUI password");
    // The hash points into data, a local of this function, so it has to be copied before
    // returning.
    const QString result = QString::fromLatin1(hash);
    secret.fill(0);
    return result;
}

}  // namespace ostrel::sync
