/*
 * Serves the eSIM shop of the test back end: a plan catalogue built once from price tables, and
 * per-user accounts of cards, orders and top-ups. Orders and top-ups are priced through quoteJson,
 * stored, and then move forward only when their status is read, since each status request counts
 * as one poll. The third poll of an order adds its cards to the account, and the third poll of an
 * ordinary top-up adds its data. Account handlers share one PerUser holder, while the catalogue is
 * common to all users and stays unchanged once built.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

// One row of the price table. The region text must equal a Region id exactly, because regional
// plans collect their countries by that match and regionLabel finds the name by it. A row with an
// unmatched region would still get country plans, but no group name and no place in a regional
// plan.
struct Country {
    const char *code;
    const char *name;
    const char *region;
    const char *carrier;
    int centsPerGb;  // price of one gigabyte on a 30-day plan
};

struct Region {
    const char *id;
    const char *label;
};

// Each region yields one set of regional plans, after the country plans. The id is also the first
// part of the plan code, as in "europe-10gb-30d", so renaming one changes a code that seedAccount
// looks up.
const std::vector<Region> kRegions{
    {"europe", "Europe"},           {"asia", "Asia"},        {"north-america", "North America"},
    {"latin-america", "Latin America"}, {"middle-east", "Middle East"}, {"africa", "Africa"},
    {"oceania", "Oceania"},
};

// Row order matters twice. The catalogue counts plans in this order to choose the ones on sale, so
// an inserted row moves the sales below it. The first row of a region is also the first country of
// its regional plans, which topupOffers uses for price and code: Europe's top-ups follow France.
const std::vector<Country> kCountries{
    {"FR", "France", "europe", "Orange", 180},          {"DE", "Germany", "europe", "Telekom", 190},
    {"ES", "Spain", "europe", "Movistar", 170},         {"IT", "Italy", "europe", "TIM", 175},
    {"PT", "Portugal", "europe", "MEO", 165},           {"NL", "Netherlands", "europe", "KPN", 185},
    {"BE", "Belgium", "europe", "Proximus", 190},       {"AT", "Austria", "europe", "A1", 180},
    {"CH", "Switzerland", "europe", "Swisscom", 320},   {"GB", "United Kingdom", "europe", "EE", 200},
    {"IE", "Ireland", "europe", "Vodafone", 195},       {"SE", "Sweden", "europe", "Telia", 185},
    {"NO", "Norway", "europe", "Telenor", 260},         {"DK", "Denmark", "europe", "TDC", 190},
    {"FI", "Finland", "europe", "Elisa", 180},          {"PL", "Poland", "europe", "Plus", 140},
    {"CZ", "Czechia", "europe", "O2", 150},             {"GR", "Greece", "europe", "Cosmote", 190},
    {"TR", "Turkey", "europe", "Turkcell", 210},        {"HR", "Croatia", "europe", "HT", 170},
    {"JP", "Japan", "asia", "Docomo", 230},             {"KR", "South Korea", "asia", "SK Telecom", 240},
    {"TH", "Thailand", "asia", "AIS", 120},             {"VN", "Vietnam", "asia", "Viettel", 110},
    {"SG", "Singapore", "asia", "Singtel", 200},        {"ID", "Indonesia", "asia", "Telkomsel", 130},
    {"MY", "Malaysia", "asia", "Maxis", 125},           {"IN", "India", "asia", "Jio", 100},
    {"PH", "Philippines", "asia", "Globe", 140},        {"TW", "Taiwan", "asia", "Chunghwa", 190},
    {"US", "United States", "north-america", "T-Mobile", 250}, {"CA", "Canada", "north-america", "Rogers", 290},
    {"MX", "Mexico", "latin-america", "Telcel", 210},   {"BR", "Brazil", "latin-america", "Claro", 220},
    {"AR", "Argentina", "latin-america", "Personal", 230}, {"CL", "Chile", "latin-america", "Entel", 215},
    {"CO", "Colombia", "latin-america", "Claro", 205},  {"PE", "Peru", "latin-america", "Movistar", 210},
    {"AE", "United Arab Emirates", "middle-east", "Etisalat", 330}, {"IL", "Israel", "middle-east", "Partner", 240},
    {"SA", "Saudi Arabia", "middle-east", "STC", 310},  {"EG", "Egypt", "africa", "Vodafone", 190},
    {"MA", "Morocco", "africa", "Maroc Telecom", 180},  {"ZA", "South Africa", "africa", "Vodacom", 260},
    {"KE", "Kenya", "africa", "Safaricom", 230},        {"AU", "Australia", "oceania", "Telstra", 260},
    {"NZ", "New Zealand", "oceania", "One NZ", 250},
};

// An id that matches no row gives an empty label. Grouped plans and top-ups pass no region and set
// their own group name afterwards.
const char *regionLabel(const std::string &id)
{
    for (const Region &region : kRegions) {
        if (id == region.id)
            return region.label;
    }
    return "";
}

// Sizes are whole multiples of 1024, because labels and codes divide by 1024 and drop the rest:
// 1536 would read as "1 GB".
struct PlanSize {
    int mb;  // 0: unlimited
    int days;
};

// Every country is sold in each of these sizes. seedAccount relies on finding fr-5gb-30d,
// jp-3gb-15d, tr-3gb-15d and it-1gb-7d, so those sizes have to stay.
const std::vector<PlanSize> kCountrySizes{{1024, 7}, {3072, 15}, {5120, 30}, {10240, 30}, {20480, 30}, {0, 7}};
const std::vector<PlanSize> kRegionSizes{{3072, 15}, {10240, 30}, {20480, 30}};
// Days are 0 because a top-up has no validity of its own, and planJson leaves the validity members
// out for it.
const std::vector<PlanSize> kTopupSizes{{1024, 0}, {3072, 0}, {5120, 0}, {10240, 0}};

std::string dataLabel(int mb) { return mb == 0 ? "Unlimited" : std::to_string(mb / 1024) + " GB"; }

std::string lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Works in cents, rounds up to a whole dollar less one cent, and never goes below 199. France at
// 180 cents with 5 GB for 30 days: 180 * 5 * 0.85 = 765, rounded up to 8 dollars, gives 799. India
// at 100 with 1 GB for 7 days: 100 * 0.8 = 80 gives 99, which the minimum lifts to 199.
int planPrice(int centsPerGb, const PlanSize &size)
{
    // Unlimited plans are charged as 12 GB, so they also earn the 0.7 factor. For France with 7
    // days that is 180 * 12 * 0.7 * 0.8 = 1209.6 cents, sold at 1299.
    const double gb = size.mb == 0 ? 12.0 : size.mb / 1024.0;
    // Bigger plans cost less per gigabyte; prices end in 99 cents.
    const double cents = centsPerGb * gb * (gb >= 10 ? 0.7 : gb >= 5 ? 0.85 : 1.0) * (size.days <= 7 ? 0.8 : 1.0);
    return std::max(199, int(std::ceil(cents / 100.0)) * 100 - 1);
}

// Builds the plan shape shared by the catalogue and the top-up offers. The number of countries
// decides several members: exactly one gives 5G and a local breakout. An unlimited size sends
// data_mb as null, so readers must test for null before doing arithmetic, as ownedEsim does. The
// display text pads cents below ten: 1299 gives "$12.99" and 1205 would give "$12.05".
Json planJson(const std::string &code, const std::string &name, const PlanSize &size, int price,
              const Json &countries, const std::string &region, const Json &carriers, bool topup)
{
    Json plan{{"id", code},
              {"plan_code", code},
              {"name", name},
              {"price_cents", price},
              {"currency", "USD"},
              {"priceDisplay", "$" + std::to_string(price / 100) + "." + (price % 100 < 10 ? "0" : "") +
                                   std::to_string(price % 100)},
              {"data_mb", size.mb == 0 ? Json() : Json(size.mb)},
              {"data_label", dataLabel(size.mb)},
              {"unlimited", size.mb == 0},
              {"countries", countries},
              {"regions", Json::array({region})},
              {"group_name", regionLabel(region)},
              {"carriers", carriers},
              {"features", {{"voice", false}, {"sms", false}, {"fiveG", countries.size() == 1}, {"hotspot", true}}},
              {"speed", countries.size() == 1 ? "5G" : "4G/LTE"},
              {"network_label", countries.size() == 1 ? "5G where available" : "Best local network"},
              {"usage_tracking", "realtime"},
              {"ip_breakout", countries.size() == 1 ? "local" : "EU"},
              {"activation_policy", "first_use"},
              {"provider_brand", "Nimbus Mobile"},
              {"supports_topup", true},
              {"is_topup", topup}};
    // Code that reads validity_days must hold a catalogue plan or supply a default, since top-ups
    // lack the member.
    if (!topup) {
        plan["validity_days"] = size.days;
        plan["validity_label"] = std::to_string(size.days) + " days";
    }
    return plan;
}

// The catalogue: every country's plans, then the regional ones; a few are on sale.
const std::vector<Json> &catalogue()
{
    // Built on the first call as a function-local static, which C++ initialises once even with
    // several threads. The vector is const afterwards, so the pointers findPlan hands out stay
    // valid. The sale end times are fixed at that first call too.
    static const std::vector<Json> plans = [] {
        std::vector<Json> out;
        int index = 0;
        for (const Country &country : kCountries) {
            for (const PlanSize &size : kCountrySizes) {
                // Codes read country, size and days, such as fr-5gb-30d or fr-unl-7d. They are the
                // keys for findPlan and have to stay unique, since its first match wins.
                const std::string code =
                    lower(country.code) + "-" + (size.mb == 0 ? "unl" : std::to_string(size.mb / 1024) + "gb") + "-" +
                    std::to_string(size.days) + "d";
                Json plan = planJson(code, std::string(country.name) + " " + dataLabel(size.mb), size,
                                     planPrice(country.centsPerGb, size), Json::array({country.code}), country.region,
                                     Json::array({country.carrier}), false);
                // The counter runs on across countries, so every ninth country plan is on sale.
                // With six sizes per country the first one is Germany's 5 GB plan.
                if (++index % 9 == 0) {
                    const int price = plan["price_cents"].get<int>();
                    plan["original_retail_cents"] = price;
                    // Integer steps take a fifth off, drop the odd cents and end in 99 again: 899
                    // * 8 / 10 = 719, then 7 * 100 + 99 = 799. The order matters, as 8 / 10 on its
                    // own would be 0.
                    plan["price_cents"] = price * 8 / 10 / 100 * 100 + 99;
                    plan["on_sale"] = true;
                    plan["sale_ends_at"] = isoFromNow(5 * 24 * 3600);
                }
                if (size.mb == 20480) {
                    // The biggest country plans come with a number for calls and texts.
                    plan["features"]["voice"] = true;
                    plan["features"]["calls"] = 100;
                    plan["features"]["sms"] = true;
                }
                out.push_back(std::move(plan));
            }
        }
        // Regional plans are built outside the loop that counts sales and adds voice, so none of
        // them is on sale and their 20 GB size is data only.
        for (const Region &region : kRegions) {
            Json countries = Json::array();
            Json carriers = Json::array();
            int centsPerGb = 0;
            for (const Country &country : kCountries) {
                // One side is wrapped in std::string so that == compares the text; two const char
                // pointers would compare addresses.
                if (std::string(country.region) == region.id) {
                    countries.push_back(country.code);
                    carriers.push_back(country.carrier);
                    // The dearest country sets the price for the whole region. Europe takes
                    // Switzerland's 320 cents, so its 10 GB plan comes to 320 * 10 * 0.7 = 2240,
                    // sold at 2299.
                    centsPerGb = std::max(centsPerGb, country.centsPerGb);
                }
            }
            for (const PlanSize &size : kRegionSizes) {
                const std::string code = std::string(region.id) + "-" + std::to_string(size.mb / 1024) + "gb-" +
                                         std::to_string(size.days) + "d";
                out.push_back(planJson(code, std::string(region.label) + " " + dataLabel(size.mb), size,
                                       planPrice(centsPerGb, size), countries, region.id, carriers, false));
            }
        }
        // Plans whose group names the market reads: one country with neighbours ("Japan Plus",
        // "USA"), a worldwide one and one over four continents.
        const auto grouped = [&](const std::string &code, const std::string &group, const Json &countries, int price) {
            // The price is given by the caller, not worked out by planPrice. No region is passed,
            // so the next lines set the group name and empty the regions list themselves.
            Json plan = planJson(code, group + " 5 GB", {5120, 30}, price, countries, "", Json::array({"Nimbus"}), false);
            plan["group_name"] = group;
            plan["regions"] = Json::array();
            out.push_back(std::move(plan));
        };
        grouped("japan-plus-5gb-30d", "Japan Plus", Json::array({"JP", "KR"}), 1499);
        grouped("usa-5gb-30d", "USA", Json::array({"US", "CA", "MX"}), 1799);
        // "WW" has no row in kCountries, so top-ups for a card with this plan are priced at the
        // fallback rate in topupOffers.
        grouped("world-5gb-30d", "Worldwide", Json::array({"WW", "US", "FR", "JP"}), 3499);
        grouped("four-continents-5gb-30d", "Four Continents",
                Json::array({"FR", "DE", "JP", "KR", "US", "CA", "AU", "NZ"}), 2999);
        return out;
    }();
    return plans;
}

// Returns a pointer into the static catalogue, which callers may keep, or nullptr for an unknown
// code. A request without a plan_code also ends here as nullptr, because no plan has an empty
// code.
const Json *findPlan(const std::string &code)
{
    for (const Json &plan : catalogue()) {
        if (plan["plan_code"] == code)
            return &plan;
    }
    return nullptr;
}

// json stays null when no code was sent, which tells quoteJson to leave the coupon out. A refused
// code still gets an object with its reason.
struct CouponVerdict {
    Json json = nullptr;
    int discount = 0;
    std::string acceptedCode;
};

// Codes match without regard to case and come back in upper case. The subtotal and the discount
// are in cents.
CouponVerdict judgeCoupon(const std::string &code, int subtotal)
{
    CouponVerdict verdict;
    if (code.empty())
        return verdict;
    const std::string upper = [&] {
        std::string text = code;
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
        return text;
    }();
    Json coupon{{"code", upper}, {"valid", false}, {"discount_cents", 0}, {"capped", false}};
    if (upper == "WELCOME10") {
        // Integer division rounds the tenth down, so 799 gives 79. The discount stops at 500, and
        // capped turns true from a subtotal of 5010, where the tenth first exceeds 500.
        verdict.discount = std::min(subtotal / 10, 500);
        coupon["valid"] = true;
        coupon["label"] = "10% off your first eSIM";
        coupon["capped"] = subtotal / 10 > 500;
    } else if (upper == "TRAVEL5") {
        // Exactly 1500 qualifies. The limit also keeps the fixed 500 below the subtotal, so the
        // total cannot go negative.
        if (subtotal < 1500) {
            coupon["reason"] = "min_spend";
        } else {
            verdict.discount = 500;
            coupon["valid"] = true;
            coupon["label"] = "$5 off orders over $15";
        }
    } else if (upper == "SUMMER2023") {
        coupon["reason"] = "expired";
    } else {
        coupon["reason"] = "inactive";
    }
    // Written after the branches, so the JSON and the verdict carry the same discount; refused
    // codes keep 0.
    coupon["discount_cents"] = verdict.discount;
    if (verdict.discount > 0)
        verdict.acceptedCode = upper;
    verdict.json = std::move(coupon);
    return verdict;
}

// Both quote routes and both purchase routes get their amounts here, so the same input costs the
// same in each. Two fr-5gb-30d plans with TRAVEL5 give 2 * 799 = 1598, less 500, so 1098. The plan
// needs price_cents and activation_policy, which planJson sets.
Json quoteJson(const Json &plan, int quantity, const std::string &couponCode)
{
    const int unit = plan["price_cents"].get<int>();
    const int subtotal = unit * quantity;
    CouponVerdict coupon = judgeCoupon(couponCode, subtotal);
    Json quote{{"plan_code", plan["plan_code"]},
               {"quantity", quantity},
               {"unit_cents", unit},
               {"subtotal_cents", subtotal},
               {"discount_cents", coupon.discount},
               {"tax_cents", 0},
               {"total_cents", subtotal - coupon.discount},
               {"currency", "usd"},
               {"activation", plan["activation_policy"]},
               {"on_sale", plan.value("on_sale", false)}};
    if (plan.contains("original_retail_cents"))
        quote["original_unit_cents"] = plan["original_retail_cents"];
    if (!coupon.json.is_null())
        quote["coupon"] = coupon.json;
    // coupon reports the verdict on any code that was sent, while coupon_code appears just for one
    // that lowered the total.
    if (!coupon.acceptedCode.empty())
        quote["coupon_code"] = coupon.acceptedCode;
    return quote;
}

// polls drives the state: orderJson raises it on each status request and derives payment and
// delivery from it. paidAt is empty until the order counts as paid.
struct Order {
    int id = 0;
    std::string planCode;
    int quantity = 1;
    int totalCents = 0;
    std::string createdAt;
    std::string paidAt;
    int polls = 0;
    // Filled at delivery with one entry per position, failed cards included. The index starts at
    // 0, while positions in answers and in failedRefunds start at 1.
    std::vector<std::string> iccids;
    // Set with the first ready answer, so that later polls do not issue the cards again.
    bool delivered = false;
    // Cards (by position) that could not be prepared, and what was given back for each.
    std::map<int, int> failedRefunds;
};

// The purchase route fills this by position in braces, so the order of the members must not change
// without it.
struct Topup {
    std::string id;
    std::string iccid;
    std::string planCode;
    int totalCents = 0;
    int polls = 0;
};

// One remembered purchase. The stored request tells a repeat, which gets the same answer, from a
// different order under the same key, which gets a 409.
struct Replay {
    std::string request;  // what the key was first used for
    Json answer;
};

// The eSIM state of one user. esims is a vector, so pointers from findEsim last only until the
// next push_back. orders is a map, so a reference to an Order stays good while orderJson adds
// cards.
struct EsimAccount {
    std::vector<Json> esims;
    std::map<int, Order> orders;
    std::map<std::string, Topup> topups;
    std::map<std::string, Replay> replays;
    // Starts above the order ids that seedAccount writes by hand, which run from 4870 to 4994, so
    // new orders cannot meet them.
    int nextOrder = 5001;
    int nextTopup = 1;
    // The serial for the next ICCID. It only goes up, so no two cards of an account share one. The
    // seed uses 1 to 5, which leaves 6 for the first ordered card.
    int nextCard = 1;
    // The last top-up bought on any card of the account, not kept per card; empty means there was
    // none.
    std::string lastTopupCode;
};

// Joins fixed leading digits, eight digits from the SHA-256 of the user id, and 1000 plus the
// serial. The same user and serial therefore give the same ICCID on every run. Up to serial 8999
// the tail has four digits, which makes 7 + 8 + 4 = 19 in all.
std::string newIccid(int serial, const std::string &userId)
{
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromStdString(userId), QCryptographicHash::Sha256);
    std::string digits = "8944500";
    // The cast keeps the remainder between 0 and 9; a negative char would give a negative
    // remainder and a character that is no digit.
    for (int i = 0; i < 8; ++i)
        digits += char('0' + (static_cast<unsigned char>(digest[i]) % 10));
    std::string tail = std::to_string(1000 + serial);
    return digits + tail;
}

// A 1 by 1 PNG as a data address.
const char *const kQrPicture =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// Copies the plan's details into the card, so the usage and top-up routes work from the card
// alone. The last eight digits of the ICCID form the activation code, so an ICCID needs at least
// eight characters. An unlimited plan gets a total of 51200 MB, because the usage route reads the
// total as a number and a null would throw there.
Json ownedEsim(int id, const std::string &iccid, const Json &plan, const std::string &state, int usedMb,
               const std::string &expiresAt, const std::string &nickname, int orderId)
{
    const Json countries = plan["countries"];
    Json esim{{"id", id},
              {"iccid", iccid},
              {"orderId", orderId},
              {"order_number", "ES-" + std::to_string(orderId)},
              {"state", state},
              {"nickname", nickname.empty() ? Json() : Json(nickname)},
              {"plan_code", plan["plan_code"]},
              {"lpa", "LPA:1$smdp.nimbus.example.net$" + iccid.substr(iccid.size() - 8) + "-ACT"},
              {"activationCode", iccid.substr(iccid.size() - 8) + "-ACT"},
              {"smdpAddress", "smdp.nimbus.example.net"},
              {"qr", {{"source", "server"}, {"src", kQrPicture}}},
              {"apn", "nimbus"},
              {"expiresAt", expiresAt},
              {"expired", state == "expired"},
              {"data_total_mb", plan["data_mb"].is_null() ? Json(51200) : plan["data_mb"]},
              {"data_used_mb", usedMb},
              {"planName", plan["name"]},
              {"countries", countries},
              {"region_label", plan["group_name"]},
              {"refund_days", 14},
              {"activatedAt", state == "issued" ? Json() : Json(isoFromNow(-3 * 24 * 3600))},
              {"plan",
               {{"name", plan["name"]},
                {"data_label", plan["data_label"]},
                {"data_mb", plan["data_mb"]},
                {"unlimited", plan["unlimited"]},
                {"validity_days", plan.value("validity_days", 30)},
                {"countries", countries},
                {"region_label", plan["group_name"]},
                {"voice", plan["features"].value("voice", false)},
                {"hotspot", true},
                {"speed", plan["speed"]},
                {"provider", "Nimbus Mobile"},
                {"carriers", plan["carriers"]},
                {"activation", "first_use"},
                {"activation_policy", "first_use"},
                {"topup_available", state != "expired" && state != "refunded"}}}};
    // Only a card for a single country has this member; regional and grouped cards go without it.
    if (countries.size() == 1)
        esim["country"] = countries[0];
    return esim;
}

// Declared ahead because seedAccount needs the code format before the definition further down.
std::string topupOfferCode(const std::string &country, int mb);

// Builds the cards an account starts with, covering the active, issued, expired and kyc_pending
// states. Serials are handed out in statement order, so moving a card changes its ICCID and others
// after it.
EsimAccount seedAccount(const User &user)
{
    EsimAccount account;
    account.esims.push_back(ownedEsim(101, newIccid(account.nextCard++, user.id), *findPlan("fr-5gb-30d"), "active",
                                      1830, isoFromNow(21 * 24 * 3600), "Paris trip", 4990));
    account.esims.push_back(ownedEsim(102, newIccid(account.nextCard++, user.id), *findPlan("europe-10gb-30d"),
                                      "issued", 0, isoFromNow(180 * 24 * 3600), "", 4991));
    account.esims.push_back(ownedEsim(103, newIccid(account.nextCard++, user.id), *findPlan("jp-3gb-15d"), "expired",
                                      3072, isoFromNow(-40 * 24 * 3600), "Tokyo", 4870));
    // The provider asks for an identity check before this one can be installed; its refund
    // goes to a person and its top-ups fail.
    Json kyc = ownedEsim(104, newIccid(account.nextCard++, user.id), *findPlan("tr-3gb-15d"), "kyc_pending", 0,
                         isoFromNow(90 * 24 * 3600), "", 4992);
    // The members are erased, not set to null, and the QR is cleared below, so the card holds
    // nothing to install from and points to kycUrl.
    for (const char *member : {"lpa", "activationCode", "smdpAddress"})
        kyc.erase(member);
    kyc["qr"] = nullptr;
    kyc["kycUrl"] = "https://kyc.nimbus.example.net/check/" + kyc["iccid"].get<std::string>();
    account.esims.push_back(std::move(kyc));
    // Only the back end's QR picture, no LPA text; its top-ups never settle.
    Json pictureOnly = ownedEsim(105, newIccid(account.nextCard++, user.id), *findPlan("it-1gb-7d"), "issued", 0,
                                 isoFromNow(120 * 24 * 3600), "", 4993);
    for (const char *member : {"lpa", "activationCode", "smdpAddress"})
        pictureOnly.erase(member);
    pictureOnly["qr"] = {{"source", "base64"}, {"src", kQrPicture}};
    account.esims.push_back(std::move(pictureOnly));
    // The Paris eSIM was topped up before: its offers lead with the same size again.
    account.lastTopupCode = topupOfferCode("FR", 3072);
    // A paid order of two whose second card could not be prepared and was refunded.
    Order partly;
    partly.id = 4994;
    partly.planCode = "fr-5gb-30d";
    partly.quantity = 2;
    // Two plans at 799 make 1598.
    partly.totalCents = 2 * findPlan(partly.planCode)->value("price_cents", 0);
    partly.createdAt = isoFromNow(-3600);
    partly.paidAt = isoFromNow(-3500);
    // With two polls already counted, the first status request makes three and the order is ready
    // at once: position 1 becomes a new card and position 2 is reported as failed with 450 cents
    // back. paidAt is already set, so that request leaves it alone.
    partly.polls = 2;
    partly.failedRefunds[2] = 450;
    account.orders[partly.id] = partly;
    return account;
}

// The pointer leads into account.esims, so changes made through it are kept, but it must not be
// used after a card is added. nullptr means the ICCID is not on this account.
Json *findEsim(EsimAccount &account, const std::string &iccid)
{
    for (Json &esim : account.esims) {
        if (esim["iccid"] == iccid)
            return &esim;
    }
    return nullptr;
}

Response esimNotFound() { return notFoundProblem("esim.not_found", "no eSIM with this ICCID on the account"); }

// The checkout of a payment the app completes with the card sheet.
Json checkoutJson(const std::string &reference, int total, int orderId)
{
    const std::string secret = "pi_" + reference + "_secret_" + randomToken().substr(0, 16);
    Json checkout{{"status", total == 0 ? "paid" : "awaiting_payment"},
                  {"client_secret", total == 0 ? "" : secret},
                  {"publishable_key", "pk_test_ostrel_demo"},
                  {"checkout_url", ""},
                  {"reference", reference},
                  {"total_cents", total},
                  {"currency", "usd"}};
    // Top-ups pass 0, and their checkout then has no order_id.
    if (orderId > 0)
        checkout["order_id"] = orderId;
    return checkout;
}

// Reads plan, quantity and coupon of an order or quote body; a Response on bad input.
std::optional<Response> readOrder(const Request &request, const Json **plan, int *quantity, std::string *coupon,
                                  const char *couponKey)
{
    // The checks run from body to plan to quantity, and the first failure is returned. The out
    // parameters are complete only when the result is empty; after a refusal the plan may be null.
    const std::optional<Json> body = jsonObjectBody(request);
    if (!body)
        return validationProblem("the body must be a JSON object");
    const std::string code = textMember(body, "plan_code");
    *plan = findPlan(code);
    if (!*plan)
        return notFoundProblem("esim.plan_not_found", "no plan with code \"" + code + "\"");
    *quantity = 1;
    if (body->contains("quantity")) {
        const Json &value = (*body)["quantity"];
        // The type is tested first because get<int> on a text or an object would throw. 2.0 parses
        // as a floating number and is refused, as are 0 and 11. Without the member the quantity
        // stays 1.
        if (!value.is_number_integer() || value.get<int>() < 1 || value.get<int>() > 10)
            return validationProblem("quantity must be a whole number from 1 to 10",
                                     Json{{"quantity", Json::array({"must be from 1 to 10"})}});
        *quantity = value.get<int>();
    }
    *coupon = textMember(body, couponKey);
    return std::nullopt;
}

// Not a pure read: each call counts as a poll. For a new order the first answer is
// awaiting_payment, the second provisioning, and the third and later ones ready. The cards are
// made on the ready step, so they show up in the user's list only after the order has been asked
// for that often.
Json orderJson(Order &order, EsimAccount &account, const std::string &userId)
{
    // An order's code was found in the catalogue when the order was made, so the pointer is not
    // null, and catalogue plans have the validity_days read below.
    const Json &plan = *findPlan(order.planCode);
    ++order.polls;
    const bool paid = order.polls >= 2 || order.totalCents == 0;
    const bool ready = order.polls >= 3;
    // The time is written once, with the first paid answer, and later polls repeat it.
    if (paid && order.paidAt.empty())
        order.paidAt = nowIso();
    if (ready && !order.delivered) {
        order.delivered = true;
        for (int i = 0; i < order.quantity; ++i) {
            // Every position takes a serial and an ICCID, failed ones too, so that iccids[i] keeps
            // matching position i + 1; only the others become cards. The id uses the serial after
            // its increase: the first ordered position has serial 6 and id 207, clear of the
            // seeded 101 to 105.
            const std::string iccid = newIccid(account.nextCard++, userId);
            order.iccids.push_back(iccid);
            if (order.failedRefunds.count(i + 1) == 0)
                account.esims.push_back(ownedEsim(200 + account.nextCard, iccid, plan, "issued", 0,
                                                  isoFromNow(180 * 24 * 3600), "", order.id));
        }
    }
    Json cards = Json::array();
    int refunded = 0;
    for (int i = 0; i < order.quantity; ++i) {
        Json card{{"position", i + 1}, {"status", ready ? "ready" : "waiting"}};
        // Failures show only once the order is ready; until then each card reads as waiting and
        // refunded_cents is 0.
        if (const auto failed = order.failedRefunds.find(i + 1); ready && failed != order.failedRefunds.end()) {
            card["status"] = "failed";
            card["refund_cents"] = failed->second;
            refunded += failed->second;
        } else if (ready) {
            card["iccid"] = order.iccids[std::size_t(i)];
        }
        cards.push_back(std::move(card));
    }
    return Json{{"order_id", order.id},
                {"status", ready ? "ready" : paid ? "provisioning" : "awaiting_payment"},
                {"steps", {{"paid", paid}, {"ready", ready}}},
                {"quantity", order.quantity},
                {"total_cents", order.totalCents},
                {"refunded_cents", refunded},
                {"currency", "usd"},
                {"cards", std::move(cards)},
                {"invoice_number", paid ? Json("INV-E" + std::to_string(order.id)) : Json()},
                {"created_at", order.createdAt},
                {"paid_at", order.paidAt.empty() ? Json() : Json(order.paidAt)},
                {"plan",
                 {{"name", plan["name"]},
                  {"data_label", plan["data_label"]},
                  {"validity_days", plan["validity_days"]},
                  {"countries", plan["countries"]},
                  {"voice", plan["features"].value("voice", false)}}}};
}

// The size must stay last, after the final hyphen, because the status route reads the gigabytes
// back from there. FR with 3072 gives "topup-fr-3gb".
std::string topupOfferCode(const std::string &country, int mb)
{
    return "topup-" + lower(country) + "-" + std::to_string(mb / 1024) + "gb";
}

// Works the offers out afresh from the card on each call. Code and price follow the card's first
// country, while the offer lists all of its countries. With France at 180 cents the four sizes
// cost 199, 599, 799 and 1299.
Json topupOffers(const Json &esim)
{
    Json offers = Json::array();
    const Json &countries = esim["countries"];
    const std::string country = countries.empty() ? "EU" : countries[0].get<std::string>();
    // This rate stays when the country has no row in the table, as with EU.
    int centsPerGb = 200;
    for (const Country &c : kCountries) {
        if (country == c.code)
            centsPerGb = c.centsPerGb;
    }
    for (const PlanSize &size : kTopupSizes) {
        const std::string code = topupOfferCode(country, size.mb);
        // The price is asked for with 30 days, because the size's own 0 days would earn the 0.8
        // factor for short plans.
        Json offer = planJson(code, dataLabel(size.mb) + " top-up", size, planPrice(centsPerGb, {size.mb, 30}),
                              countries, "", esim["plan"]["carriers"], true);
        offer["group_name"] = esim["region_label"];
        offer["regions"] = Json::array();
        offers.push_back(std::move(offer));
    }
    return offers;
}

// Returned by value, since the offers exist only during this loop. Searching the card's own offers
// also means that a code for another country is not found: topup-de-3gb fails on a French card.
std::optional<Json> findOffer(const Json &esim, const std::string &code)
{
    for (const Json &offer : topupOffers(esim)) {
        if (offer["plan_code"] == code)
            return offer;
    }
    return std::nullopt;
}

}  // namespace

void addEsimRoutes(Router &router, Store &store)
{
    // The handlers hold copies of this shared pointer, so the accounts outlive this function, and
    // a change made through one route is seen by the others.
    auto accounts = std::make_shared<PerUser<EsimAccount>>(seedAccount);

    // The public catalogue: no token needed.
    router.get("/api/esim/catalog", [](const Request &request) {
        // Larger than the catalogue, so a request without a limit gets all of it.
        std::size_t limit = 2000;
        // The clamp works on the signed value before the cast, so -5 becomes 1 and not a huge
        // size. Text that is no number is read as 0 and also becomes 1.
        const std::string asked = request.queryValue("limit");
        if (!asked.empty())
            limit = std::size_t(std::clamp(std::atoi(asked.c_str()), 1, 5000));
        const std::vector<Json> &plans = catalogue();
        Json data = Json::array();
        for (std::size_t i = 0; i < plans.size() && i < limit; ++i)
            data.push_back(plans[i]);
        return dataAnswer(200, std::move(data),
                          Json{{"count", std::min(limit, plans.size())}, {"total", plans.size()},
                               {"truncated", plans.size() > limit}});
    });

    // Prices an order with the same steps as the order route, but stores nothing.
    router.post("/api/esim/orders/quote", signedIn(store, [](const Caller &, const Request &request) {
        const Json *plan = nullptr;
        int quantity = 1;
        std::string coupon;
        if (auto refusal = readOrder(request, &plan, &quantity, &coupon, "coupon"))
            return *refusal;
        return dataAnswer(200, quoteJson(*plan, quantity, coupon));
    }));

    router.post("/api/esim/orders", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        const std::string key = request.header("idempotency-key");
        if (key.empty())
            return problemResponse(400, "Bad Request", "idempotency_key_required",
                                   "an order needs an Idempotency-Key header");
        EsimAccount &account = accounts->of(*caller.user);
        // The raw body is compared, so a repeat must match byte for byte; other spacing in the
        // JSON counts as another order.
        const std::string fingerprint = "order:" + request.body;
        // Looked up before the body is read, so a repeat gets the stored checkout with status 200
        // and creates no second order. The first answer has status 201.
        if (const auto replay = account.replays.find(key); replay != account.replays.end()) {
            if (replay->second.request != fingerprint)
                return problemResponse(409, "Conflict", "idempotency_key_reused",
                                       "this Idempotency-Key was used for another order");
            return dataAnswer(200, replay->second.answer).withHeader("Idempotent-Replayed", "true");
        }
        const Json *plan = nullptr;
        int quantity = 1;
        std::string coupon;
        // A refused body leaves no replay entry, so the client may correct it and send it again
        // under the same key.
        if (auto refusal = readOrder(request, &plan, &quantity, &coupon, "coupon"))
            return *refusal;
        const Json quote = quoteJson(*plan, quantity, coupon);
        Order order;
        order.id = account.nextOrder++;
        order.planCode = (*plan)["plan_code"].get<std::string>();
        order.quantity = quantity;
        order.totalCents = quote["total_cents"].get<int>();
        order.createdAt = nowIso();
        account.orders[order.id] = order;
        Json checkout = checkoutJson("ES-" + std::to_string(order.id), order.totalCents, order.id);
        checkout["quantity"] = quantity;
        checkout["subtotal_cents"] = quote["subtotal_cents"];
        checkout["discount_cents"] = quote["discount_cents"];
        checkout["tax_cents"] = 0;
        // The checkout is copied here because the next line moves it away.
        account.replays[key] = Replay{fingerprint, checkout};
        return dataAnswer(201, std::move(checkout));
    }));

    router.get("/api/esim/orders/{id}", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        EsimAccount &account = accounts->of(*caller.user);
        // Text that is no number becomes 0, which is no order's id, and so ends as not found.
        const auto order = account.orders.find(std::atoi(request.params.at("id").c_str()));
        if (order == account.orders.end())
            return notFoundProblem("esim.order_not_found", "no such order on the account");
        return dataAnswer(200, orderJson(order->second, account, caller.user->id));
    }));

    router.get("/api/me/esim", signedIn(store, [accounts](const Caller &caller, const Request &) {
        EsimAccount &account = accounts->of(*caller.user);
        Json list = Json::array();
        for (const Json &esim : account.esims)
            list.push_back(esim);
        // Taken before the call, because the order in which arguments are evaluated is not fixed
        // and the list is moved in one of them.
        const std::size_t count = list.size();
        return dataAnswer(200, std::move(list), Json{{"count", count}});
    }));

    router.get("/api/me/esim/{iccid}", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        Json *esim = findEsim(accounts->of(*caller.user), request.params.at("iccid"));
        return esim ? dataAnswer(200, *esim) : esimNotFound();
    }));

    router.patch("/api/me/esim/{iccid}", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        Json *esim = findEsim(accounts->of(*caller.user), request.params.at("iccid"));
        if (!esim)
            return esimNotFound();
        const std::optional<Json> body = jsonObjectBody(request);
        if (!body || !body->contains("nickname"))
            return validationProblem("nickname is required (null clears it)");
        // An empty text is stored as null too, so a card without a name has one form only.
        // is_string is tested before get, which would throw on a number.
        const Json &nickname = (*body)["nickname"];
        if (!nickname.is_null() && (!nickname.is_string() || nickname.get<std::string>().size() > 40))
            return validationProblem("nickname must be a text of at most 40 characters");
        (*esim)["nickname"] = nickname.is_string() && nickname.get<std::string>().empty() ? Json() : nickname;
        return dataAnswer(200, *esim);
    }));

    router.get("/api/me/esim/{iccid}/usage", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        Json *esim = findEsim(accounts->of(*caller.user), request.params.at("iccid"));
        if (!esim)
            return esimNotFound();
        const double total = (*esim)["data_total_mb"].get<double>();
        const double used = (*esim)["data_used_mb"].get<double>();
        // remainingMb stops at 0 if more was used than the total, and a total of 0 gives 0 percent
        // in place of a division by zero. The percentage keeps one decimal: 1830 of 5120 is 357.4
        // per thousand, rounded to 357 and sent as 35.7.
        auto snapshot = [total](double usedMb, long long ago) {
            return Json{{"totalMb", total},
                        {"usedMb", usedMb},
                        {"remainingMb", std::max(0.0, total - usedMb)},
                        {"usagePercent", total > 0 ? std::round(usedMb / total * 1000) / 10 : 0.0},
                        {"snapshotAt", isoFromNow(-ago)}};
        };
        // The history is a straight line up to the present figure, oldest day first: six days ago
        // shows 1/7 of it and yesterday 6/7. For 1830 MB that runs from about 261 to about 1569.
        Json history = Json::array();
        for (int day = 6; day >= 1; --day)
            history.push_back(snapshot(used * (7 - day) / 7, day * 24LL * 3600));
        return dataAnswer(200, Json{{"latest", snapshot(used, 600)}, {"history", std::move(history)}});
    }));

    router.get("/api/me/esim/{iccid}/topups", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        EsimAccount &account = accounts->of(*caller.user);
        Json *esim = findEsim(account, request.params.at("iccid"));
        if (!esim)
            return esimNotFound();
        // The list does not depend on the card's state; an expired card is turned away when it
        // asks for a quote or a purchase.
        Json offers = topupOffers(*esim);
        const std::size_t count = offers.size();
        return dataAnswer(200, std::move(offers),
                          Json{{"count", count},
                               {"same_as_last", account.lastTopupCode.empty() ? Json() : Json(account.lastTopupCode)},
                               {"current_data_mb", (*esim)["data_total_mb"].get<double>() -
                                                       (*esim)["data_used_mb"].get<double>()},
                               {"provider", "Nimbus Mobile"}});
    }));

    // The first step of both quoting and buying a top-up, so both refuse for the same reasons. An
    // empty result means that esim, offer and coupon are set. A kyc_pending card passes here; its
    // top-up fails later, in the status route.
    auto topupRequest = [accounts](const Caller &caller, const Request &request, Json **esim,
                                   std::optional<Json> *offer, std::string *coupon) -> std::optional<Response> {
        EsimAccount &account = accounts->of(*caller.user);
        *esim = findEsim(account, request.params.at("iccid"));
        if (!*esim)
            return esimNotFound();
        if ((**esim)["state"] == "expired" || (**esim)["state"] == "refunded")
            return problemResponse(409, "Conflict", "esim.topup_unavailable", "this eSIM can no longer be topped up");
        // A missing body is not refused by itself: textMember turns it into an empty code, which
        // matches no offer and gives the 404 below.
        const std::optional<Json> body = jsonObjectBody(request);
        *offer = findOffer(**esim, textMember(body, "plan_code"));
        if (!*offer)
            return notFoundProblem("esim.plan_not_found", "no such top-up for this eSIM");
        *coupon = textMember(body, "coupon_code");
        return std::nullopt;
    };

    router.post("/api/me/esim/{iccid}/topups/quote",
                signedIn(store, [topupRequest](const Caller &caller, const Request &request) {
                    Json *esim = nullptr;
                    std::optional<Json> offer;
                    std::string coupon;
                    if (auto refusal = topupRequest(caller, request, &esim, &offer, &coupon))
                        return *refusal;
                    return dataAnswer(200, quoteJson(*offer, 1, coupon));
                }));

    router.post("/api/me/esim/{iccid}/topups",
                signedIn(store, [accounts, topupRequest](const Caller &caller, const Request &request) {
                    Json *esim = nullptr;
                    std::optional<Json> offer;
                    std::string coupon;
                    if (auto refusal = topupRequest(caller, request, &esim, &offer, &coupon))
                        return *refusal;
                    EsimAccount &account = accounts->of(*caller.user);
                    const Json quote = quoteJson(*offer, 1, coupon);
                    // The status route cuts the three characters "tu_" off to form the invoice
                    // number, so tu_1 becomes INV-T1.
                    Topup topup{"tu_" + std::to_string(account.nextTopup++), (*esim)["iccid"].get<std::string>(),
                                (*offer)["plan_code"].get<std::string>(), quote["total_cents"].get<int>(), 0};
                    account.topups[topup.id] = topup;
                    // Remembered at purchase, before the top-up is paid or applied.
                    account.lastTopupCode = topup.planCode;
                    return dataAnswer(201, checkoutJson(topup.id, topup.totalCents, 0));
                }));

    router.get("/api/me/esim/{iccid}/topups/{topup}",
               signedIn(store, [accounts](const Caller &caller, const Request &request) {
                   EsimAccount &account = accounts->of(*caller.user);
                   const auto found = account.topups.find(request.params.at("topup"));
                   // The top-up must belong to the card in the address; one bought for another
                   // card of the same user is also not found.
                   if (found == account.topups.end() || found->second.iccid != request.params.at("iccid"))
                       return notFoundProblem("esim.topup_not_found", "no such top-up for this eSIM");
                   Topup &topup = found->second;
                   ++topup.polls;
                   const Json *esim = findEsim(account, topup.iccid);
                   const std::string state = esim ? (*esim)["state"].get<std::string>() : std::string();
                   const bool stalls = esim && (*esim)["id"] == 105;  // the picture-only eSIM
                   // The first test that holds wins. An ordinary top-up goes through
                   // awaiting_payment, processing and applied in three polls. On a kyc_pending
                   // card the second and later polls say failed, and card 105 says processing from
                   // the first poll on.
                   const char *status = state == "kyc_pending" && topup.polls >= 2 ? "failed"
                                        : stalls                                  ? "processing"
                                        : topup.polls >= 3                        ? "applied"
                                        : topup.polls == 2                        ? "processing"
                                                                                  : "awaiting_payment";
                   // Reads the size back from the code: "topup-fr-3gb" gives "3gb", atoi stops at
                   // the letters with 3, and 3 * 1024 is 3072 MB.
                   const std::string gb = topup.planCode.substr(topup.planCode.rfind('-') + 1);
                   const int mb = std::atoi(gb.c_str()) * 1024;
                   const bool applied = std::string(status) == "applied";
                   // Exactly 3, not 3 or more, since later polls still say applied and would add
                   // the data again. A card of 5120 MB ends at 8192 after a 3 GB top-up.
                   if (applied && topup.polls == 3) {
                       if (Json *card = findEsim(account, topup.iccid))
                           (*card)["data_total_mb"] = (*card)["data_total_mb"].get<double>() + mb;
                   }
                   return dataAnswer(200, Json{{"status", status},
                                               {"data_added_mb", applied ? Json(mb) : Json()},
                                               {"data_label", std::to_string(mb / 1024) + " GB"},
                                               {"unlimited", false},
                                               {"total_cents", topup.totalCents},
                                               {"currency", "usd"},
                                               {"reference", topup.id},
                                               {"invoice_number", "INV-T" + topup.id.substr(3)}});
               }));

    router.get("/api/me/esim/{iccid}/refund", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        Json *esim = findEsim(accounts->of(*caller.user), request.params.at("iccid"));
        if (!esim)
            return esimNotFound();
        const std::string state = (*esim)["state"].get<std::string>();
        // The state alone decides: issued is eligible, and the other states get a reason. The
        // amount below is the plan's catalogue price for one card, so card 102 gives 2299.
        Json check{{"eligible", state == "issued"},
                   {"needs_support", false},
                   {"currency", "usd"},
                   {"refund_days", 14}};
        // Answered early, because a person decides this case; the ticket takes the place of an
        // amount.
        if (state == "kyc_pending") {
            check["needs_support"] = true;
            check["reason"] = "manual_review";
            check["ticket_id"] = 88;
            return dataAnswer(200, std::move(check));
        }
        if (state == "issued")
            check["amount_cents"] = findPlan((*esim)["plan_code"].get<std::string>())
                                        ? (*findPlan((*esim)["plan_code"].get<std::string>()))["price_cents"]
                                        : Json(0);
        else if (state == "refunded")
            check["reason"] = "already_refunded";
        else if (state == "expired")
            check["reason"] = "window_passed";
        else
            check["reason"] = "installed";
        return dataAnswer(200, std::move(check));
    }));

    router.post("/api/me/esim/{iccid}/refund", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        Json *esim = findEsim(accounts->of(*caller.user), request.params.at("iccid"));
        if (!esim)
            return esimNotFound();
        const std::string state = (*esim)["state"].get<std::string>();
        // The reasons repeat those of the GET route above, so a change to one belongs in both.
        if (state != "issued") {
            // The refusal says why, as the check would.
            Json refusal{{"type", "about:blank"},
                         {"title", "Conflict"},
                         {"status", 409},
                         {"code", "esim.refund_refused"},
                         {"detail", "this eSIM cannot be refunded"},
                         {"reason", state == "refunded"      ? "already_refunded"
                                    : state == "expired"     ? "window_passed"
                                    : state == "kyc_pending" ? "manual_review"
                                                             : "installed"},
                         {"needs_support", state == "kyc_pending"},
                         {"refund_days", 14}};
            if (state == "kyc_pending")
                refusal["ticket_id"] = 88;
            return problemResponse(409, std::move(refusal));
        }
        // The pointer leads into the catalogue, so changing the card does not touch it. The new
        // state is what blocks a second refund, which then gets already_refunded, and further
        // top-ups. The card itself stays in the user's list.
        const Json *plan = findPlan((*esim)["plan_code"].get<std::string>());
        (*esim)["state"] = "refunded";
        (*esim)["refunded_at"] = nowIso();
        return dataAnswer(200, Json{{"status", "refunded"},
                                    {"amount_cents", plan ? (*plan)["price_cents"] : Json(0)},
                                    {"currency", "usd"}});
    }));
}

}  // namespace ostrel::backend
