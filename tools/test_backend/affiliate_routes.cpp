/*
 * Serves the affiliate part of a test backend from memory: account, referrals, balance, share
 * link, payout methods and withdrawals. addAffiliateRoutes registers the handlers, which share one
 * AffiliateAccount per user, starting from the sample data of seedAccount. A PayPal method is
 * added in two calls, first the code and then its confirmation, while a bank account takes one.
 * Quote and withdrawal pass through the same checkWithdrawal, so both refuse for the same reasons,
 * and a withdrawal then moves money from the available balance into a record that the balance and
 * account answers report as in progress.
 */
#include "area_state.h"
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace ostrel::backend {

namespace {

// Also sent to the app in the account and balance answers. The refusal text in checkWithdrawal
// spells out "$25.00", so the two have to change together.
constexpr int kMinWithdrawCents = 2500;
// Both applied by validSource and sent to the app as "source_rule". The length 32 appears here and
// in kSourceMaxLength and must stay the same in both.
constexpr const char *kSourcePattern = "^[A-Za-z0-9_-]{1,32}$";
constexpr int kSourceMaxLength = 32;
constexpr int kResendAfterSeconds = 60;
constexpr int kCodesPerDay = 5;
constexpr int kCodeAttempts = 5;
constexpr auto kCodeLifetime = std::chrono::minutes(10);
// The code every PayPal confirmation e-mail would carry; printed when it is "sent".
constexpr const char *kPaypalCode = "246810";

// Built by position in seedAccount and in the PayPal and bank handlers, so reordering or inserting
// fields changes what those initialisers mean. An account holds at most one method of a type,
// because the handlers remove the old one before adding.
struct PayoutMethod {
    std::string type;
    std::string label;  // the masked detail alone: the app puts the method's name in front
    std::string holder;
    bool verified = false;
    std::string cooldownUntil;
    // The flag checkWithdrawal tests; a method with false here is listed but cannot be paid to.
    bool usable = true;
    std::string bankKind;

    Json toJson() const
    {
        Json json{{"type", type}, {"label", label}, {"verified", verified}, {"usable", usable}};
        // "holder" and "cooldown_until" are sent as null when empty, whereas "bank_kind" is left
        // out altogether, so a PayPal method has no such member.
        json["holder"] = holder.empty() ? Json() : Json(holder);
        json["cooldown_until"] = cooldownUntil.empty() ? Json() : Json(cooldownUntil);
        if (!bankKind.empty())
            json["bank_kind"] = bankKind;
        return json;
    }
};

// Built by position as well. The payout type and label are copies, so a withdrawal still shows
// where it went after the payout method is replaced or deleted.
struct Withdrawal {
    std::string reference;
    int amountCents = 0;
    // Taken out of amountCents, not added to it: 5000 with a fee of 100 pays out 4900, while the
    // balance falls by 5000.
    int feeCents = 0;
    std::string status;
    std::string payoutType;
    std::string payoutLabel;
    std::string requestedAt;
    std::string paidAt;

    Json toJson() const
    {
        Json json{{"reference", reference},
                  {"amount_cents", amountCents},
                  {"fee_cents", feeCents},
                  {"net_cents", amountCents - feeCents},
                  {"status", status},
                  {"payout_type", payoutType},
                  {"payout_label", payoutLabel},
                  {"requested_at", requestedAt}};
        // An empty paidAt marks a withdrawal not yet paid, which gets an "eta" in place of the
        // dates. A paid one reports the same moment as approved and as paid.
        if (!paidAt.empty()) {
            json["approved_at"] = paidAt;
            json["paid_at"] = paidAt;
        } else {
            json["eta"] = "1-3 business days";
        }
        return json;
    }
};

struct Referral {
    std::string email;
    std::string status;
    std::string source;
    // Age in seconds, turned into a date when the referrals are answered, so the sample data keeps
    // its age relative to now.
    long long signedUpAgo;
    std::string product;
    int paidCents;
};

struct AffiliateAccount {
    bool enrolled = true;
    bool rulesAccepted = true;
    std::string code;
    int availableCents = 12840;
    int pendingCents = 4170;
    std::vector<PayoutMethod> methods;
    std::vector<Withdrawal> withdrawals;
    std::vector<Referral> referrals;
    // The address the current code was asked for. It becomes a payout method only once the code is
    // confirmed.
    std::string paypalEmail;
    // Empty when there is no code to confirm: before the first request and again after a
    // successful confirmation.
    std::string paypalCode;
    std::chrono::steady_clock::time_point codeSentAt;
    int codesSent = 0;     // this run: the daily limit
    int wrongCodes = 0;    // against the code on hand
    bool frozen = false;
    std::map<std::string, std::pair<std::string, Json>> replays;  // key -> (request, answer)
    // Starts after the two seeded withdrawals, so the first new reference is WD-0003.
    int nextWithdrawal = 3;
};

std::string codeFor(const User &user)
{
    std::string code;
    for (char c : user.email) {
        if (std::isalnum(static_cast<unsigned char>(c)) && code.size() < 6)
            code += char(std::toupper(static_cast<unsigned char>(c)));
    }
    return code + std::to_string(std::hash<std::string>{}(user.id) % 9000 + 1000);
}

AffiliateAccount seedAccount(const User &user)
{
    AffiliateAccount account;
    account.code = codeFor(user);
    account.methods.push_back({"paypal", "j***@example.com", "Jordan Lee", true, "", true, ""});
    // Oldest first, as later withdrawals are appended; the withdrawals route reads the list
    // backwards to show the newest at the top. The two amounts add up to 12550, the paid lifetime
    // total that the balance route gives as a fixed number.
    account.withdrawals.push_back({"WD-0001", 5000, 150, "paid", "paypal", "PayPal · j***@example.com",
                                   isoFromNow(-62 * 24 * 3600), isoFromNow(-60 * 24 * 3600)});
    account.withdrawals.push_back({"WD-0002", 7550, 176, "paid", "paypal", "PayPal · j***@example.com",
                                   isoFromNow(-25 * 24 * 3600), isoFromNow(-23 * 24 * 3600)});
    account.referrals = {
        {"a***@gmail.com", "paid", "direct", 90 * 24 * 3600LL, "vpn", 5999},
        {"m***@outlook.com", "paid", "youtube-march", 40 * 24 * 3600LL, "esim", 1899},
        {"t***@proton.me", "signed_up", "youtube-march", 12 * 24 * 3600LL, "", 0},
        {"k***@yahoo.com", "paid", "newsletter", 9 * 24 * 3600LL, "vpn", 8999},
        {"r***@icloud.com", "signed_up", "direct", 2 * 24 * 3600LL, "", 0},
    };
    return account;
}

// Returns a pointer into account.methods, or null when the type is absent. Adding or erasing a
// method can invalidate it, so use it before changing the list.
const PayoutMethod *methodOf(const AffiliateAccount &account, const std::string &type)
{
    for (const PayoutMethod &method : account.methods) {
        if (method.type == type)
            return &method;
    }
    return nullptr;
}

int feeFor(const std::string &type, int amount)
{
    // Two per cent, rounded down to a cent and held between 25 and 2000. 12840 gives 256; 100000
    // reaches the upper limit. The smallest withdrawal, 2500, gives 50, so the lower limit does
    // not come into play there. The same figures are written out in accountJson and in the quote's
    // "fee_rule".
    if (type == "paypal")
        return std::clamp(amount * 2 / 100, 25, 2000);
    // Every type other than PayPal pays the flat bank fee.
    return 100;
}

const Withdrawal *inProgress(const AffiliateAccount &account)
{
    for (const Withdrawal &withdrawal : account.withdrawals) {
        // Anything neither paid nor rejected counts as open, including a status added later. The
        // handlers here create withdrawals as "requested" and do not change the status afterwards,
        // so after one withdrawal the account keeps reporting it as in progress.
        if (withdrawal.status != "paid" && withdrawal.status != "rejected")
            return &withdrawal;
    }
    return nullptr;
}

Json accountJson(const AffiliateAccount &account)
{
    // Summed from the records on each call instead of being stored. The seeded account gives 12550
    // over 2 payments, and an open withdrawal adds nothing.
    int paidLifetime = 0;
    int paidCount = 0;
    for (const Withdrawal &withdrawal : account.withdrawals) {
        if (withdrawal.status == "paid") {
            paidLifetime += withdrawal.amountCents;
            ++paidCount;
        }
    }
    int signups = 0;
    for (const Referral &referral : account.referrals)
        signups += referral.status != "visited";
    Json methods = Json::array();
    for (const PayoutMethod &method : account.methods)
        methods.push_back(method.toJson());
    Json json{{"enrolled", account.enrolled},
              {"affiliateId", 7000 + static_cast<int>(std::hash<std::string>{}(account.code) % 1000)},
              {"referral_code", account.code},
              {"referral_link", "https://ostrel.app/r/" + account.code},
              {"balance_cents", account.availableCents},
              {"currency", "USD"},
              {"stats", {{"visitors", 214}, {"since", "2024-11-02T10:15:00Z"}, {"withdrawnCents", paidLifetime}}},
              {"config", {{"minWithdrawalCents", kMinWithdrawCents}}},
              {"signups", signups},
              {"pending_cents", account.pendingCents},
              {"paid_lifetime_cents", paidLifetime},
              {"paid_count", paidCount},
              {"mature_days", 30},
              {"payout_methods", std::move(methods)},
              {"payout_eta", "1-3 business days"},
              {"payout_fees",
               {{"paypal", {{"percent_bps", 200}, {"min_cents", 25}, {"max_cents", 2000}, {"fixed_cents", 0},
                            {"rule", "2% (min $0.25, max $20)"}}},
                {"bank", {{"percent_bps", 0}, {"min_cents", 0}, {"max_cents", nullptr}, {"fixed_cents", 100},
                          {"rule", "$1.00 per transfer"}}}}},
              {"rates", {{"subscription", 0.25}, {"esim", 0.1}}},
              {"rules", {{"accepted", account.rulesAccepted}, {"version", "2025-01"}}},
              {"tiers", Json::array({{{"level", 1}, {"rate", 0.25}}, {{"level", 2}, {"rate", 0.3}}})},
              {"frozen", account.frozen}};
    // The member is absent, not null, when no withdrawal is open.
    if (const Withdrawal *current = inProgress(account))
        json["in_progress"] = current->toJson();
    return json;
}

// The fallback reading of the affiliate endpoints' own validation errors: a text "error".
Response refusal(int status, const std::string &message) { return jsonResponse(status, Json{{"error", message}}); }

// A refusal of the payout and withdrawal endpoints: a problem document with the "reason"
// the app explains, and any extra members.
Response reasonProblem(int status, std::string_view title, std::string_view reason, std::string_view detail,
                       Json extra = Json::object())
{
    // The bare reason goes out as "reason" and with a prefix as "code": "too_soon" becomes
    // "affiliate.too_soon".
    Json problem{{"type", "about:blank"},
                 {"title", title},
                 {"status", status},
                 {"code", "affiliate." + std::string(reason)},
                 {"detail", detail},
                 {"reason", reason}};
    // Merged last, so an extra member replaces a standard one of the same name.
    problem.update(extra);
    return problemResponse(status, std::move(problem));
}

bool validSource(const std::string &source)
{
    if (source.size() > std::size_t(kSourceMaxLength))  // checked first: the pattern sees short texts only
        return false;
    // Static, so the pattern is compiled once, on first use. It needs at least one character;
    // callers for whom a source is optional must test for empty text first.
    static const QRegularExpression pattern(QString::fromLatin1(kSourcePattern));
    return pattern.match(QString::fromStdString(source)).hasMatch();
}

}  // namespace

void addAffiliateRoutes(Router &router, Store &store)
{
    // Each handler captures a copy of this shared pointer, which keeps the accounts alive after
    // this function returns and lets a change made by one route show in the others.
    auto accounts = std::make_shared<PerUser<AffiliateAccount>>(seedAccount);

    router.get("/api/me/affiliate", signedIn(store, [accounts](const Caller &caller, const Request &) {
        return dataAnswer(200, accountJson(accounts->of(*caller.user)));
    }));
    router.post("/api/me/affiliate/activate", signedIn(store, [accounts](const Caller &caller, const Request &) {
        AffiliateAccount &account = accounts->of(*caller.user);
        // Setting the flag again has no further effect, so activating twice gives the same
        // account.
        account.enrolled = true;
        return dataAnswer(200, accountJson(account));
    }));
    router.post("/api/me/affiliate/rules/accept", signedIn(store, [accounts](const Caller &caller, const Request &) {
        AffiliateAccount &account = accounts->of(*caller.user);
        account.rulesAccepted = true;
        return dataAnswer(200, Json{{"rules", {{"accepted", true}, {"accepted_at", nowIso()}, {"version", "2025-01"}}}});
    }));

    router.get("/api/me/affiliate/referrals", signedIn(store, [accounts](const Caller &caller, const Request &) {
        const AffiliateAccount &account = accounts->of(*caller.user);
        // A std::map, so sources come out sorted by name. operator[] starts a new source at 0
        // visits and 0 sign-ups, and each referral then adds 40 and 1: the seeded "direct" ends
        // with 80 visits and 2 sign-ups.
        std::map<std::string, std::pair<int, int>> bySource;
        Json items = Json::array();
        int sales = 0;
        for (const Referral &referral : account.referrals) {
            auto &[visits, signups] = bySource[referral.source];
            visits += 40;
            ++signups;
            Json row{{"email", referral.email},
                     {"status", referral.status},
                     {"source", referral.source},
                     {"signed_up_at", isoFromNow(-referral.signedUpAgo)},
                     {"paid_cents", referral.paidCents},
                     {"commission_cents", referral.paidCents / 4}};
            if (!referral.product.empty()) {
                row["product"] = referral.product;
                // The sale is dated one hour after the sign-up, and the commission is available 30
                // days after the sign-up. A referral from 9 days ago is therefore available in 21
                // days, one from 90 days ago since 60 days.
                row["paid_at"] = isoFromNow(-referral.signedUpAgo + 3600);
                row["available_on"] = isoFromNow(-referral.signedUpAgo + 30 * 24 * 3600);
            }
            sales += referral.paidCents;
            items.push_back(std::move(row));
        }
        Json sources = Json::array();
        for (const auto &[source, counts] : bySource)
            sources.push_back({{"source", source}, {"visits", counts.first}, {"signups", counts.second}});
        return dataAnswer(200, Json{{"visitors", 214},
                                    {"signups", account.referrals.size()},
                                    {"referred_sales_cents", sales},
                                    {"commission_cents", sales / 4},
                                    {"by_source", std::move(sources)},
                                    {"items", std::move(items)}});
    }));

    router.get("/api/me/affiliate/balance", signedIn(store, [accounts](const Caller &caller, const Request &) {
        const AffiliateAccount &account = accounts->of(*caller.user);
        const Withdrawal *current = inProgress(account);
        const int inFlight = current ? current->amountCents : 0;
        return dataAnswer(200, Json{{"available_cents", account.availableCents},
                                    {"matured_cents", account.availableCents},
                                    {"carried_cents", 0},
                                    {"pending_cents", account.pendingCents},
                                    {"in_progress_cents", inFlight},
                                    {"unpaid_total_cents", account.availableCents + account.pendingCents + inFlight},
                                    {"paid_lifetime_cents", 12550},
                                    {"mature_days", 30},
                                    {"min_withdraw_cents", kMinWithdrawCents},
                                    {"pending_items",
                                     Json::array({{{"amount_cents", 2250}, {"product", "vpn"}, {"email", "k***@yahoo.com"},
                                                   {"paid_at", isoFromNow(-9 * 24 * 3600)},
                                                   {"available_on", isoFromNow(21 * 24 * 3600)}, {"level", 1}},
                                                  {{"amount_cents", 1920}, {"product", "esim"}, {"email", "m***@outlook.com"},
                                                   {"paid_at", isoFromNow(-20 * 24 * 3600)},
                                                   {"available_on", isoFromNow(10 * 24 * 3600)}, {"level", 1}}})}});
    }));

    router.get("/api/me/affiliate/withdrawals", signedIn(store, [accounts](const Caller &caller, const Request &) {
        const AffiliateAccount &account = accounts->of(*caller.user);
        Json items = Json::array();
        int paid = 0;
        int count = 0;
        for (auto it = account.withdrawals.rbegin(); it != account.withdrawals.rend(); ++it) {
            items.push_back(it->toJson());
            if (it->status == "paid") {
                paid += it->amountCents;
                ++count;
            }
        }
        return dataAnswer(200, Json{{"paid_lifetime_cents", paid}, {"paid_count", count}, {"items", std::move(items)}});
    }));

    router.get("/api/me/affiliate/withdrawals/{reference}/receipt",
               signedIn(store, [accounts](const Caller &caller, const Request &request) {
                   const AffiliateAccount &account = accounts->of(*caller.user);
                   const std::string reference = request.params.at("reference");
                   for (const Withdrawal &withdrawal : account.withdrawals) {
                       // An unpaid withdrawal gets the same answer as an unknown reference, so a
                       // receipt exists only once the status is "paid".
                       if (withdrawal.reference == reference && withdrawal.status == "paid")
                           return dataAnswer(200, Json{{"url", originOf(request) + "/receipts/" + reference + ".pdf"}});
                   }
                   return notFoundProblem("affiliate.receipt_not_found", "no receipt for this withdrawal");
               }));

    router.get("/api/me/affiliate/share", signedIn(store, [accounts](const Caller &caller, const Request &request) {
        const AffiliateAccount &account = accounts->of(*caller.user);
        const std::string source = request.queryValue("s");
        // No source is allowed and gives the plain link. An accepted one holds only letters,
        // digits, - and _, so it can go into the query string without escaping.
        if (!source.empty() && !validSource(source))
            return refusal(422, "Use up to 32 letters, digits, - or _.");
        const std::string link = "https://ostrel.app/r/" + account.code;
        Json data{{"link", source.empty() ? link : link + "?s=" + source},
                  {"referral_link", link},
                  {"source_rule", {{"pattern", kSourcePattern}, {"max_length", kSourceMaxLength}}},
                  {"messages",
                   Json::array({"I use Ostrel for VPN and travel eSIMs. Get a discount with my link: " + link,
                                "Try Ostrel: " + link})}};
        if (!source.empty())
            data["source"] = source;
        return dataAnswer(200, std::move(data));
    }));

    router.post("/api/me/affiliate/payout-methods/paypal/code",
                signedIn(store, [accounts](const Caller &caller, const Request &request) {
                    AffiliateAccount &account = accounts->of(*caller.user);
                    const std::string email = textMember(jsonObjectBody(request), "email");
                    const auto at = email.find('@');
                    // A rough check: some text before the @ and a dot somewhere after it. It also
                    // guarantees the @ that the masking here and in the confirm handler cuts at.
                    if (at == std::string::npos || at == 0 || email.find('.', at) == std::string::npos)
                        return reasonProblem(422, "Unprocessable Entity", "invalid_email",
                                             "Enter the e-mail address of your PayPal account.");
                    const auto now = std::chrono::steady_clock::now();
                    // The count is tested first because codeSentAt starts at the clock's epoch,
                    // which on a steady clock may be less than a minute ago. The steady clock also
                    // keeps the wait unaffected by changes to the system time.
                    if (account.codesSent > 0 && now - account.codeSentAt < std::chrono::seconds(kResendAfterSeconds))
                        return reasonProblem(429, "Too Many Requests", "too_soon", "wait before asking for another code");
                    // The count is not reset, so the limit holds for the whole run. Within a
                    // minute of the fifth code the answer is "too_soon", and after that
                    // "daily_limit".
                    if (account.codesSent >= kCodesPerDay)
                        return reasonProblem(429, "Too Many Requests", "daily_limit", "too many codes today");
                    // A new request replaces the address and restarts both the ten minutes and the
                    // five attempts. Refused requests return before this point and leave the
                    // earlier code in force.
                    account.paypalEmail = email;
                    account.paypalCode = kPaypalCode;
                    account.codeSentAt = now;
                    account.wrongCodes = 0;
                    ++account.codesSent;
                    std::printf("[affiliate] PayPal code for %s: %s\n", email.c_str(), kPaypalCode);
                    std::fflush(stdout);
                    return dataAnswer(200, Json{{"sent_to", email.substr(0, 1) + "***" + email.substr(at)},
                                                {"resend_after", kResendAfterSeconds}});
                }));

    router.post("/api/me/affiliate/payout-methods/paypal/confirm",
                signedIn(store, [accounts](const Caller &caller, const Request &request) {
                    AffiliateAccount &account = accounts->of(*caller.user);
                    const std::string code = textMember(jsonObjectBody(request), "code");
                    if (account.paypalCode.empty())
                        return reasonProblem(422, "Unprocessable Entity", "no_code", "ask for a code first");
                    if (std::chrono::steady_clock::now() - account.codeSentAt > kCodeLifetime)
                        return reasonProblem(422, "Unprocessable Entity", "expired", "the code has expired");
                    // Once locked, even the right code is refused until another one is requested.
                    if (account.wrongCodes >= kCodeAttempts)
                        return reasonProblem(422, "Unprocessable Entity", "locked", "too many wrong codes");
                    if (code != account.paypalCode) {
                        ++account.wrongCodes;
                        // The fifth wrong code already answers "locked". The four before it answer
                        // "wrong" with 4, 3, 2 and 1 attempts left.
                        if (account.wrongCodes >= kCodeAttempts)
                            return reasonProblem(422, "Unprocessable Entity", "locked", "too many wrong codes");
                        Response refused = reasonProblem(422, "Unprocessable Entity", "wrong", "the confirmation code is wrong",
                                                         Json{{"attempts_left", kCodeAttempts - account.wrongCodes}});
                        return refused;
                    }
                    // The old PayPal method goes only after the code has matched, so a failed
                    // confirmation leaves it in place.
                    std::erase_if(account.methods, [](const PayoutMethod &method) { return method.type == "paypal"; });
                    const std::string masked = account.paypalEmail.substr(0, 1) + "***" +
                                               account.paypalEmail.substr(account.paypalEmail.find('@'));
                    account.methods.push_back({"paypal", masked, "", true, "", true, ""});
                    // Makes the code single-use: confirming again answers "no_code".
                    account.paypalCode.clear();
                    return dataAnswer(200, Json{{"method", account.methods.back().toJson()}});
                }));

    router.put("/api/me/affiliate/payout-methods/bank",
               signedIn(store, [accounts](const Caller &caller, const Request &request) {
                   AffiliateAccount &account = accounts->of(*caller.user);
                   const std::optional<Json> body = jsonObjectBody(request);
                   const std::string holder = textMember(body, "holder_name");
                   const std::string number = textMember(body, "account_number");
                   const std::string routing = textMember(body, "routing_number");
                   const auto digits = [](const std::string &text) {
                       return !text.empty() && std::all_of(text.begin(), text.end(), ::isdigit);
                   };
                   // Collects the faults of all three fields, so the app can mark them together.
                   // Nothing is changed unless every field passes.
                   Json errors = Json::object();
                   if (holder.empty())
                       errors["holder_name"] = Json::array({"Enter the account holder's name."});
                   if (!digits(number) || number.size() < 4 || number.size() > 17)
                       errors["account_number"] = Json::array({"Enter 4 to 17 digits."});
                   if (!digits(routing) || routing.size() != 9)
                       errors["routing_number"] = Json::array({"A routing number has 9 digits."});
                   if (!errors.empty())
                       return validationProblem("the bank account is not complete", std::move(errors));
                   std::erase_if(account.methods, [](const PayoutMethod &method) { return method.type == "bank"; });
                   // Keeps only the last four digits, which the length check above guarantees:
                   // "123456789" is shown as "••••6789". The account starts unverified and
                   // unusable with a cooldown of 72 hours, so checkWithdrawal refuses it. Sending
                   // the same details again replaces the entry and sets a new cooldown.
                   account.methods.push_back({"bank", "••••" + number.substr(number.size() - 4), holder, false,
                                              isoFromNow(72 * 3600), false, "ach"});
                   return dataAnswer(200, Json{{"method", account.methods.back().toJson()}});
               }));

    router.del("/api/me/affiliate/payout-methods/{type}",
               signedIn(store, [accounts](const Caller &caller, const Request &request) {
                   AffiliateAccount &account = accounts->of(*caller.user);
                   const std::string type = request.params.at("type");
                   // Deleting the same type twice therefore answers 204 and then not found.
                   if (!methodOf(account, type))
                       return notFoundProblem("affiliate.method_not_found", "no payout method of this type");
                   std::erase_if(account.methods, [&](const PayoutMethod &method) { return method.type == type; });
                   return emptyResponse(204);
               }));

    // Checks an amount and method for a withdrawal; a Response when they do not do.
    auto checkWithdrawal = [](const AffiliateAccount &account, long long amount,
                              const std::string &type) -> std::optional<Response> {
        // The order decides which refusal the app sees when several apply. With 5000 of 12840
        // already requested, asking for 8000 is refused for exceeding the remaining 7840, while
        // asking for 3000 gets the 409 for the open withdrawal.
        if (account.frozen)
            return reasonProblem(403, "Forbidden", "frozen", "the affiliate account is paused");
        const PayoutMethod *method = methodOf(account, type);
        if (!method)
            return refusal(422, "Add this payout method first.");
        if (!method->usable)
            return refusal(422, "This payout method is still being verified.");
        if (amount < kMinWithdrawCents)
            return refusal(422, "The minimum withdrawal is $25.00.");
        if (amount > account.availableCents)
            return refusal(422, "The amount is more than your available balance.");
        if (inProgress(account))
            return refusal(409, "A withdrawal is already in progress.");
        return std::nullopt;
    };

    router.get("/api/me/affiliate/withdraw/quote",
               signedIn(store, [accounts, checkWithdrawal](const Caller &caller, const Request &request) {
                   const AffiliateAccount &account = accounts->of(*caller.user);
                   // atoll gives 0 for a missing or non-numeric value, which then fails the
                   // minimum amount check.
                   const long long amount = std::atoll(request.queryValue("amount_cents").c_str());
                   const std::string type = request.queryValue("payout_method");
                   if (auto refused = checkWithdrawal(account, amount, type))
                       return *refused;
                   // The cast loses nothing, because an accepted amount is no more than
                   // availableCents, itself an int.
                   const int fee = feeFor(type, int(amount));
                   return dataAnswer(200, Json{{"amount_cents", amount},
                                               {"fee_cents", fee},
                                               {"net_cents", amount - fee},
                                               {"fee_rule", type == "paypal" ? "2% (min $0.25, max $20)" : "$1.00 per transfer"}});
               }));

    router.post("/api/me/affiliate/withdraw",
                signedIn(store, [accounts, checkWithdrawal](const Caller &caller, const Request &request) {
                    AffiliateAccount &account = accounts->of(*caller.user);
                    const std::string key = request.header("idempotency-key");
                    if (key.empty())
                        return problemResponse(400, "Bad Request", "idempotency_key_required",
                                               "a withdrawal needs an Idempotency-Key header");
                    // Looked up before any other check: repeating a successful withdrawal must
                    // return its first answer, not a refusal because that withdrawal is now in
                    // progress. The raw body is compared, so the same JSON with different spacing
                    // counts as another request. Keys are kept per account.
                    if (const auto replay = account.replays.find(key); replay != account.replays.end()) {
                        if (replay->second.first != request.body)
                            return problemResponse(409, "Conflict", "idempotency_key_reused",
                                                   "this Idempotency-Key was used for another withdrawal");
                        return dataAnswer(200, replay->second.second).withHeader("Idempotent-Replayed", "true");
                    }
                    const std::optional<Json> body = jsonObjectBody(request);
                    const Json amount = body ? body->value("amount_cents", Json()) : Json();
                    const std::string type = textMember(body, "payout_method");
                    // A missing member arrives as null and fails here, as do "2500" in quotes and
                    // 2500.0.
                    if (!amount.is_number_integer())
                        return refusal(422, "amount_cents must be a whole number of cents.");
                    if (auto refused = checkWithdrawal(account, amount.get<long long>(), type))
                        return *refused;
                    // checkWithdrawal has just found this method, so the pointer is not null.
                    const PayoutMethod &method = *methodOf(account, type);
                    char reference[16];
                    // Padded to four digits, and longer numbers are not cut: "WD-" and the ten
                    // digits of the largest int still fit the buffer. The number is taken only
                    // after the checks, so refused requests leave no gaps.
                    std::snprintf(reference, sizeof reference, "WD-%04d", account.nextWithdrawal++);
                    Withdrawal withdrawal{reference, amount.get<int>(), feeFor(type, amount.get<int>()), "requested",
                                          type, (type == "paypal" ? "PayPal · " : "Bank · ") + method.label, nowIso(), ""};
                    // The full amount leaves the balance at once, while the fee shows only in the
                    // record: 5000 by PayPal leaves 7840 available and a net of 4900.
                    account.availableCents -= withdrawal.amountCents;
                    account.withdrawals.push_back(withdrawal);
                    Json answer{{"requested", true}, {"withdrawal", withdrawal.toJson()}};
                    // Copied before the move below empties the answer. Only successes are stored,
                    // so a key whose request was refused can be used again.
                    account.replays[key] = {request.body, answer};
                    return dataAnswer(201, std::move(answer));
                }));

    // Controls for tests and demos: {"email", "frozen"} pauses or resumes an affiliate account
    // (quotes and withdrawals then answer 403 "frozen"); {"email", "enrolled"} sets enrolment.
    router.post("/__control/affiliate/account", [accounts, &store](const Request &request) {
        const std::optional<Json> body = jsonObjectBody(request);
        User *user = store.userByEmail(textMember(body, "email"));
        if (!user)
            return problemResponse(400, "Bad Request", "invalid_request", "no such user");
        AffiliateAccount &account = accounts->of(*user);
        // Only a JSON boolean changes a flag; a missing member or another type leaves it as it
        // was, so each flag can be set on its own.
        if (body->contains("frozen") && (*body)["frozen"].is_boolean())
            account.frozen = (*body)["frozen"].get<bool>();
        if (body->contains("enrolled") && (*body)["enrolled"].is_boolean())
            account.enrolled = (*body)["enrolled"].get<bool>();
        if (body->contains("rules_accepted") && (*body)["rules_accepted"].is_boolean())
            account.rulesAccepted = (*body)["rules_accepted"].get<bool>();
        return jsonResponse(200, accountJson(account));
    });
}

}  // namespace ostrel::backend
