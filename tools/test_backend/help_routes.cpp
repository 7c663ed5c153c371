/*
 * Registers four GET routes that answer from constant tables, so nothing a request does changes a
 * later answer. Articles refer to their category by slug: the categories route collects the
 * articles under each slug, and the article route looks the category up again to send its name.
 * Listings and search hits share one short summary, while the markdown body is sent in full only
 * for a single article. Search reads its text through a form decoder kept here, because a plus
 * sign in the query has to become a blank.
 */
#include "envelope.h"
#include "router.h"
#include "routes.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace ostrel::backend {

namespace {

// The help centre of the web site: public guides in three sections and one the app leaves out,
// written as the site's guides are (steps, headings, lists, bold, links and code), and the legal
// documents' dates. The markdown parser's odd cases stay in its own tests.
struct Article {
    std::string slug;
    std::string title;
    std::string category;
    // Typed by hand to match the numbered lines of the body, not counted from it, so a change to
    // the body's steps has to be repeated here.
    int steps;
    int minutes;
    // Line endings differ on purpose of the data: LF in most bodies, CRLF in "esim-no-service" and
    // a lone CR in "refund-a-charge". They go out unchanged, so an editor or formatter must not
    // unify them.
    std::string body;
};

struct Category {
    std::string slug;
    std::string name;
};

// The categories route lists them in this order, and an article whose category is not named here
// would be missing from that listing.
const std::vector<Category> kCategories{
    {"vpn", "VPN"}, {"esim", "eSIM"}, {"billing", "Billing"}, {"labs", "Labs"}};

const std::vector<Article> &articles()
{
    // Built on the first call and kept until the program ends, so references to the articles stay
    // valid between requests.
    static const std::vector<Article> all{
        {"vpn-wont-connect", "VPN won't connect", "vpn", 3, 4,
         "If the VPN stays on **Connecting** for more than a minute, work through these steps.\n"
         "Most connections come back after the first one.\n"
         "\n"
         "1. **Check the network** — Open any web page with the VPN off.\n"
         "   If nothing loads, the problem is the network itself: try another Wi-Fi or mobile data.\n"
         "2. **Pick another location** — The server you chose may be busy. Fastest picks the best one for you.\n"
         "3. **Restart the app** — Then connect again.\n"
         "\n"
         "## Still not working?\n"
         "- Switch off other VPN apps: two tunnels cannot run at once.\n"
         "- Turn off the kill switch for a moment and try again.\n"
         "- Read the [status page](https://status.example.com/vpn) for outages in your area.\n"
         "\n"
         "If it still fails, write to support from this page and quote the code `VPN-2041`.\n"},
        {"kill-switch", "What the kill switch does", "vpn", 0, 2,
         "# The kill switch\n"
         "It blocks your traffic while the tunnel is down, so nothing leaks outside the VPN.\n"
         "\n"
         "When the connection drops, apps stop reaching the internet until the VPN is back or you disconnect.\n"
         "Turn it on under **Settings**, in the VPN section.\n"},
        {"esim-no-service", "eSIM shows no service", "esim", 4, 5,
         "Your eSIM needs data roaming on the eSIM line.\r\n"
         "\r\n"
         "1. **Open settings**: Find Mobile data.\r\n"
         "2. **Choose the eSIM line** – Make it the data line.\r\n"
         "3. **Switch data roaming on**\r\n"
         "4. Restart the phone.\r\n"
         "\r\n"
         "After the restart, give the phone a minute to find a network in the country you are in.\r\n"},
        {"install-esim", "Install an eSIM", "esim", 1, 3,
         "1. **Scan the QR code** — Use the phone's camera on the install page of your order.\n"},
        {"refund-a-charge", "Get a refund for a charge", "billing", 2, 3,
         "Refunds go back to the card that paid.\r"
         "\r"
         "1. **Open the invoice** — It is under Settings.\r"
         "2. **Tap Get help** — Say which charge is wrong.\r"
         "\r"
         "Most refunds reach the card within five to ten working days.\r"},
        {"labs-preview", "Try the labs preview", "labs", 0, 1,
         "Labs features are early versions that we try out on the web site before they come to the app."},
    };
    return all;
}

// The excerpt is the first 60 bytes of the raw markdown, with its markup and line breaks; a
// shorter body would come whole. The cut counts bytes, not characters. In the present articles it
// falls after an ASCII character, but a multi-byte character across that point would be split and
// leave invalid UTF-8 in the JSON.
Json summaryJson(const Article &article)
{
    return Json{{"slug", article.slug},
                {"title", article.title},
                {"category", article.category},
                {"steps", article.steps},
                {"minutes", article.minutes},
                {"excerpt", article.body.substr(0, 60)}};
}

// Gives a pointer into kCategories, which stays valid, or null for a slug that is not in the
// table.
const Category *categoryOf(const std::string &slug)
{
    for (const Category &category : kCategories) {
        if (category.slug == slug)
            return &category;
    }
    return nullptr;
}

// A query value as an HTML form encodes it: "+" is a blank.
std::string formValue(const Request &request, const std::string &name)
{
    // Works on the query as sent, so an encoded "&" or "=" inside a value cannot split it. The
    // first pair with the name wins, a pair without "=" is skipped, and names are compared without
    // decoding.
    for (const QString &pair : QString::fromStdString(request.query).split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        if (equals < 0 || pair.left(equals) != QString::fromStdString(name))
            continue;
        QString value = pair.mid(equals + 1);
        // Has to come before the percent decoding, or an encoded plus would turn into a blank too:
        // "a+b%2Bc" becomes "a b%2Bc" here and "a b+c" below.
        value.replace(QLatin1Char('+'), QLatin1Char(' '));
        return QUrl::fromPercentEncoding(value.toUtf8()).toStdString();
    }
    return {};
}

// Matches any run of characters, not whole words. QString is used so that case is also ignored
// outside ASCII. An empty query is contained in every text, so the caller has to rule it out.
bool containsText(const std::string &text, const std::string &query)
{
    return QString::fromStdString(text).contains(QString::fromStdString(query), Qt::CaseInsensitive);
}

}  // namespace

void addHelpRoutes(Router &router)
{
    router.get("/api/help/categories", [](const Request &) {
        Json list = Json::array();
        for (const Category &category : kCategories) {
            // Starting from an explicit array makes a category without articles answer [] instead
            // of null.
            Json items = Json::array();
            for (const Article &article : articles()) {
                if (article.category == category.slug)
                    items.push_back(summaryJson(article));
            }
            list.push_back({{"slug", category.slug}, {"name", category.name}, {"articles", std::move(items)}});
        }
        return dataAnswer(200, std::move(list));
    });

    router.get("/api/help/search", [](const Request &request) {
        const std::string query = formValue(request, "q");
        Json hits = Json::array();
        for (const Article &article : articles()) {
            // A missing or blank "q" gives an empty list with status 200, not an error. The raw
            // markdown is searched, so link addresses match as well, and an article that matches
            // in both title and body is still listed once.
            if (!query.empty() && (containsText(article.title, query) || containsText(article.body, query)))
                hits.push_back(summaryJson(article));
        }
        return dataAnswer(200, std::move(hits));
    });

    router.get("/api/help/articles/{slug}", [](const Request &request) {
        // The name must agree with "{slug}" in the route pattern, since at() throws for a
        // parameter the router did not fill.
        const std::string slug = request.params.at("slug");
        for (const Article &article : articles()) {
            if (article.slug != slug)
                continue;
            const Category *category = categoryOf(article.category);
            // The category pointer is used without a null check, which relies on every article
            // naming a slug in kCategories. Keep that true when adding an article.
            return dataAnswer(200, Json{{"slug", article.slug},
                                        {"title", article.title},
                                        {"body_md", article.body},
                                        {"minutes", article.minutes},
                                        {"category", {{"slug", category->slug}, {"name", category->name}}}});
        }
        return jsonResponse(404, Json{{"error", "no such article"}});
    });

    router.get("/api/help/legal", [](const Request &) {
        // One of the dates carries a time and zone while the others are plain days, so a client
        // has to read both forms.
        Json documents = Json::array({{{"slug", "terms"}, {"updated_on", "2025-03-01"}},
                                      {{"slug", "privacy"}, {"updated_on", "2025-02-14T09:00:00Z"}},
                                      {{"slug", "refunds"}, {"updated_on", "2024-11-20"}}});
        return dataAnswer(200, Json{{"documents", std::move(documents)}, {"transparency", {{"period", "H2 2025"}}}});
    });
}

}  // namespace ostrel::backend
