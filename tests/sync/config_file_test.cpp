/*
 * Edits a config.xml in a temporary home through EngineConfigFile and compares the result with
 * golden texts, then checks values such an edit works with: relay settings, API key, port and GUI
 * password hash. A golden check edits, reads the file back, marks the hash and compares, and each
 * edit starts from what the one before left on disk. The failure cases demand a std::runtime_error
 * and an untouched file.
 */
#include "engine_config_file.h"
#include "sync_engine.h"
#include "sync_query.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace ostrel::sync {
namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // The non-fatal EXPECT is needed because gtest's ASSERT macros return without a value and
    // compile only in void functions. A file that fails to open is recorded as a failure and reads
    // as empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test runs on with the failure recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QString golden(const char *name) { return QStringLiteral(OSTREL_SYNC_GOLDEN_DIR "/") + QString::fromLatin1(name); }

// The golden text of an edit; OSTREL_UPDATE_GOLDEN=1 writes the actual text instead.
std::string expected(const char *name, const QByteArray &actual)
{
    // In update mode the file is read back right after it was written, so the comparison then
    // holds for whatever text the edit gave.
    if (qEnvironmentVariableIntValue("OSTREL_UPDATE_GOLDEN") == 1)
        writeFile(golden(name), actual);
    return readFile(golden(name)).toStdString();
}

// The password hash is new on every edit; the golden text holds a marker in its place.
QByteArray withHashMarked(QByteArray text)
{
    // The prefix $2b$10$ has 7 characters and 53 follow, 60 in all, the size the password test
    // below expects. A hash of another form stays in the text and makes the golden comparison
    // fail.
    static const QRegularExpression hash(QStringLiteral("<password>\\$2b\\$10\\$[./A-Za-z0-9]{53}</password>"));
    return QString::fromUtf8(text).replace(hash, QStringLiteral("<password>HASH</password>")).toUtf8();
}

class EngineConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    QString configPath() const { return home.path() + QStringLiteral("/config.xml"); }
    QTemporaryDir home;
};

TEST_F(EngineConfigTest, SafeDefaultsThenRelayMatchTheGoldenFiles)
{
    writeFile(configPath(), readFile(golden("engine_config.in.xml")));
    const EngineConfigFile config(home.path());
    config.applySafeDefaults(QStringLiteral("KEY-1"), 41234);
    const QByteArray safe = withHashMarked(readFile(configPath()));
    EXPECT_EQ(safe.toStdString(), expected("engine_config.safe.xml", safe));
    EXPECT_FALSE(QFile::exists(configPath() + QStringLiteral(".tmp")));

    // The token holds characters with a meaning in a query (space, & and +) and one outside ASCII;
    // the relay golden text pins how they are written.
    config.applyNetwork(RelaySettings{QStringLiteral("relay://127.0.0.1:22067"),
                                      QStringLiteral("RELAYID-RELAYID-RELAYID-RELAYID-RELAYID-RELAYID-RELAYID-RELAYID"),
                                      QStringLiteral("a b&c+d/é")});
    const QByteArray relayed = withHashMarked(readFile(configPath()));
    EXPECT_EQ(relayed.toStdString(), expected("engine_config.relay.xml", relayed));

    // Back to loopback only, with no relay.
    config.applyNetwork(std::nullopt);
    const QByteArray loopback = withHashMarked(readFile(configPath()));
    EXPECT_EQ(loopback.toStdString(), expected("engine_config.loopback.xml", loopback));
}

TEST_F(EngineConfigTest, MissingSectionsAreAppendedAtTheEndOfTheRoot)
{
    writeFile(configPath(), "<configuration version=\"36\"><device id=\"X\"/></configuration>");
    const EngineConfigFile config(home.path());
    config.applySafeDefaults(QStringLiteral("KEY"), 1);
    const QString text = QString::fromUtf8(readFile(configPath()));
    const auto device = text.indexOf(QStringLiteral("<device id=\"X\"/>"));
    const auto gui = text.indexOf(QStringLiteral("<gui enabled=\"true\" tls=\"false\">"));
    const auto options = text.indexOf(QStringLiteral("<options>"));
    // indexOf gives -1 for absent text. With device at 0 or more, the two strict comparisons prove
    // that gui and options exist as well as their order.
    EXPECT_GE(device, 0);
    EXPECT_GT(gui, device);
    EXPECT_GT(options, gui) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<address>127.0.0.1:1</address>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<apikey>KEY</apikey>")));
}

TEST_F(EngineConfigTest, BadFilesFailAndStayAsTheyWere)
{
    const EngineConfigFile config(home.path());
    struct Case {
        const char *what;
        std::optional<QByteArray> content;  // none: no file at all
        const char *message;                // part of the error
    };
    const Case cases[] = {
        {"missing", std::nullopt, "cannot read"},
        {"not XML", QByteArray("<configuration><gui></configuration>"), "malformed XML"},
        {"no element", QByteArray("<?xml version=\"1.0\"?><!-- nothing -->"), "Empty XML document"},
        {"empty", QByteArray(""), "Empty XML document"},
    };
    for (const auto &c : cases) {
        // The cases share one home, so the file of the case before has to go first.
        QFile::remove(configPath());
        if (c.content)
            writeFile(configPath(), *c.content);
        try {
            config.applySafeDefaults(QStringLiteral("K"), 1);
            // ADD_FAILURE does not return, so the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        if (c.content) {
            EXPECT_EQ(readFile(configPath()), *c.content) << c.what;
        }
        EXPECT_FALSE(QFile::exists(configPath() + QStringLiteral(".tmp"))) << c.what;
    }
}

TEST(RelaySettingsTest, AddressEncodesTheTokenAndTheTextFormHidesIt)
{
    const RelaySettings relay{QStringLiteral("relay://r.example:22067"), QStringLiteral("RID"),
                              QStringLiteral("t k&n+~é")};
    // In the token the space becomes +, & becomes %26, + becomes %2B, ~ stays, and é becomes its
    // two UTF-8 bytes, %C3%A9.
    EXPECT_EQ(relay.address().toStdString(), "relay://r.example:22067/?id=RID&token=t+k%26n%2B~%C3%A9");
    EXPECT_EQ(relay.toString().toStdString(), "RelaySettings(url: relay://r.example:22067, deviceId: RID, token: <redacted>)");
    EXPECT_EQ(encodeQueryValue(QStringLiteral("Az09-._~")).toStdString(), "Az09-._~");
}

TEST(EngineKeyTest, KeysAre43UrlSafeCharactersAndDifferEveryTime)
{
    std::set<QString> keys;
    // Nothing in this alphabet needs escaping in XML, so a key can be looked for in the
    // configuration text exactly as it is.
    static const QRegularExpression urlSafe(QStringLiteral("^[A-Za-z0-9_-]{43}$"));
    for (int i = 0; i < 20; ++i) {
        const QString key = SyncEngine::makeApiKey();
        EXPECT_TRUE(urlSafe.match(key).hasMatch()) << key.toStdString();
        keys.insert(key);
    }
    // The set drops duplicates, so 20 entries mean that no key came twice.
    EXPECT_EQ(keys.size(), 20u);
    const int port = SyncEngine::freeLoopbackPort();
    EXPECT_GT(port, 0);
    EXPECT_LT(port, 65536);
}

TEST(EngineGuiPasswordTest, IsABcryptHashOfASecretNobodyKeeps)
{
    const QString first = unusableGuiPasswordHash();
    const QString second = unusableGuiPasswordHash();
    EXPECT_TRUE(first.startsWith(QStringLiteral("$2b$10$"))) << first.toStdString();
    EXPECT_EQ(first.size(), 60);
    EXPECT_NE(first, second);
}

}  // namespace
}  // namespace ostrel::sync
