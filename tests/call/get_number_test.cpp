/*
 * Drives the models behind the number purchase page and its area search against the test backend,
 * with a recording platform in place of real navigation and timers. A model reads its countries,
 * offers or areas through the container, so the tests wait until the data has arrived before
 * checking what it shows. The platform log then tells which route was pushed or popped, and its
 * timers move only when a test advances them. Both models of a test share one container, which is
 * how a recent area stored by one choice can be read back. Two tests at the top check plain
 * functions and need neither backend nor container.
 */
#include "call_screens_support.h"

#include "features/call/presentation/call_get_number_model.h"
#include "features/call/presentation/call_number_search_model.h"

#include "l10n/country_names.h"

#include <QUrlQuery>
#include <qcoro/qcorotask.h>

namespace ostrel::call::test {
namespace {

using std::chrono::milliseconds;

// Reading accepts both spellings of toll-free and turns anything unknown or empty into local.
TEST(CallNumberTypeTest, QueryValuesAndLabels)
{
    struct Case {
        const char *query;
        NumberType type;
    } cases[] = {
        {"mobile", NumberType::mobile}, {"toll-free", NumberType::tollFree}, {"tollFree", NumberType::tollFree},
        {"local", NumberType::local},   {"anything", NumberType::local},     {"", NumberType::local},
    };
    for (const Case &c : cases)
        EXPECT_EQ(numberTypeFromQuery(QString::fromLatin1(c.query)), c.type) << c.query;
    // Writing always picks the hyphenated form, which the app's own routes use. Search requests to
    // the server spell it toll_free, as a later test checks.
    EXPECT_EQ(numberTypeQuery(NumberType::tollFree), "toll-free");
    EXPECT_EQ(numberTypeLabel(NumberType::mobile), "Mobile");
    EXPECT_EQ(numberTypeLabel(NumberType::tollFree), "Toll-free");
}

// An entry is the upper-case country, a colon and the area, so "us" and "415" become US:415. The
// list is ordered newest first; adding US:5 to four others pushes out the last one, US:4.
TEST(CallRecentAreasTest, NewestFirstWithoutRepeatsAtMostFour)
{
    struct Case {
        QStringList before;
        const char *country;
        const char *area;
        QStringList after;
    } cases[] = {
        {{}, "us", "415", {"US:415"}},
        // Chosen again: moves to the front.
        {{"US:212", "GB:20", "US:415"}, "US", "415", {"US:415", "US:212", "GB:20"}},
        // A fifth distinct area drops the oldest.
        {{"US:1", "US:2", "GB:3", "US:4"}, "US", "5", {"US:5", "US:1", "US:2", "GB:3"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(callRecentAreasAfter(c.before, QString::fromLatin1(c.country), QString::fromLatin1(c.area)), c.after)
            << c.area;
}

// Gives each test a signed-in container and a platform log, plus helpers that reduce the model's
// rows to plain lists of numbers.
class CallGetNumberTest : public CallBackendTest {
protected:
    void SetUp() override
    {
        CallBackendTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the setup would go on with a backend that did not start.
        if (HasFatalFailure())
            return;
        container = makeCallContainer();
        signIn(*container);
    }
    std::unique_ptr<CallGetNumberModel> page(std::optional<QString> country = std::nullopt, const char *type = "",
                                             std::optional<QString> area = std::nullopt)
    {
        // The type goes through the same query parser as a route parameter, so a test can pass
        // "tollFree" or an unknown word as a link would.
        return std::make_unique<CallGetNumberModel>(*container, recordingPlatform(log), country,
                                                    numberTypeFromQuery(QString::fromLatin1(type)), area);
    }
    // A query value of the newest request to `path`.
    QString lastQuery(const std::string &path, const char *name) const
    {
        const json asked = callRequests(path);
        // The marker keeps "no request was made" apart from "the request lacks this parameter",
        // which gives an empty string.
        if (asked.empty())
            return QStringLiteral("<none>");
        return QUrlQuery(QString::fromStdString(asked.back()["query"].get<std::string>())).queryItemValue(QString::fromLatin1(name));
    }
    // Holds only once at least one offer is listed, so a test that expects an empty result cannot
    // wait on it.
    static bool ready(const CallGetNumberModel &model) { return !model.offers().isEmpty() && !model.notYet(); }
    static QStringList numbers(const CallGetNumberModel &model)
    {
        QStringList shown;
        for (const QVariant &row : model.offers())
            shown.append(row.toMap().value("number").toString());
        return shown;
    }
    // Returns every marked row instead of the first, so a second mark left behind by mistake would
    // show up in the comparison.
    static QStringList picked(const CallGetNumberModel &model)
    {
        QStringList marked;
        for (const QVariant &row : model.offers()) {
            if (row.toMap().value("picked").toBool())
                marked.append(row.toMap().value("number").toString());
        }
        return marked;
    }

    // Declared before the container and therefore destroyed after it.
    std::shared_ptr<PlatformLog> log = std::make_shared<PlatformLog>();
    std::unique_ptr<core::ProviderContainer> container;
};

// The country is matched without regard to case, and one that is not offered falls back to the
// first in the list, so FR ends up as US. The type is kept in that case: FR with mobile gives US
// with mobile.
TEST_F(CallGetNumberTest, TheParametersChooseCountryAndType)
{
    struct Case {
        std::optional<QString> country;
        const char *type;
        const char *chosen;
        NumberType expected;
    } cases[] = {
        {std::nullopt, "", "US", NumberType::local},
        {QStringLiteral("gb"), "tollFree", "GB", NumberType::tollFree},
        {QStringLiteral("GB"), "toll-free", "GB", NumberType::tollFree},
        // Not in the list: the first country.
        {QStringLiteral("FR"), "mobile", "US", NumberType::mobile},
        {QStringLiteral("CA"), "weird", "CA", NumberType::local},
    };
    for (const Case &c : cases) {
        auto model = page(c.country, c.type);
        ASSERT_TRUE(waitUntil([&] { return ready(*model); })) << c.chosen;
        EXPECT_EQ(model->chosenCountry(), QString::fromLatin1(c.chosen));
        EXPECT_EQ(model->type(), c.expected) << c.type;
        const QVariantList types = model->types();
        ASSERT_EQ(types.size(), 3);
        for (const QVariant &chip : types) {
            const QVariantMap map = chip.toMap();
            // Checked for all three chips, so the expected one must be selected and the other two
            // must not.
            EXPECT_EQ(map.value("selected").toBool(), numberTypeFromQuery(map.value("key").toString()) == c.expected);
        }
    }
    // The display names are loaded before the next model is created; waitFor runs the event loop
    // until the load is done.
    QCoro::waitFor(l10n::CountryNames::load(l10n::AppLocale::en));
    auto model = page(QStringLiteral("gb"));
    ASSERT_TRUE(waitUntil([&] { return ready(*model); }));
    EXPECT_EQ(model->countryName(), "United Kingdom");
    EXPECT_EQ(model->countries().size(), 3);
    // The loop above never asked for local numbers in GB, so the newest request belongs to this
    // last model and shows that "gb" is sent in upper case.
    EXPECT_EQ(lastQuery("/numbers/search", "country"), "GB");
}

TEST_F(CallGetNumberTest, PricesAndTheButtonFollowTheOfferInUse)
{
    // Nothing runs the event loop between this line and the first wait, so the checks up to there
    // see the model before any answer has come in.
    auto model = page();
    // While the country list loads: no chips, nothing on offer, nothing to press.
    EXPECT_EQ(model->countriesState(), "loading");
    EXPECT_TRUE(model->countries().isEmpty());
    EXPECT_EQ(model->offersCaption(), "AVAILABLE");
    EXPECT_EQ(model->buttonLabel(), "Pick a number");
    EXPECT_FALSE(model->buttonEnabled());

    // Offers but no pick: the first offer's price everywhere but on the button.
    ASSERT_TRUE(waitUntil([&] { return ready(*model); }));
    // The caption gains a count only once offers are there.
    EXPECT_EQ(model->offersCaption(), "AVAILABLE · 3");
    EXPECT_EQ(model->intro(), "Add another number to call and text from. Billed monthly from your shared balance.");
    EXPECT_EQ(model->monthlyLine(),
              "First month charged now from your balance, then $1.50 every month until you release the number.");
    EXPECT_EQ(model->offers().first().toMap().value("price"), "$1.50/mo");
    EXPECT_EQ(model->buttonLabel(), "Pick a number");
    EXPECT_FALSE(model->buttonEnabled());

    // Picking is what enables the button and puts the price on it; until then the first offer only
    // supplies the prices in the texts.
    model->pick(QStringLiteral("+14155551201"));
    EXPECT_EQ(picked(*model), QStringList{"+14155551201"});
    EXPECT_EQ(model->offerInUse()->phoneNumber, "+14155551201");
    EXPECT_EQ(model->buttonLabel(), "Get number · $1.50/mo");
    EXPECT_TRUE(model->buttonEnabled());

    // The picked number is gone after a refresh: no mark, the first offer in use, still enabled.
    callAnswer("/numbers/search", 200, R"({"data":[
        {"phone_number":"+14155559000","locality":"San Francisco","region":"CA","monthly_price_micros":2250000},
        {"phone_number":"+14155559001"}]})");
    // The new answer is not read until the provider is invalidated, as the offers already loaded
    // would otherwise stay.
    container->invalidate(availableNumbersProvider);
    // Waits for a number found only in the new answer. ready() would not do, because the old
    // offers already satisfy it.
    ASSERT_TRUE(waitUntil([&] { return numbers(*model).contains("+14155559000"); }));
    EXPECT_TRUE(picked(*model).isEmpty());
    EXPECT_EQ(model->offerInUse()->phoneNumber, "+14155559000");
    // 2250000 micros a month is $2.25, the price of the offer now in use and no longer that of the
    // pick.
    EXPECT_EQ(model->buttonLabel(), "Get number · $2.25/mo");
    EXPECT_TRUE(model->buttonEnabled());
    EXPECT_EQ(model->offers().first().toMap().value("place"), "San Francisco, CA");

    // A picked offer without a price: no price lines, the plain label, still enabled.
    model->pick(QStringLiteral("+14155559001"));
    EXPECT_EQ(model->buttonLabel(), "Pick a number");
    EXPECT_TRUE(model->buttonEnabled());
    // The second offer of the answer has no monthly_price_micros, and every text that would quote
    // a price drops that part instead of showing zero.
    EXPECT_FALSE(model->priced());
    EXPECT_EQ(model->intro(), "Add another number to call and text from.");
    EXPECT_TRUE(model->monthlyLine().isEmpty());
    EXPECT_EQ(model->offers().last().toMap().value("price"), "");
}

// Tapping a chip that is already selected is not a no-op: it drops both the area and the picked
// number, just as the clear icon does.
TEST_F(CallGetNumberTest, ChipsAndTheAreaFieldClearTheAreaAndThePick)
{
    auto model = page(QStringLiteral("US"), "local", QStringLiteral("212"));
    ASSERT_TRUE(waitUntil([&] { return ready(*model); }));
    EXPECT_EQ(model->areaText(), "Area code 212");
    EXPECT_EQ(numbers(*model).first(), "+12125551200");
    EXPECT_EQ(lastQuery("/numbers/search", "area_code"), "212");

    struct Case {
        const char *what;
        std::function<void(CallGetNumberModel &)> tap;
    } cases[] = {
        {"the current country", [](CallGetNumberModel &m) { m.chooseCountry(QStringLiteral("US")); }},
        {"the current type", [](CallGetNumberModel &m) { m.chooseType(QStringLiteral("local")); }},
        {"the clear icon", [](CallGetNumberModel &m) { m.clearArea(); }},
    };
    for (const Case &c : cases) {
        // Each round needs a fresh model, since the tap before it has already cleared the area
        // this one starts from.
        model = page(QStringLiteral("US"), "local", QStringLiteral("212"));
        ASSERT_TRUE(waitUntil([&] { return ready(*model); })) << c.what;
        model->pick(QStringLiteral("+12125551200"));
        c.tap(*model);
        EXPECT_FALSE(model->hasArea()) << c.what;
        EXPECT_EQ(model->areaText(), "City or area code") << c.what;
        // value(0) gives an empty string while the list is still empty, where first() would be
        // invalid. The 415 number leads only when no area is set.
        ASSERT_TRUE(waitUntil([&] { return numbers(*model).value(0) == "+14155551200"; })) << c.what;
        EXPECT_TRUE(picked(*model).isEmpty()) << c.what;
        EXPECT_FALSE(model->buttonEnabled()) << c.what;
    }

    // Another type asks for its own offers; going back to an earlier choice asks nothing again.
    const std::size_t asked = callRequests("/numbers/search").size();
    model->chooseType(QStringLiteral("toll-free"));
    ASSERT_TRUE(waitUntil([&] { return ready(*model) && model->type() == NumberType::tollFree; }));
    ASSERT_TRUE(waitUntil([&] { return callRequests("/numbers/search").size() == asked + 1; }));
    EXPECT_EQ(lastQuery("/numbers/search", "type"), "toll_free");
    model->chooseType(QStringLiteral("local"));
    // Read without a wait: the earlier local offers must be there at once, and the count below
    // confirms that no request was sent for them.
    EXPECT_EQ(numbers(*model).size(), 3);
    EXPECT_EQ(callRequests("/numbers/search").size(), asked + 1);
}

// Plays both pages by hand. search() pushes a route and waits for its answer; the search model
// then stands in for the page that route would open, and its choice travels back with the pop.
TEST_F(CallGetNumberTest, TheAreaSearchAnswersTheArea)
{
    auto model = page(QStringLiteral("US"), "toll-free");
    ASSERT_TRUE(waitUntil([&] { return ready(*model); }));
    model->pick(QStringLiteral("+14155551200"));

    model->search();
    EXPECT_EQ(log->lastMove(), "push /call/get-number/search?country=US&type=toll-free");
    {
        CallNumberSearchModel search(*container, recordingPlatform(log), QStringLiteral("US"), NumberType::tollFree);
        search.choose(QStringLiteral("212"));
    }
    // The answer reaches the waiting page through the event loop, not during choose(), hence the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return model->area() == QStringLiteral("212"); }));
    // A new area also drops the pick, because the picked number may not be among the offers of
    // that area.
    EXPECT_TRUE(picked(*model).isEmpty());
    ASSERT_TRUE(waitUntil([&] { return numbers(*model).value(0) == "+12125551200"; }));
    EXPECT_EQ(log->lastMove(), "pop");

    // Cancel answers nothing: the area stays.
    model->search();
    {
        CallNumberSearchModel search(*container, recordingPlatform(log), QStringLiteral("US"), NumberType::tollFree);
        search.cancel();
    }
    // The expected result is that nothing changes, so there is no condition to wait for. Running
    // the event loop gives a wrongly delivered answer the chance to show.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(model->area(), QStringLiteral("212"));

    // Back pops, else goes home.
    model->back();
    EXPECT_EQ(log->lastMove(), "pop");
    // With nothing to pop, back() has to name a route itself, as it does when the page was opened
    // directly.
    log->canPop = false;
    model->back();
    EXPECT_EQ(log->lastMove(), "go /call");
}

// Uses a container without a sign-in. The page reports notYet, and a pick, which is enough to
// enable the button elsewhere, leaves it off.
TEST_F(CallGetNumberTest, WithoutTheWritesTheButtonStaysOff)
{
    auto signedOut = makeCallContainer();
    CallGetNumberModel model(*signedOut, recordingPlatform(log), std::nullopt, NumberType::local, std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.notYet());
    model.pick(QStringLiteral("+14155551200"));
    EXPECT_FALSE(model.buttonEnabled());
}

// Inherits the signed-in container, the log and lastQuery from the page's fixture; the tests of
// that fixture are not run again for this one.
class CallNumberSearchTest : public CallGetNumberTest {
protected:
    std::unique_ptr<CallNumberSearchModel> search(const char *country, NumberType type = NumberType::local)
    {
        return std::make_unique<CallNumberSearchModel>(*container, recordingPlatform(log), QString::fromLatin1(country), type);
    }
    // Keeps the order of the rows, so the comparisons check the directory's order as well as its
    // content.
    static QStringList codes(const CallNumberSearchModel &model)
    {
        QStringList shown;
        for (const QVariant &row : model.areas())
            shown.append(row.toMap().value("code").toString());
        return shown;
    }
    // Types into the field and lets the 300 ms pass.
    void type(CallNumberSearchModel &model, const char *text)
    {
        model.edit(QString::fromUtf8(text));
        // The timers move only through advance(), so the delay is exact and costs no real time.
        log->timers.advance(milliseconds(300));
    }
};

// Matching ignores case and outer spaces and looks at the code as well as the place: "c" finds 415
// through San Francisco, CA. A query of spaces alone counts as none and brings back all areas.
TEST_F(CallNumberSearchTest, TheQueryFiltersTheDirectory)
{
    auto model = search("us", NumberType::mobile);
    ASSERT_TRUE(waitUntil([&] { return model->areas().size() == 3; }));
    EXPECT_EQ(model->searching(), "SEARCHING US · MOBILE NUMBERS");
    EXPECT_EQ(model->resultsCaption(), "ALL AREAS");
    EXPECT_EQ(lastQuery("/numbers/area-codes", "country"), "US");
    const QVariantMap first = model->areas().first().toMap();
    EXPECT_EQ(first.value("place"), "San Francisco, CA");
    EXPECT_EQ(first.value("count"), "12 AVAILABLE");

    // The query waits for 300 ms after the last keystroke.
    model->edit(QStringLiteral("4"));
    log->timers.advance(milliseconds(200));
    // Each edit restarts the delay. After the second 200 ms, 400 ms have passed since "4" but only
    // 200 since "41", so the query is still empty; 100 ms more completes the delay, and "4" is
    // never searched.
    model->edit(QStringLiteral("41"));
    log->timers.advance(milliseconds(200));
    EXPECT_EQ(model->query(), "");
    log->timers.advance(milliseconds(100));
    EXPECT_EQ(model->query(), "41");

    struct Case {
        const char *query;
        const char *state;
        QStringList codes;
        const char *caption;
    } cases[] = {
        {"415", "areas", {"415"}, "1 RESULT"},
        {"c", "areas", {"415", "312"}, "2 RESULTS"},
        {" NEW york ", "areas", {"212"}, "1 RESULT"},
        {"   ", "areas", {"415", "212", "312"}, "ALL AREAS"},
        {"99", "noMatch", {}, ""},
    };
    for (const Case &c : cases) {
        type(*model, c.query);
        EXPECT_EQ(model->state(), c.state) << c.query;
        EXPECT_EQ(codes(*model), c.codes) << c.query;
        // The row without matches has an empty caption here, which means the caption is not
        // checked for it.
        if (*c.caption) {
            EXPECT_EQ(model->resultsCaption(), c.caption) << c.query;
        }
    }
    // Reads the state left by the last row of the table, so the 99 row has to stay last.
    EXPECT_EQ(model->noMatch(), "No numbers for “99”");

    // Each page that opens on the directory reads it again.
    const std::size_t asked = callRequests("/numbers/area-codes").size();
    auto again = search("US", NumberType::mobile);
    ASSERT_TRUE(waitUntil([&] { return callRequests("/numbers/area-codes").size() == asked + 1; }));
    ASSERT_TRUE(waitUntil([&] { return again->areas().size() == 3; }));
}

// An empty country leaves the page usable but idle: no request goes out, and the state changes
// from noAreas to noMatch as soon as something is typed.
TEST_F(CallNumberSearchTest, WithoutACountryNothingIsAsked)
{
    auto model = search("");
    QCoreApplication::processEvents();
    EXPECT_TRUE(model->searching().isEmpty());
    EXPECT_EQ(model->state(), "noAreas");
    type(*model, "415");
    EXPECT_EQ(model->state(), "noMatch");
    EXPECT_EQ(callRequests("/numbers/area-codes").size(), 0u);

    // A choice stores no recent area; it cannot pop, so it goes to the page.
    log->canPop = false;
    // A recent area is stored with its country, so without one the choice only navigates.
    model->choose(QStringLiteral("415"));
    EXPECT_EQ(log->lastMove(), "go /call/get-number");
    EXPECT_TRUE(container->read(callRecentAreasProvider).isEmpty());
    auto other = search("");
    other->cancel();
    // Compares the whole list of moves, so an extra pop or a second navigation would fail too.
    EXPECT_EQ(log->moves, (std::vector<QString>{"go /call/get-number", "go /call/get-number"}));
}

TEST_F(CallNumberSearchTest, RecentAreasOfTheCountryAndClear)
{
    // Seeded before the model exists, with one area of another country. Only US:212 belongs to
    // "us", and it is shown without its prefix.
    container->set(callRecentAreasProvider, QStringList{"GB:20", "US:212"});
    auto model = search("us");
    ASSERT_TRUE(waitUntil([&] { return !model->areas().isEmpty(); }));
    EXPECT_EQ(model->recent(), QStringList{"212"});
    // Hidden while a query is typed.
    type(*model, "4");
    EXPECT_TRUE(model->recent().isEmpty());
    // The empty text has to pass through the delay as well before the recent areas come back.
    type(*model, "");

    model->choose(QStringLiteral("415"));
    EXPECT_EQ(container->read(callRecentAreasProvider), (QStringList{"US:415", "GB:20", "US:212"}));
    // The same model shows the new area at once, so it follows the stored list instead of a copy
    // taken when it opened.
    EXPECT_EQ(model->recent(), (QStringList{"415", "212"}));

    // Clear removes every country's areas.
    model->clearRecent();
    EXPECT_TRUE(container->read(callRecentAreasProvider).isEmpty());
    EXPECT_TRUE(model->recent().isEmpty());
}

}  // namespace
}  // namespace ostrel::call::test
