// The settings area's services against the test back end with a held clock: the downloaded
// texts (validator, cache, throttle), the update check, the DNS field, the live-activity picks
// and the push registration.

#include "backend_http_client.h"
#include "settings_test_support.h"
#include "test_backend.h"

#include "core/async/detail/outcome.h"
#include "features/push/application/live_activity.h"
#include "features/push/application/push_providers.h"
#include "features/settings/application/i18n_ota_service.h"
#include "features/settings/application/locale_controller.h"
#include "features/settings/domain/dns_input.h"
#include "features/update/application/app_update_controller.h"
#include "features/update/presentation/update_gate_model.h"
#include "l10n/translations.h"
#include "api/api_client_providers.h"
#include "features/auth/application/device_fingerprint.h"

#include <exceptions.h>

#include <QDir>
#include <QFile>

namespace ostrel::settings::test {
namespace {

using namespace std::chrono_literals;
using ostrel::testing::TestBackend;
using Json = nlohmann::ordered_json;

// Blocks the test until the coroutine has finished and returns its result. What the coroutine
// throws comes out of here, which the EXPECT_THROW on a failed read relies on. The task is taken
// by value, so one kept in a variable has to be moved in.
template <typename T>
T settle(QCoro::Task<T> task)
{
    return ostrel::testing::waitOrThrow(std::move(task));
}

// English base texts of a few key paths, nested like the asset.
const QByteArray kEnglish = R"({
  "settings": {"title": "Settings", "language": "Language", "devices": "Devices",
               "installed": "{installed} installed, {minimum} needed"},
  "common": {"cancel": "Cancel", "count": 3, "months": ["Jan"]}
})";

class BackendServicesTest : public ostrel::testing::SharedBackendTest {
protected:
    void SetUp() override
    {
        SharedBackendTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so each SetUp in the
        // chain checks for it before it touches what the base should have prepared.
        if (HasFatalFailure())
            return;
        http = ostrel::testing::retryingClientFor(backend->baseUrl());
    }
    // Sends a JSON order to the back end's control paths. The fatal check ends only this helper,
    // so a caller carries on after it with the test already marked failed.
    void control(const QString &path, const Json &body)
    {
        const auto reply = backend->call("POST", path, QByteArray::fromStdString(body.dump()),
                                         {{"Content-Type", "application/json"}});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    }
    // Picks the logged requests whose path begins with the given text, in the order of the log, so
    // back() is the latest one. The match is by prefix: "/api/push" covers both
    // "/api/push/devices" and "/api/push/preferences".
    nlohmann::json requestsTo(const std::string &path)
    {
        nlohmann::json found = nlohmann::json::array();
        for (const nlohmann::json &entry : backend->requests()) {
            // rfind with start position 0 can only match at the very beginning, which makes it a
            // prefix test. An entry without a path counts as an empty one.
            if (entry.value("path", std::string()).rfind(path, 0) == 0)
                found.push_back(entry);
        }
        return found;
    }

    std::shared_ptr<api::HttpClient> http;
};

// The texts service over a temporary directory, the English texts above, a held clock and
// an install that records what it was given.
class I18nServiceTest : public BackendServicesTest {
protected:
    void SetUp() override
    {
        BackendServicesTest::SetUp();
        if (HasFatalFailure())
            return;
        I18nOtaService::Sources sources;
        // The i18n folder inside the temporary directory does not exist at first, so the first
        // accepted download also shows that the service makes the folder it writes to.
        sources.bundleDirectory = [this] { return dir.filePath(QStringLiteral("i18n")); };
        sources.english = []() -> QCoro::Task<QByteArray> { co_return kEnglish; };
        // Reads the member at each call, so a test moves time on just by assigning to now.
        sources.clock = [this] { return now; };
        sources.install = [this](l10n::AppLocale locale, QMap<QString, QString> texts) -> QCoro::Task<void> {
            installed.append({locale, texts});
            co_return;
        };
        service = std::make_shared<I18nOtaService>(sources);
        service->attachClient(std::make_shared<api::I18nBundleClient>(backend->baseUrl(), http, 5s));
    }
    // Publishes one locale's texts on the back end. With alwaysFull the whole bundle is sent even
    // when the request already names the current version; otherwise the answer to such a request
    // is not-modified and the cache would not be rewritten.
    void serve(const QString &code, qint64 version, const Json &bundle, bool alwaysFull = false)
    {
        control(QStringLiteral("/__control/i18n/bundles"),
                {{"locale", code.toStdString()}, {"version", version}, {"bundle", bundle}, {"always_full", alwaysFull}});
    }
    // Reads the cache file of a locale, or gives a null value when it cannot be opened, which the
    // waiting test uses to see whether a file is there yet. The ordered type keeps the keys as
    // they stand in the file, so a dump can be compared as exact text.
    nlohmann::ordered_json cacheOf(const QString &code)
    {
        QFile file(service->cachePath(code));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return nlohmann::ordered_json::parse(file.readAll().toStdString());
    }
    // Needs a cache file that holds settings.title: without one, the conversion of a null value to
    // a string throws and the test fails.
    std::string titleIn(const QString &code) { return cacheOf(code)["bundle"]["settings.title"].get<std::string>(); }
    // Counts the requests of all locales together, not those of one.
    int fetches() { return int(requestsTo("/api/i18n/bundles").size()); }

    // Declared before the service, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir dir;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    // One entry per install call, in order. An install of an empty set is recorded too, which
    // tells it apart from no install at all.
    QList<QPair<l10n::AppLocale, QMap<QString, QString>>> installed;
    std::shared_ptr<I18nOtaService> service;
};

TEST(I18nBundleValidator, AcceptsEnglishKeysWithTheirPlaceholdersOnly)
{
    const I18nBundleValidator validator = I18nBundleValidator::fromEnglishJson(kEnglish);
    EXPECT_EQ(validator.size(), 5);  // numbers and lists record nothing
    const Json bundle = Json::parse(R"({
      "settings.installed": "{installed} ist da",
      "settings.title": "Réglages",
      "settings.language": "{version} Langue",
      "settings.devices": "   ",
      "common.count": 4,
      "common.cancel": {"x": "y"},
      "settings.unknown": "Inconnu",
      "common.months": "Janv"
    })");
    // Two of the eight entries pass. settings.installed may leave out {minimum}, but
    // settings.language may not bring in {version}, which its English text lacks. The others fall
    // to a blank text, a number, an object, an unknown key and a key whose English value is a
    // list.
    const auto accepted = validator.filter(bundle);
    ASSERT_EQ(accepted.size(), 2);
    // The result keeps the order of the bundle: installed comes first here, although title comes
    // first in the English texts.
    EXPECT_EQ(accepted[0], qMakePair(QStringLiteral("settings.installed"), QStringLiteral("{installed} ist da")));
    EXPECT_EQ(accepted[1].first, QStringLiteral("settings.title"));
    // A name has to start with a letter or an underscore, so {1c} is no placeholder, and {a}
    // counts once because the result is a set.
    EXPECT_EQ(I18nBundleValidator::placeholdersOf(QStringLiteral("{a} {_b1} {1c} {a}")),
              (QSet<QString>{QStringLiteral("a"), QStringLiteral("_b1")}));
}

// The validator the app builds from its generated English texts, checked against the
// generated text table: every text, list item and plural form is a key path it accepts.
TEST(I18nBundleValidator, TheAppsEnglishTextsAcceptEveryBuiltInKeyPath)
{
    QFile asset(QStringLiteral(":/assets/i18n/en.json"));
    ASSERT_TRUE(asset.open(QIODevice::ReadOnly));
    const I18nBundleValidator validator = I18nBundleValidator::fromEnglishJson(asset.readAll());

    // The position in this list is the index into a plural entry's forms, so the order must stay
    // the same as in the text table.
    static const char *const kForms[] = {"zero", "one", "two", "few", "many", "other"};
    Json everything = Json::object();
    for (const l10n::TextEntry &entry : l10n::baseTextCatalogue().entries()) {
        const std::string path = entry.keyPath.toString().toStdString();
        for (int i = 0; i < entry.formCount; ++i) {
            const QStringView text = entry.forms[i].text;
            // A null text marks a form the entry does not have. A plural with only its "one" and
            // "other" forms set gives two keys, not six.
            if (text.isNull())
                continue;
            // Lists use the item's index and plurals the form's name: item 3 of account.months
            // becomes account.months.3, and form 5 of settings.liveActivitySummaryHours becomes
            // settings.liveActivitySummaryHours.other. A plain text keeps its path.
            const std::string key = entry.kind == l10n::TextKind::List     ? path + "." + std::to_string(i)
                                    : entry.kind == l10n::TextKind::Plural ? path + "." + kForms[i]
                                                                            : path;
            everything[key] = text.toString().toStdString();
        }
    }
    // A floor under the comparisons below, which would also hold for an empty table and an empty
    // asset.
    ASSERT_GT(everything.size(), 2000u);
    const auto acceptedAll = validator.filter(everything);
    EXPECT_EQ(size_t(acceptedAll.size()), everything.size());
    // The line before shows that every built-in key is accepted. Equal sizes here add that the
    // validator knows no key beyond those, so a text missing from either side is noticed.
    EXPECT_EQ(size_t(validator.size()), everything.size());

    // A translated bundle of real key paths: a text, one with its placeholder, one that drops
    // a placeholder, a month of a list and a plural form.
    const Json good = Json::parse(R"({
      "update.required.title": "Mise à jour requise",
      "update.available.title": "Ostrel {version} est disponible",
      "update.versions": "Installée {installed}",
      "account.months.3": "avr.",
      "settings.liveActivitySummaryHours.other": "Dernières {hours} heures"
    })");
    EXPECT_EQ(validator.filter(good).size(), 5);

    // Refused: a placeholder the English text lacks, a key path it lacks, an item past the
    // end of a list, a whole list or plural as one text, a blank text and a number.
    const Json bad = Json::parse(R"({
      "update.available.title": "Ostrel {minimum} est disponible",
      "update.required.subtitle": "Sous-titre",
      "account.months.12": "Treize",
      "account.months": "janv.",
      "settings.liveActivitySummaryHours": "Heures",
      "update.required.body": "  ",
      "update.required.action": 3
    })");
    // One accepted entry would be enough to fail this, so all seven are shown to be refused. List
    // items count from 0, so account.months.12 would be a thirteenth month.
    EXPECT_TRUE(validator.filter(bad).isEmpty());
}

// The clock goes through both pauses. Fetches happen at 0 s, 301 s, 602 s and 633 s; the refreshes
// at 299 s and 631 s are held back. The counts 1, 2, 3 and 4 follow from that, so changing one
// step shifts the later ones.
TEST_F(I18nServiceTest, CachesAcceptedEntriesAndThrottlesEachLocale)
{
    serve(QStringLiteral("fr_FR"), 12, {{"settings.title", "Réglages"}, {"settings.unknown", "x"}, {"common.cancel", "Annuler"}});
    settle(service->refresh(l10n::AppLocale::frFr));
    // Compares the file as text: locale, version and bundle in that order, the accepted entries in
    // the order served, and settings.unknown gone.
    EXPECT_EQ(cacheOf(QStringLiteral("fr_FR")).dump(),
              R"({"locale":"fr_FR","version":12,"bundle":{"settings.title":"Réglages","common.cancel":"Annuler"}})");
    // The temporary file next to the cache must not be left behind after a successful write.
    EXPECT_FALSE(QFile::exists(service->cachePath(QStringLiteral("fr_FR")) + QStringLiteral(".tmp")));
    // A download changes nothing on screen until the next apply.
    EXPECT_TRUE(installed.isEmpty());

    // Within 300 s of a success nothing is fetched; after it the known version goes along, and
    // the not-modified answer leaves the file as it was.
    now = now.addSecs(299);
    settle(service->refresh(l10n::AppLocale::frFr));
    EXPECT_EQ(fetches(), 1);
    now = now.addSecs(2);
    settle(service->refresh(l10n::AppLocale::frFr));
    ASSERT_EQ(fetches(), 2);
    EXPECT_EQ(requestsTo("/api/i18n/bundles").back()["query"], "ns=app&locale=fr_FR&version=12");
    EXPECT_EQ(cacheOf(QStringLiteral("fr_FR"))["version"], 12);

    // An older version is refused, an equal one rewritten.
    serve(QStringLiteral("fr_FR"), 11, {{"settings.title", "Vieux"}});
    // 301 s after the last fetch, so this refresh does reach the server and it is the answer that
    // is refused, not the request that is held back.
    now = now.addSecs(301);
    settle(service->refresh(l10n::AppLocale::frFr));
    EXPECT_EQ(titleIn(QStringLiteral("fr_FR")), "Réglages");
    // A failure holds the next try back 30 s.
    serve(QStringLiteral("fr_FR"), 12, {{"settings.title", "Réglages 2"}}, true);
    // The refused version 11 counts as a failure. Had it counted as a success, the pause would be
    // 300 s and the fetch at 31 s below would not happen.
    now = now.addSecs(29);
    settle(service->refresh(l10n::AppLocale::frFr));
    EXPECT_EQ(fetches(), 3);
    now = now.addSecs(2);
    settle(service->refresh(l10n::AppLocale::frFr));
    EXPECT_EQ(fetches(), 4);
    EXPECT_EQ(titleIn(QStringLiteral("fr_FR")), "Réglages 2");

    // The apply installs the cache, filtered again.
    EXPECT_EQ(settle(service->applyCached(l10n::AppLocale::frFr)), 1);
    ASSERT_EQ(installed.size(), 1);
    // Only the title is left: the rewrite replaced the whole bundle, so the "Annuler" of the first
    // download is gone and not merged in.
    EXPECT_EQ(installed[0].second, (QMap<QString, QString>{{QStringLiteral("settings.title"), QStringLiteral("Réglages 2")}}));
}

// The capture lives at namespace scope because Qt takes a plain function pointer as message
// handler, so the lambda below cannot capture anything.
QStringList debugLines;
QString debugTag;

// The log lines starting with `tag` that `run` writes.
QStringList loggedBy(const QString &tag, const std::function<void()> &run)
{
    // Starts each capture empty, as these variables outlive a single test.
    debugLines.clear();
    debugTag = tag;
    // While this handler is in place, messages without the tag are dropped and not passed on to
    // the previous handler.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        if (text.startsWith(debugTag))
            debugLines.append(text);
    });
    run();
    qInstallMessageHandler(previous);
    return debugLines;
}

// No line names a type of the code.
void expectNoTypeNames(const QStringList &lines)
{
    // Type names are recognised by two marks, a scope operator or the word Exception, anywhere in
    // the line.
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("::")) || line.contains(QStringLiteral("Exception"))) << line.toStdString();
}

// A refresh that fails says why in its log line: the status and the server's reason, or that no
// answer came, never a type name of the code.
TEST_F(I18nServiceTest, ASkippedRefreshLogsTheStatusAndReason)
{
    const QStringList lines = loggedBy(QStringLiteral("[i18n-ota]"), [&] {
        backend->addFault({{"path", "/api/i18n/bundles"}, {"mode", "status"}, {"status", 403}, {"times", 1}});
        settle(service->refresh(l10n::AppLocale::frFr));
        // Several drops are set up because the client retries: with a single one, a second attempt
        // could get an answer and no failure would be logged.
        backend->addFault({{"path", "/api/i18n/bundles"}, {"mode", "drop"}, {"times", 5}});
        // Longer than the pause after a failure and the one after a success, so the second refresh
        // does go out.
        now = now.addSecs(400);
        settle(service->refresh(l10n::AppLocale::frFr));
    });
    // Fatal, because the lines are indexed below. On a mismatch the message prints what was
    // logged.
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[i18n-ota] refresh skipped: status 403, "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[i18n-ota] refresh skipped: no usable answer"))) << lines[1].toStdString();
    expectNoTypeNames(lines);
}

// A locale the server publishes no texts for (the base locale as a rule) is no failure: the
// log says so, and the next refresh waits as after a success.
TEST_F(I18nServiceTest, ALocaleWithoutDownloadedTextsIsNoFailure)
{
    const QStringList lines = loggedBy(QStringLiteral("[i18n-ota]"), [&] {
        // Two 404 answers are ready although one request is expected: a second fetch would take
        // the other one and log a second line, which the comparison below would catch.
        backend->addFault({{"path", "/api/i18n/bundles"}, {"mode", "status"}, {"status", 404}, {"times", 2}});
        settle(service->refresh(l10n::AppLocale::en));
        now = now.addSecs(100);  // past the pause after a failure, within the one after a success
        settle(service->refresh(l10n::AppLocale::en));
    });
    EXPECT_EQ(lines, QStringList{QStringLiteral("[i18n-ota] no downloaded texts for en")});
}

TEST_F(I18nServiceTest, RejectedBundlesWriteNothing)
{
    struct Case {
        // Printed when a case fails.
        const char *name;
        // The locale code the answer carries. The request is for fr_FR in each case.
        const char *servedAs;
        Json bundle;
    };
    const Case cases[] = {
        {"another locale code", "fr", {{"settings.title", "Réglages"}}},
        {"nothing accepted", "fr_FR", {{"settings.unknown", "a"}, {"settings.devices", " "}, {"settings.title", 3}}},
    };
    for (const Case &c : cases) {
        serve(QStringLiteral("fr_FR"), 1, c.bundle);
        // Publishes the same bundle again under fr_FR, but with a different code in the answer, so
        // the texts are fine and only the code can be the reason to refuse them.
        if (QString::fromLatin1(c.servedAs) != QStringLiteral("fr_FR"))
            control(QStringLiteral("/__control/i18n/bundles"),
                    {{"locale", "fr_FR"}, {"served_as", c.servedAs}, {"version", 1}, {"bundle", c.bundle}});
        // Moves past any pause left by the case before. Without it the second case would be held
        // back and would pass without a request.
        now = now.addSecs(400);
        settle(service->refresh(l10n::AppLocale::frFr));
        EXPECT_FALSE(QFile::exists(service->cachePath(QStringLiteral("fr_FR")))) << c.name;
    }
    // An empty bundle is a success: an empty set.
    serve(QStringLiteral("fr_FR"), 2, Json::object());
    now = now.addSecs(400);
    settle(service->refresh(l10n::AppLocale::frFr));
    EXPECT_EQ(cacheOf(QStringLiteral("fr_FR"))["bundle"], Json::object());
}

TEST_F(I18nServiceTest, AnOversizedOrForeignCacheCountsAsNone)
{
    // No download has run yet to create the folder, and opening a file for writing does not create
    // its parent.
    QDir().mkpath(dir.filePath(QStringLiteral("i18n")));
    QFile big(service->cachePath(QStringLiteral("fr_FR")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file is well-formed, names the right locale and uses a known key, so its size is the
    // only thing to refuse it for. The title alone has 1048576 bytes, and the text around it takes
    // the file past that.
    big.write(R"({"locale":"fr_FR","version":9,"bundle":{"settings.title":")");
    big.write(QByteArray(1048576, 'a'));
    big.write("\"}}");
    // Closing flushes the written bytes before the service reads the file.
    big.close();
    // No text is taken, yet install is called once with an empty set, as the two checks below
    // show.
    EXPECT_EQ(settle(service->applyCached(l10n::AppLocale::frFr)), 0);
    ASSERT_EQ(installed.size(), 1);
    EXPECT_TRUE(installed[0].second.isEmpty());
    // Refresh then asks without a version.
    serve(QStringLiteral("fr_FR"), 1, {{"settings.title", "Réglages"}});
    settle(service->refresh(l10n::AppLocale::frFr));
    // The refused file says version 9. Its absence from the query shows that the refresh ignores
    // that file as well, so the server sends the full texts.
    EXPECT_EQ(requestsTo("/api/i18n/bundles").back()["query"], "ns=app&locale=fr_FR");

    // The disabled service: nothing at all.
    const auto disabled = I18nOtaService::disabled();
    EXPECT_EQ(settle(disabled->applyCached(l10n::AppLocale::frFr)), 0);
    settle(disabled->refresh(l10n::AppLocale::frFr));
    // Still the one request made by the enabled service above.
    EXPECT_EQ(requestsTo("/api/i18n/bundles").size(), 1u);
}

TEST_F(I18nServiceTest, ASecondRefreshWhileOneRunsDoesNothing)
{
    // Holds the first answer back for 300 ms, so the first refresh is still under way when the
    // second is called.
    backend->addFault({{"path", "/api/i18n/bundles"}, {"mode", "delay_head"}, {"ms", 300}, {"times", 1}});
    serve(QStringLiteral("tr_TR"), 1, {{"settings.title", "Ayarlar"}});
    // A QCoro task starts running when it is called, up to its first wait, so this refresh is
    // already in progress before anything waits for it.
    auto first = service->refresh(l10n::AppLocale::trTr);
    settle(service->refresh(l10n::AppLocale::trTr));
    // Finished before the count is taken, and so that no request is left running at the end of the
    // test.
    settle(std::move(first));
    EXPECT_EQ(requestsTo("/api/i18n/bundles").size(), 1u);
}

TEST_F(I18nServiceTest, HeldRefreshesStartOncePerLocaleAtTheRelease)
{
    serve(QStringLiteral("fr_FR"), 3, {{"settings.title", "Réglages"}});
    serve(QStringLiteral("tr_TR"), 4, {{"settings.title", "Ayarlar"}});
    // While held, a refresh finishes at once and is only remembered. French is asked for twice
    // here, to show that it is fetched once.
    service->holdRefreshes();
    settle(service->refresh(l10n::AppLocale::frFr));
    settle(service->refresh(l10n::AppLocale::trTr));
    settle(service->refresh(l10n::AppLocale::frFr));
    EXPECT_EQ(fetches(), 0);

    // Returns no task to wait for; the fetches run in the background, so the test waits for both
    // cache files to appear.
    service->releaseRefreshes();
    ASSERT_TRUE(ostrel::testing::waitUntil([this] { return cacheOf(QStringLiteral("fr_FR")) != nullptr && cacheOf(QStringLiteral("tr_TR")) != nullptr; }));
    EXPECT_EQ(fetches(), 2);
    EXPECT_EQ(titleIn(QStringLiteral("tr_TR")), "Ayarlar");
    // Released: a refresh runs at once again.
    now = now.addSecs(301);
    settle(service->refresh(l10n::AppLocale::frFr));
    EXPECT_EQ(fetches(), 3);
}

TEST(DnsInput, ParsesTheEditorsField)
{
    using developer_screen::_parseDnsInput;
    struct Case {
        const char *input;
        // No value means the input is refused as a whole; an empty field is not refused but gives
        // the default pair.
        std::optional<QStringList> servers;
    };
    const Case cases[] = {
        {"", QStringList{QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")}},
        {" ,, ", QStringList{QStringLiteral("1.1.1.1"), QStringLiteral("1.0.0.1")}},
        {"9.9.9.9,  149.112.112.112 9.9.9.9", QStringList{QStringLiteral("9.9.9.9"), QStringLiteral("149.112.112.112")}},
        {"010.0.0.1", QStringList{QStringLiteral("010.0.0.1")}},
        {"0x7f.0.0.1", QStringList{QStringLiteral("0x7f.0.0.1")}},
        {"fd00::53", QStringList{QStringLiteral("fd00::53")}},
        {"1.1.1", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.1.1.1, dns.example", std::nullopt},
        // A colon alone does not make an address.
        {"not:an:address", std::nullopt},
        {"1.2.3.4:53", std::nullopt},
        // The unspecified address and a link-local address with its scope name no server.
        {"::", std::nullopt},
        {"fe80::1%eth0", std::nullopt},
        {"fe80::1%2", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(_parseDnsInput(QString::fromUtf8(c.input)), c.servers) << c.input;
}

TEST(LiveActivityPicks, DecodeAndEncodeThePlaces)
{
    using push::LiveActivityPlace;
    struct Case {
        std::optional<QString> value;
        std::optional<std::array<bool, 3>> flags;  // on, vpn, esim
    };
    // Unknown parts are skipped as long as a known one is there: vpn_bogus gives on and vpn. With
    // no known part, as in vnp, there is no result at all, which differs from a missing or null
    // value, read as switched off.
    const Case cases[] = {
        {QStringLiteral("vpn_esim"), std::array{true, true, true}},
        {QStringLiteral("esim"), std::array{true, false, true}},
        {QStringLiteral("vpn_bogus"), std::array{true, true, false}},
        {std::nullopt, std::array{false, false, false}},
        {QString(), std::array{false, false, false}},
        {QStringLiteral("vnp"), std::nullopt},
    };
    for (const Case &c : cases) {
        const auto decoded = push::decodeLiveActivityPlace(LiveActivityPlace::lock, c.value);
        // Fatal, because the checks below read the expected flags; once both sides agree, they can
        // be read without a further test.
        ASSERT_EQ(decoded.has_value(), c.flags.has_value()) << c.value.value_or(QStringLiteral("<none>")).toStdString();
        if (!decoded)
            continue;
        EXPECT_EQ(decoded->value(QStringLiteral("lock.on")), (*c.flags)[0]);
        EXPECT_EQ(decoded->value(QStringLiteral("lock.vpn")), (*c.flags)[1]);
        EXPECT_EQ(decoded->value(QStringLiteral("lock.esim")), (*c.flags)[2]);
    }
    // The picks are one flat map with keys of the form place.pick, and a key that is not there
    // counts as off. The lock picks are listed with esim before vpn, yet the encoded text puts vpn
    // first.
    push::LiveActivitySurfaces surfaces{{{QStringLiteral("lock.on"), true}, {QStringLiteral("lock.esim"), true},
                                         {QStringLiteral("lock.vpn"), true}, {QStringLiteral("island.esim"), true}}};
    EXPECT_EQ(push::encodeLiveActivityPlace(surfaces, LiveActivityPlace::lock), QStringLiteral("vpn_esim"));
    EXPECT_EQ(push::encodeLiveActivityPlace(surfaces, LiveActivityPlace::island), std::nullopt);  // not on
    EXPECT_TRUE(surfaces.runs());
    const push::LiveActivitySurfaces esimOnly{{{QStringLiteral("island.on"), true}, {QStringLiteral("island.esim"), true}}};
    // The island is switched on here, but with esim as its only pick, and that does not count as
    // running. The set above has vpn on the lock place.
    EXPECT_FALSE(esimOnly.runs());
}

// Signed in against the back end: the push and live-activity services of this desktop.
class PushServicesTest : public BackendServicesTest {
protected:
    // Creates a session on the back end and builds a container holding its tokens, with the push
    // and profile clients pointed at the same back end, so their requests show up in its log.
    std::unique_ptr<core::ProviderContainer> open()
    {
        const ostrel::testing::BackendSession session = backend->createSession(QStringLiteral("push@example.com"));
        auto pushClient = std::make_shared<api::PushClient>(backend->baseUrl(), http, 5s);
        auto profileClient = std::make_shared<api::ProfileClient>(backend->baseUrl(), http, 5s);
        return device.container(
            api::MobileAuthBundle{api::MobileTokenPair{session.accessToken, session.refreshToken}, session.userId,
                                  QStringLiteral("push@example.com"), std::nullopt},
            {app::pushClientProvider.overrideWithValue(pushClient), app::profileClientProvider.overrideWithValue(profileClient)});
    }
    SettingsDevice device;
};

TEST_F(PushServicesTest, NoMadeUpRegistrationAndNoLiveActivityCalls)
{
    auto container = open();
    // No value means there was no token to register with on this desktop; the empty devices log
    // below confirms that nothing was sent.
    EXPECT_EQ(settle(container->read(push::pushRegistrarProvider)->registerDevice()), std::nullopt);
    settle(push::syncLiveActivityPicks(device.prefs));
    // Holds the subscription for the rest of the test, so the sign-in sync stays listened to while
    // the requests are counted.
    const auto kept = container->listen(push::liveActivitySyncOnSignInProvider, [](const std::monostate &) {});
    const auto preferences = settle(container->future(push::pushPreferencesProvider));
    EXPECT_EQ(preferences.preferences.size(), 3);
    EXPECT_TRUE(requestsTo("/api/push/devices").empty());
    EXPECT_TRUE(requestsTo("/api/me/live-activities").empty());
    // The one request that is expected. It also shows that the log records this client's calls,
    // which gives the two empty results above their meaning.
    EXPECT_EQ(requestsTo("/api/push/preferences").size(), 1u);

    // The stub source still makes its token, for the tests that need one.
    EXPECT_EQ(settle(push::StubPushTokenSource().tokenFor(QStringLiteral("dev-1"), api::PushPlatform::android)),
              QStringLiteral("stub-android-dev-1"));
}

TEST_F(PushServicesTest, AFailedReadFailsAndSignedOutGivesTheDefaultsWithoutARequest)
{
    auto container = open();
    // Fails only the next GET of the preferences, with status 500.
    backend->addFault({{"path", "/api/push/preferences"}, {"method", "GET"}, {"mode", "status"}, {"status", 500}, {"times", 1}});
    EXPECT_THROW(settle(container->future(push::pushPreferencesProvider)), api::OstrelApiException);

    // The signed-out container gets a working push client too, so the missing request below comes
    // from being signed out and not from having no client.
    auto signedOut = device.container(std::nullopt, {app::pushClientProvider.overrideWithValue(
                                                        std::make_shared<api::PushClient>(backend->baseUrl(), http, 5s))});
    // Drops the failed read from the log; its path would match the "/api/push" prefix checked at
    // the end.
    backend->clearRequests();
    const auto defaults = settle(signedOut->future(push::pushPreferencesProvider));
    ASSERT_EQ(defaults.preferences.size(), 3);
    // The defaults by position: the first is on and locked, the second on, the third off.
    EXPECT_TRUE(defaults.preferences[0].locked && defaults.preferences[0].enabled);
    EXPECT_TRUE(defaults.preferences[1].enabled);
    EXPECT_FALSE(defaults.preferences[2].enabled);
    EXPECT_TRUE(requestsTo("/api/push").empty());
}

TEST(UpdatePolicyResolver, ParsesAndResolves)
{
    using update::UpdatePolicy;
    using update::UpdatePolicyResolver;
    struct VersionCase {
        const char *text;
        std::optional<QList<qint64>> parts;
    };
    // Surrounding spaces are ignored and everything from the first - or + suffix on is cut, so "
    // 2.4.0-beta+7 " gives 2, 4, 0. An empty part, a letter or a missing number makes the whole
    // version unreadable.
    const VersionCase versions[] = {
        {" 2.4.0-beta+7 ", QList<qint64>{2, 4, 0}}, {"1.10", QList<qint64>{1, 10}}, {"1..2", std::nullopt},
        {"1.x", std::nullopt},                      {"", std::nullopt},             {"-1", std::nullopt},
    };
    for (const VersionCase &c : versions)
        EXPECT_EQ(UpdatePolicyResolver::parseVersion(QString::fromUtf8(c.text)), c.parts) << c.text;
    struct Case {
        const char *installed, *latest, *minimum;
        bool force;
        UpdatePolicy policy;
    };
    // Below the minimum is forced whatever the flag says: 1.9.9 against 2.0.0. The flag itself
    // counts only when a newer latest exists, so 2.4 against 2.4.0 gives none, missing parts being
    // zero. Parts compare as numbers, so 1.9 is older than 1.10. Any unreadable or empty version
    // gives none.
    const Case cases[] = {
        {"2.3.0", "2.4.0", "2.0.0", false, UpdatePolicy::suggested},
        {"2.3.0", "2.4.0", "2.0.0", true, UpdatePolicy::forced},
        {"1.9.9", "1.9.9", "2.0.0", false, UpdatePolicy::forced},
        {"2.4.0-beta+7", "2.4.0", "2.0.0", false, UpdatePolicy::none},
        {"2.4", "2.4.0", "2.0", true, UpdatePolicy::none},
        {"1.9", "1.10", "1.0", false, UpdatePolicy::suggested},
        {"2.3.0", "", "2.0.0", false, UpdatePolicy::none},
        {"2.3.0", "2.4.0", "", true, UpdatePolicy::none},
        {"1..2", "2.4.0", "2.0.0", false, UpdatePolicy::none},
    };
    for (const Case &c : cases) {
        api::AppVersionInfo info;
        info.latest = QString::fromUtf8(c.latest);
        info.minSupported = QString::fromUtf8(c.minimum);
        info.forceUpdate = c.force;
        EXPECT_EQ(UpdatePolicyResolver::resolve(QString::fromUtf8(c.installed), info), c.policy) << c.installed << " " << c.latest;
    }
}

TEST(UpdateDestination, OpensOnlyAllowedAddresses)
{
    using update::UpdateDestination;
    struct Case {
        const char *url;
        bool allowed;
    };
    // An allowed address uses https, no user name and no port but 443. The host is compared by
    // whole labels: get.ostrel.app passes, while evilostrel.app only ends in the same letters and
    // ostrel.app.example.com only begins with them.
    const Case cases[] = {
        {"https://ostrel.app/download/linux", true},
        {"https://get.ostrel.app/ostrel.AppImage", true},
        {"https://apps.apple.com/app/ostrel", true},
        {"https://ostrel.app:443/x", true},
        {"http://ostrel.app/download", false},
        {"https://user@ostrel.app/download", false},
        {"https://ostrel.app:8443/download", false},
        {"https://evilostrel.app/download", false},
        {"https://ostrel.app.example.com/", false},
        {"not a url", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(UpdateDestination::isAllowed(QString::fromUtf8(c.url)), c.allowed) << c.url;
    api::AppVersionInfo info;
    info.url = QStringLiteral("http://ostrel.app/download");
    // An address that is not allowed is replaced by the platform's own download page; an allowed
    // one, as below, is used unchanged.
    EXPECT_EQ(UpdateDestination::resolve(api::AppPlatform::linux, info).toString(), QStringLiteral("https://ostrel.app/download/linux"));
    info.url = QStringLiteral("https://ostrel.app/get/2.4");
    EXPECT_EQ(UpdateDestination::resolve(api::AppPlatform::linux, info).toString(), QStringLiteral("https://ostrel.app/get/2.4"));
}

// The update controller signed out, against the back end's release for linux.
class UpdateControllerTest : public BackendServicesTest {
protected:
    // Builds a signed-out container for an app of the given version. Containers opened one after
    // another share the device member, so what one of them stores there is found by the next.
    std::unique_ptr<core::ProviderContainer> open(const QString &installed)
    {
        return device.container(
            std::nullopt,
            {app::configClientProvider.overrideWithValue(std::make_shared<api::ConfigClient>(backend->baseUrl(), http, 5s)),
             update::installedVersionProvider.overrideWithValue(installed),
             update::appUpdateClockProvider.overrideWithValue(std::function<QDateTime()>([this] { return now; }))});
    }
    // Sets the release the back end reports for linux. The default address is an allowed one, so
    // tests about versions need not name any.
    void release(const char *latest, const char *minimum, bool force, const char *url = "https://ostrel.app/download/linux")
    {
        control(QStringLiteral("/__control/app-version"),
                {{"platform", "linux"}, {"latest", latest}, {"min_supported", minimum}, {"force_update", force}, {"url", url}});
    }

    SettingsDevice device;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
};

TEST_F(UpdateControllerTest, SuggestsDismissesAndChecksAgainAfterSixHours)
{
    release("2.4.0", "2.0.0", false);
    auto container = open(QStringLiteral("2.3.0"));
    auto controller = container->notifier(update::appUpdateControllerProvider);
    EXPECT_EQ(settle(controller->check()), update::UpdatePolicy::suggested);
    EXPECT_TRUE(controller->state().suggestionVisible);
    EXPECT_EQ(requestsTo("/api/config/app-version").back()["query"], "platform=linux");

    controller->dismissSuggestion();
    EXPECT_FALSE(controller->state().suggestionVisible);
    EXPECT_EQ(settle(controller->check()), update::UpdatePolicy::suggested);  // not modified
    // The dismissal outlasts a check that brings the same latest version, though the policy is
    // still suggested: policy and visibility are separate.
    EXPECT_FALSE(controller->state().suggestionVisible);
    controller->revealSuggestion();
    EXPECT_TRUE(controller->state().suggestionVisible);
    // Hidden again first, so that the card seen after the next release can only come from the
    // newer version.
    controller->dismissSuggestion();

    // A newer latest shows the card again.
    release("2.4.1", "2.0.0", false);
    EXPECT_EQ(settle(controller->check()), update::UpdatePolicy::suggested);
    EXPECT_TRUE(controller->state().suggestionVisible);

    // Resumes: 5 h after the last check nothing happens, 7 h after it checks.
    const auto asked = requestsTo("/api/config/app-version").size();
    now = now.addSecs(5 * 3600);
    settle(controller->onResumed());
    EXPECT_EQ(requestsTo("/api/config/app-version").size(), asked);
    // Now 7 h after the last check, but only 2 h after the skipped resume. The request that
    // follows shows that a skipped resume does not restart the waiting time.
    now = now.addSecs(2 * 3600);
    settle(controller->onResumed());
    EXPECT_EQ(requestsTo("/api/config/app-version").size(), asked + 1);
}

TEST_F(UpdateControllerTest, TheGateLeavesAResumeBeforeTheFirstFrameToThatFrame)
{
    release("2.4.0", "2.0.0", false);
    auto container = open(QStringLiteral("2.3.0"));
    const auto checks = [this] { return requestsTo("/api/config/app-version").size(); };
    platform::AppLifecycle lifecycle;
    update::UpdateGateModel gate(*container, lifecycle, {});
    // Has to come before the resume is reported: from here on the gate leaves a resume to the
    // first frame, so both together make one check.
    gate.awaitFirstFrame();
    lifecycle.report(platform::AppLifecycleState::Resumed);  // the window's activation
    gate.firstFrame();
    ASSERT_TRUE(ostrel::testing::waitUntil([&] { return gate.suggestionVisible(); }));
    // Waits for a second request that should not come, so running into the time limit is the
    // expected outcome. A late duplicate check would be caught here.
    EXPECT_FALSE(ostrel::testing::waitUntil([&] { return checks() > 1; }, 300));
    EXPECT_EQ(checks(), 1u);

    // After the frame a resume checks as before (the last check is 7 h old).
    now = now.addSecs(7 * 3600);
    // Goes through Inactive so that the Resumed after it is a change of state; the last state
    // reported was already Resumed.
    lifecycle.report(platform::AppLifecycleState::Inactive);
    lifecycle.report(platform::AppLifecycleState::Resumed);
    EXPECT_TRUE(ostrel::testing::waitUntil([&] { return checks() == 2; }));
}

TEST_F(UpdateControllerTest, AForcedAnswerHoldsOfflineForTheSameVersionOnly)
{
    // The force flag is off: the answer is forced because 2.1.0 is below the minimum 2.2.0.
    release("2.4.0", "2.2.0", false);
    {
        // Each container lives in its own block and is gone before the next opens, as with a
        // restart of the app, so the answer can only be carried over by the shared device.
        auto container = open(QStringLiteral("2.1.0"));
        EXPECT_EQ(settle(container->notifier(update::appUpdateControllerProvider)->check()), update::UpdatePolicy::forced);
    }
    backend->addFault({{"path", "/api/config/app-version"}, {"mode", "drop"}});
    {
        auto offline = open(QStringLiteral("2.1.0"));
        auto controller = offline->notifier(update::appUpdateControllerProvider);
        // The server gives no answer now, so this result comes from what the first container left
        // behind.
        EXPECT_EQ(settle(controller->check()), update::UpdatePolicy::forced);
        EXPECT_EQ(controller->state().installed, QStringLiteral("2.1.0"));
    }
    {
        auto updated = open(QStringLiteral("2.4.0"));
        // Also offline, but with 2.4.0 installed. The forced answer belonged to 2.1.0 and must not
        // lock out an app that has been updated since.
        EXPECT_EQ(settle(updated->notifier(update::appUpdateControllerProvider)->check()), update::UpdatePolicy::none);
    }
}

// A failed check logs the server's status and reason, or that no answer came; never a type.
TEST_F(UpdateControllerTest, AFailedCheckLogsTheStatusAndReason)
{
    auto container = open(QStringLiteral("2.3.0"));
    auto controller = container->notifier(update::appUpdateControllerProvider);
    const QStringList lines = loggedBy(QStringLiteral("[update]"), [&] {
        backend->addFault({{"path", "/api/config/app-version"}, {"mode", "status"}, {"status", 503}, {"times", 1}});
        // With no earlier answer stored, a failed check gives none, so a server fault alone does
        // not block the app.
        EXPECT_EQ(settle(controller->check()), update::UpdatePolicy::none);
        // As with the texts, several drops are needed so that the client's retries fail too.
        backend->addFault({{"path", "/api/config/app-version"}, {"mode", "drop"}, {"times", 5}});
        EXPECT_EQ(settle(controller->check()), update::UpdatePolicy::none);
    });
    ASSERT_EQ(lines.size(), 2) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("[update] check failed: status 503, "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[update] check failed: no usable answer"))) << lines[1].toStdString();
    expectNoTypeNames(lines);
}

}  // namespace
}  // namespace ostrel::settings::test
