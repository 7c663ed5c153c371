// The account's lists loaded from a server on loopback as their pages load them, in an app
// container signed in over a secure store and offline copies in a scratch directory: the
// payouts page with 2,000 withdrawals and the referrals page with 1,000 referrals (their page
// models, through the affiliate client's offline copies, to the worded rows), the invoices
// page with 1,000 invoices and a ticket with 1,000 replies (their page models), and the eSIM
// catalogue of 1,000 plans and 200 owned eSIMs (the eSIM client over its offline copies, to
// the records). Each load starts a container of its own, as an app that opens the page; the
// stores and their copies carry over. The time of each run is the longest gap of a 2 ms timer
// on the event loop while the load runs.
#include "client_load.h"

#include "api/api_client_providers.h"
#include "api/api_providers.h"
#include "core/platform/file_secure_store.h"
#include "core/platform/platform_providers.h"
#include "core/platform/preferences_store.h"
#include "features/affiliate/data/affiliate_offline_http_client.h"
#include "features/affiliate/presentation/affiliate_detail_models.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/auth/application/magic_link_session.h"
#include "features/esim/data/esim_offline.h"
#include "features/offline/data/file_offline_snapshot_store.h"
#include "features/settings/presentation/invoices_model.h"
#include "features/support/presentation/ticket_detail_model.h"
#include "features/vpn/application/vpn_engine_providers.h"

#include <api_origin.h>
#include <esim_client.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ostrel;
using namespace ostrel::bench;
using namespace std::chrono_literals;
using Json = nlohmann::json;

// Seconds in a day, held as qint64 so that products such as (i + 1) * kDay are worked out in 64
// bits before they reach addSecs.
constexpr qint64 kDay = 24 * 3600;

// A negative argument gives a moment in the past: iso(-2 * kDay) is two days ago. Each call reads
// the clock anew, so two stamps in one answer can differ by a second more or less than their
// offsets say.
std::string iso(qint64 secondsFromNow)
{
    // Starting from UTC makes the ISO text end in Z, so the dates don't depend on the time zone of
    // the machine.
    return QDateTime::currentDateTimeUtc().addSecs(secondsFromNow).toString(Qt::ISODate).toStdString();
}

// Writes the JSON compactly as UTF-8. dump() throws on text that isn't valid UTF-8, so labels with
// characters such as the bullets below need this source to be read and compiled as UTF-8.
QByteArray bodyOf(const Json &json) { return QByteArray::fromStdString(json.dump()); }

// The enrolled account that both affiliate benchmarks set as the general body, while the list
// under test is set for its own path. The list answers are shaped differently, so the two can't
// stand in for each other.
QByteArray affiliateAccount()
{
    return bodyOf({{"data",
                    {{"enrolled", true}, {"referral_code", "JORDAN1234"}, {"referral_link", "https://ostrel.app/r/JORDAN1234"}}}});
}

// Newest first: mostly paid by PayPal or bank, every 25th rejected.
QByteArray withdrawals(int count)
{
    // The totals are summed along with the rows, so that the summary agrees with the items
    // whatever the count.
    Json items = Json::array();
    qint64 paid = 0;
    int paidCount = 0;
    for (int i = 0; i < count; ++i) {
        // Spreads the amounts over 2500 to 22499 cents without randomness, so each run sends the
        // same ones: row 0 has 2500, row 1 has 2637, and row 146 wraps round to 2502.
        const int amount = 2500 + (i * 137) % 20000;
        const bool bank = i % 3 == 0;
        // A bank payout costs a flat 100 cents, a PayPal one two percent rounded down: 2637 * 2 /
        // 100 gives 52, which leaves 2585 net. With these amounts the two percent lies between 50
        // and 449, inside both limits of the clamp.
        const int fee = bank ? 100 : std::clamp(amount * 2 / 100, 25, 2000);
        // References count down as the rows go back in time: of 2,000 rows the first is WD-102000
        // and the last WD-100001. The request is dated a day before the decision that the branches
        // below add.
        Json payout{{"reference", "WD-" + std::to_string(100000 + count - i)},
                    {"amount_cents", amount},
                    {"fee_cents", fee},
                    {"net_cents", amount - fee},
                    {"payout_type", bank ? "bank" : "paypal"},
                    {"payout_label", bank ? "Bank · ••••6789" : "PayPal · j***@example.com"},
                    {"requested_at", iso(-(i + 2) * kDay)}};
        // Rows 24, 49, 74 and so on are rejected, 80 of 2,000. They carry a reason and a rejection
        // date in place of the approval and payment dates, and stay out of the paid totals.
        if (i % 25 == 24) {
            payout["status"] = "rejected";
            payout["rejection_reason"] = "The payout details could not be verified.";
            payout["rejected_at"] = iso(-(i + 1) * kDay);
        } else {
            payout["status"] = "paid";
            payout["approved_at"] = iso(-(i + 1) * kDay);
            payout["paid_at"] = iso(-(i + 1) * kDay);
            // The gross amount is added, not the net one after the fee.
            paid += amount;
            ++paidCount;
        }
        items.push_back(std::move(payout));
    }
    return bodyOf({{"data", {{"paid_lifetime_cents", paid}, {"paid_count", paidCount}, {"items", items}}}});
}

// Every status the page filters by, from a handful of sources; those who paid have a product.
QByteArray referrals(int count)
{
    // Five statuses against four sources: as 5 and 4 share no factor, every pairing turns up once
    // in each 20 rows.
    const char *statuses[] = {"paid", "pending", "available", "signed_up", "refunded"};
    const char *sources[] = {"direct", "youtube-march", "newsletter", "blog"};
    Json items = Json::array();
    qint64 sales = 0;
    for (int i = 0; i < count; ++i) {
        const std::string status = statuses[i % 5];
        // Sign-ups lie seven hours apart, the first seven hours ago, which puts the last of 1,000
        // about 292 days back.
        const qint64 ago = qint64(i + 1) * 3600 * 7;
        // Payments cycle through 1899, 3899, 5899 and 7899 cents by row, except that someone who
        // only signed up paid nothing. The commission is a quarter rounded down: row 1 paid 3899
        // and earns 974.
        const int paidCents = status == "signed_up" ? 0 : 1899 + (i % 4) * 2000;
        Json row{{"email", "u" + std::to_string(i) + "***@example.com"},
                 {"status", status},
                 {"source", sources[i % 4]},
                 {"signed_up_at", iso(-ago)},
                 {"paid_cents", paidCents},
                 {"commission_cents", paidCents / 4}};
        // For rows without a payment these keys are left out altogether, not sent as null, so the
        // reader also meets rows where they are absent. The others paid an hour after signing up,
        // and their commission becomes available 30 days after the sign-up.
        if (paidCents > 0) {
            row["product"] = i % 2 ? "esim" : "vpn";
            row["paid_at"] = iso(-ago + 3600);
            row["available_on"] = iso(-ago + 30 * kDay);
        }
        sales += paidCents;
        items.push_back(std::move(row));
    }
    // Sources take turns by row, so each has count / 4 sign-ups, 250 of 1,000. The figure matches
    // the rows exactly only when count divides by four.
    Json bySource = Json::array();
    for (const char *source : sources)
        bySource.push_back({{"source", source}, {"visits", count * 10}, {"signups", count / 4}});
    return bodyOf({{"data",
                    {{"visitors", count * 40},
                     {"signups", count},
                     {"referred_sales_cents", sales},
                     {"commission_cents", sales / 4},
                     {"by_source", bySource},
                     {"items", items}}}});
}

QByteArray invoices(int count)
{
    // A null interval marks a product bought once, with no billing period.
    struct Product {
        const char *name;
        const char *interval;
        const char *category;
    };
    const Product products[] = {{"Ostrel Plus", "month", "subscription"},
                                {"Europe 10 GB", nullptr, "esim"},
                                {"Phone line credit", nullptr, "other"},
                                {"Ostrel Pro", "annual", "subscription"}};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const Product &product = products[i % 4];
        // Runs from 4242 to 4341, so it keeps four digits for any index.
        const std::string last4 = std::to_string(4242 + i % 100);
        // Each invoice is a day older than the one before it and was paid 30 seconds after it was
        // made. Amounts step by 500 cents from 999 to 3999 and start again every seven rows.
        Json invoice{{"id", 100000 + i},
                     {"invoice_number", "OST-2026-" + std::to_string(100000 + i)},
                     {"status", "paid"},
                     {"created_at", iso(-(i + 1) * kDay)},
                     {"paid_at", iso(-(i + 1) * kDay + 30)},
                     {"amount_cents", 999 + (i % 7) * 500},
                     {"tax_cents", 190},
                     {"currency", "USD"},
                     {"item_name", product.name},
                     {"category", product.category},
                     {"payment_method", {{"brand", "visa"}, {"last4", last4}, {"wallet", nullptr}}},
                     {"source", "stripe"}};
        // The check is needed because building a JSON string from a null char pointer is undefined
        // behaviour. One-off products therefore have no item_interval key at all.
        if (product.interval)
            invoice["item_interval"] = product.interval;
        list.push_back(std::move(invoice));
    }
    return bodyOf({{"data", list}});
}

// Used both in the answer and in the page model that asks for the ticket, so the two must stay the
// same.
constexpr qint64 kTicketId = 1202;

// The open ticket with its replies, oldest first, staff and user by turns.
QByteArray ticket(int replyCount)
{
    Json replies = Json::array();
    for (int i = 0; i < replyCount; ++i) {
        const bool staff = i % 2 == 0;
        // Only staff have a name; for the user Json() sends null. Replies lie a minute apart: with
        // 1,000 of them the first is 1,000 minutes old and the last one minute old.
        replies.push_back({{"id", 20000 + i},
                           {"author_type", staff ? "staff" : "user"},
                           {"author_name", staff ? Json("Marta (Support)") : Json()},
                           {"body", "Reply " + std::to_string(i + 1) + ": " +
                                        (staff ? "Please switch data roaming on for the eSIM line and restart the phone."
                                               : "Done, it still shows no service here.")},
                           {"created_at", iso(-(replyCount - i) * 60)}});
    }
    // The ticket was opened a minute before its first reply and updated at the moment of the last
    // one, which keeps its dates in line with the replies for any count.
    return bodyOf({{"data",
                    {{"id", kTicketId},
                     {"subject", "eSIM not connecting in Lisbon"},
                     {"body", "My eSIM shows no service since I landed."},
                     {"status", "open"},
                     {"priority", "high"},
                     {"created_at", iso(-(replyCount + 1) * 60)},
                     {"updated_at", iso(-60)},
                     {"has_new_reply", false},
                     {"replies", replies}}}});
}

// Plan number i comes out the same on each call, so an owned eSIM can be built from the very plan
// the catalogue lists under that number. The index in the code keeps codes unique although the
// country, size and validity repeat.
Json plan(int i)
{
    // Countries and regions are paired by position, so a change to one list needs the same change
    // in the other.
    const char *countries[] = {"FR", "DE", "JP", "US", "BR", "ZA", "AU", "TH"};
    const char *regions[] = {"europe", "europe", "asia", "north-america", "latin-america", "africa", "oceania", "asia"};
    // Sizes in megabytes, where 0 stands for unlimited: it sends data_mb as null, sets the
    // unlimited flag and words the labels differently.
    const int mb[] = {1024, 3072, 5120, 10240, 20480, 0};
    const int days[] = {7, 15, 30};
    const std::string code = std::string(countries[i % 8]) + "-plan-" + std::to_string(i);
    const int size = mb[i % 6];
    // The price rises seven cents with each plan. For the display, 100 is added to the cents and
    // the leading digit cut off, which keeps the zero: plan 1 costs 206, its 6 cents become 106,
    // then "06", and the text reads $2.06.
    const int price = 199 + 7 * i;
    return {{"id", code},
            {"plan_code", code},
            {"name", std::string(countries[i % 8]) + " " + (size ? std::to_string(size / 1024) + " GB" : "Unlimited")},
            {"price_cents", price},
            {"currency", "USD"},
            {"priceDisplay", "$" + std::to_string(price / 100) + "." + std::to_string(price % 100 + 100).substr(1)},
            {"data_mb", size ? Json(size) : Json()},
            {"data_label", size ? std::to_string(size / 1024) + " GB" : "Unlimited"},
            {"unlimited", size == 0},
            {"countries", Json::array({countries[i % 8]})},
            {"regions", Json::array({regions[i % 8]})},
            {"group_name", regions[i % 8]},
            {"carriers", Json::array({"Nimbus"})},
            {"features", {{"voice", false}, {"sms", false}, {"fiveG", true}, {"hotspot", true}}},
            {"speed", "5G"},
            {"network_label", "5G where available"},
            {"usage_tracking", "realtime"},
            {"ip_breakout", "local"},
            {"activation_policy", "first_use"},
            {"provider_brand", "Nimbus Mobile"},
            {"supports_topup", true},
            {"is_topup", false},
            {"validity_days", days[i % 3]},
            {"validity_label", std::to_string(days[i % 3]) + " days"}};
}

// The meta block gives the same number for count and total and says nothing was truncated, so this
// one answer presents itself as the whole catalogue.
QByteArray catalogue(int count)
{
    Json plans = Json::array();
    for (int i = 0; i < count; ++i)
        plans.push_back(plan(i));
    return bodyOf({{"data", plans}, {"meta", {{"count", count}, {"total", count}, {"truncated", false}}}});
}

// Owned eSIMs with their install data, as the back end sends them.
QByteArray ownedEsims(int count)
{
    // Active stands twice, so half of the eSIMs are active and a quarter each issued and expired.
    const char *states[] = {"active", "issued", "expired", "active"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const Json bought = plan(i);
        const std::string state = states[i % 4];
        // Fourteen fixed digits and six counted ones make a 20-digit number, unique for each row.
        // Its last eight, 00100000 for row 0, go into both the activation code and the LPA string,
        // so those agree with each other.
        const std::string iccid = "89010000000000" + std::to_string(100000 + i);
        const std::string tail = iccid.substr(iccid.size() - 8);
        // Expired eSIMs ended 40 days ago; the others end 30 + i days from now. An unlimited plan
        // has no size, so its total is sent as 51200 while the nested plan keeps the null. Usage
        // stays below 1024 MB, the smallest plan, so no allowance is used up. Every third nickname
        // is null, and an issued eSIM has no activation date.
        list.push_back({{"id", 100 + i},
                        {"iccid", iccid},
                        {"orderId", 5000 + i},
                        {"order_number", "ES-" + std::to_string(5000 + i)},
                        {"state", state},
                        {"nickname", i % 3 ? Json("Trip " + std::to_string(i)) : Json()},
                        {"plan_code", bought["plan_code"]},
                        {"lpa", "LPA:1$smdp.nimbus.example.net$" + tail + "-ACT"},
                        {"activationCode", tail + "-ACT"},
                        {"smdpAddress", "smdp.nimbus.example.net"},
                        {"qr", {{"source", "server"}, {"src", "data:image/png;base64,iVBORw0KGgo="}}},
                        {"apn", "nimbus"},
                        {"expiresAt", iso((state == "expired" ? -40 : 30 + i) * kDay)},
                        {"expired", state == "expired"},
                        {"data_total_mb", bought["data_mb"].is_null() ? Json(51200) : bought["data_mb"]},
                        {"data_used_mb", (i * 97) % 1024},
                        {"planName", bought["name"]},
                        {"countries", bought["countries"]},
                        {"country", bought["countries"][0]},
                        {"region_label", bought["group_name"]},
                        {"refund_days", 14},
                        {"activatedAt", state == "issued" ? Json() : Json(iso(-3 * kDay))},
                        {"plan",
                         {{"name", bought["name"]},
                          {"data_label", bought["data_label"]},
                          {"data_mb", bought["data_mb"]},
                          {"unlimited", bought["unlimited"]},
                          {"validity_days", bought["validity_days"]},
                          {"countries", bought["countries"]},
                          {"region_label", bought["group_name"]},
                          {"voice", false},
                          {"hotspot", true},
                          {"speed", "5G"},
                          {"provider", "Nimbus Mobile"},
                          {"carriers", bought["carriers"]},
                          {"activation", "first_use"},
                          {"activation_policy", "first_use"},
                          {"topup_available", state != "expired"}}}});
    }
    return bodyOf({{"data", list}, {"meta", {{"count", count}}}});
}

// The stores that outlive the app's runs, as on a device: the secure store (with the account's
// offline copies) and the catalogue's copy, in a scratch directory.
struct Device {
    // Declared first so that it is destroyed last: QTemporaryDir removes its directory when it
    // goes, and the members after it hold stores whose files lie there.
    QTemporaryDir dir;
    std::shared_ptr<platform::SecureStore> secure;
    std::shared_ptr<platform::PreferencesStore> prefs;
    std::shared_ptr<offline::OfflineSnapshotStore> catalogue;
};

// Built on the first call and shared by all loads after it. The first load of a list therefore
// finds no copy from this run, while later ones can find what earlier ones stored.
Device &device()
{
    static Device shared = [] {
        Device made;
        platform::FileSecureStoreOptions options;
        options.path = made.dir.filePath(QStringLiteral("secure_store.bin"));
        options.keyFilePath = made.dir.filePath(QStringLiteral("secure_store.key"));
        // With the secret service off and the key file in the scratch directory, the benchmark
        // doesn't rest on the desktop's keyring or touch the user's own.
        options.useSecretService = false;
        made.secure = std::make_shared<platform::FileSecureStore>(options);
        made.prefs = std::make_shared<platform::PreferencesStore>(made.dir.filePath(QStringLiteral("prefs.json")));
        // The lambda holds the path as text, not a reference to made, which is local to this
        // initializer.
        made.catalogue = std::make_shared<offline::FileOfflineSnapshotStore>([dir = made.dir.path()] { return dir; });
        return made;
    }();
    return shared;
}

// A fresh container of a signed-in app whose clients are the app's own, on the loopback
// server. Containers are kept for the run: what a load leaves running (a copy being stored)
// may still reach its container.
core::ProviderContainer &signedInApp()
{
    // Grows by one container per load and is not emptied between runs. The unique_ptr keeps each
    // container at a fixed address, so references handed out earlier stay valid when the vector
    // reallocates.
    static std::vector<std::unique_ptr<core::ProviderContainer>> kept;
    const QUrl base = server().base();
    const api::MobileAuthBundle bundle{api::MobileTokenPair{QStringLiteral("token"), QStringLiteral("refresh")},
                                       QStringLiteral("user_1"), QStringLiteral("jordan@example.com"), std::nullopt};
    // The lambdas below capture bundle and base by value because a provider may run them after
    // this function has returned. The affiliate and eSIM clients are built in lambdas since their
    // offline HTTP clients need the container's ref; the tickets client takes the plain HTTP
    // client and can be made at once.
    std::vector<core::Override> overrides{
        platform::secureStoreProvider.overrideWithValue(device().secure),
        platform::sharedPreferencesProvider.overrideWithValue(device().prefs),
        auth::magicLinkClientProvider.overrideWithValue(std::shared_ptr<api::MagicLinkAuthClient>()),
        auth::magicLinkSessionProvider.overrideWith([bundle](core::Ref &ref) {
            auto session = std::make_shared<auth::MagicLinkSession>(ref.read(platform::secureStoreProvider), nullptr, bundle);
            ref.notifyOn(session.get(), &auth::MagicLinkSession::changed);
            return session;
        }),
        app::apiHttpClientProvider.overrideWithValue(http()),
        vpn::mobileVpnClientOverride(app::apiHttpClientProvider, QUrl(api::originText(base))),
        app::ticketsClientProvider.overrideWithValue(std::make_shared<api::TicketsClient>(base, http(), 30s)),
        app::affiliateClientProvider.overrideWith([base](core::Ref &ref) {
            return std::make_shared<api::AffiliateClient>(base, affiliate::affiliateOfflineHttpClient(ref, http()), 30s);
        }),
        app::esimClientProvider.overrideWith([base](core::Ref &ref) {
            return std::make_shared<api::EsimClient>(base, esim::esimOfflineHttpClient(ref, http()), 45s);
        }),
        esim::esimCatalogOfflineStoreProvider.overrideWithValue(device().catalogue),
        settings::invoiceAccountProvider.overrideWithValue(
            std::optional<settings::InvoiceAccount>(settings::InvoiceAccount{QStringLiteral("jordan@example.com"), {}})),
    };
    // Each call makes a new container, so a load should call this once and keep to the result; a
    // second call would give it separate providers over the same stores.
    kept.push_back(std::make_unique<core::ProviderContainer>(std::move(overrides)));
    return *kept.back();
}

// Waits for the page's changes until it shows what `shown` asks for.
template <typename Page>
QCoro::Task<> untilShown(Page *page, std::function<bool()> shown)
{
    // The condition is tested before the first wait: a page that is already filled may not signal
    // again, and waiting for it would run into the limit. It is tested again after each signal, as
    // a change can also be an intermediate state.
    while (!shown()) {
        // The 20 seconds count anew for each change, not for the whole load. When they pass, the
        // result is empty, and the exception below makes timeLoads end the benchmark with an error
        // and mark the run as failed.
        const auto heard = co_await qCoro(page, &Page::changed, 20s);
        if (!heard)
            throw std::runtime_error("the page never showed its list");
    }
}

// The answer is built before timeLoads starts, so making the JSON isn't measured. The load is done
// once the page has as many rows as the server sent, so a page that shows fewer runs into the time
// limit instead of passing as a quick one.
void payoutsPageLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    server().setBody(affiliateAccount());
    server().setBodyFor("/api/me/affiliate/withdrawals", withdrawals(count));
    timeLoads(state, kGoalMs, [count]() -> QCoro::Task<> {
        // The page lives in the coroutine's own frame and is waited for there, so the pointer
        // given to untilShown and the reference in the condition hold until the load ends. Its
        // destruction falls within the load too.
        affiliate::AffiliatePayoutsModel page(signedInApp(), {}, std::nullopt);
        const std::function<bool()> shown = [&page, count] { return page.rows()->count() == count; };
        co_await untilShown(&page, shown);
    });
}

// Works like the payouts load, but with its own path and model; the account answer is set again so
// that this benchmark can also run alone through a filter.
void referralsPageLoad(benchmark::State &state)
{
    const int count = int(state.range(0));
    server().setBody(affiliateAccount());
    server().setBodyFor("/api/me/affiliate/referrals", referrals(count));
    timeLoads(state, kGoalMs, [count]() -> QCoro::Task<> {
        affiliate::AffiliateReferralsModel page(signedInApp(), {});
        const std::function<bool()> shown = [&page, count] { return page.rows()->count() == count; };
        co_await untilShown(&page, shown);
    });
}

// Waits for the page's state to become "data" and not for a number of rows; the count is read
// afterwards only to keep the result in use.
void invoicesPageLoad(benchmark::State &state)
{
    server().setBody(invoices(int(state.range(0))));
    timeLoads(state, kGoalMs, []() -> QCoro::Task<> {
        settings::InvoicesModel page(signedInApp(), {});
        const std::function<bool()> shown = [&page] { return page.state() == QStringLiteral("data"); };
        co_await untilShown(&page, shown);
        benchmark::DoNotOptimize(page.rows()->count());
    });
}

void ticketPageLoad(benchmark::State &state)
{
    server().setBody(ticket(int(state.range(0))));
    // The unread count gets an answer of its own shape on its own path, since the general body
    // here is the whole ticket.
    server().setBodyFor("/api/me/tickets/unread", bodyOf({{"data", {{"count", 0}}}}));
    timeLoads(state, kGoalMs, []() -> QCoro::Task<> {
        support::TicketDetailModel page(signedInApp(), {}, kTicketId);
        const std::function<bool()> shown = [&page] { return page.hasTicket(); };
        co_await untilShown(&page, shown);
        benchmark::DoNotOptimize(page.messages()->count());
    });
}

// There is no page model here: the time covers the client's request up to the finished records.
// The client is held by the coroutine while it waits for the answer.
void esimCatalogueLoad(benchmark::State &state)
{
    server().setBody(catalogue(int(state.range(0))));
    timeLoads(state, kGoalMs, []() -> QCoro::Task<> {
        const auto client = signedInApp().read(app::esimClientProvider);
        const api::OstrelEsimCatalog catalog = co_await client->listCatalog();
        benchmark::DoNotOptimize(catalog.plans.size());
    });
}

// As for the catalogue, but this call takes an access token, and the text is the same as the one
// in the session's bundle.
void myEsimsLoad(benchmark::State &state)
{
    server().setBody(ownedEsims(int(state.range(0))));
    timeLoads(state, kGoalMs, []() -> QCoro::Task<> {
        const auto client = signedInApp().read(app::esimClientProvider);
        const QList<api::OstrelEsim> owned = co_await client->listMyEsims(QStringLiteral("token"));
        benchmark::DoNotOptimize(owned.size());
    });
}

// Manual time takes the gap that timeLoads reports in place of the elapsed time. The iterations
// are fixed because gaps of a few milliseconds would otherwise make the library repeat the load
// many times to fill its minimum time, with a container kept for each.
BENCHMARK(payoutsPageLoad)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(referralsPageLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(invoicesPageLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(ticketPageLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(esimCatalogueLoad)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
// Arg becomes state.range(0), the number of rows in the answer; each owned eSIM carries a nested
// plan as well.
BENCHMARK(myEsimsLoad)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
