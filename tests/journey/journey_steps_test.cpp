// The steps of the journey, run by the copy of this program that the driver placed beside the
// service as `ostrel`: the app starts as the program starts it and is used only through its
// window. The first run signs in, connects, walks the tabs and raises a toast; the second
// loses its core, connects again and ends on SIGTERM; the third takes over the tunnel left up
// and finds the user still signed in.

#include "app/app_run.h"
#include "core/platform/termination_signals.h"
#include "journey_window.h"

#include <async_test_support.h>
#include <qml_harness.h>
#include <qml_message_log.h>
#include <vpn_placed_install.h>

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QFile>
#include <QGuiApplication>
#include <QDir>
#include <QProcess>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <QJsonArray>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <optional>
#include <vector>

using namespace ostrel;
using namespace ostrel::journey;
namespace placed = ostrel::testing::placed;

namespace {

constexpr int kConnectWithinMs = 45000;

// A step the journey cannot take yet, named with the area it waits for; the driver lists them.
void noteSkip(const QString &what)
{
    std::printf("[ JOURNEY SKIP ] %s\n", qPrintable(what));
    std::fflush(stdout);
}

// The running app of this process and its window.
struct RunningApp {
    app::OstrelRun run;
    std::unique_ptr<JourneyWindow> window;
};

std::unique_ptr<RunningApp> startTheApp()
{
    auto running = std::make_unique<RunningApp>();
    ostrel::testing::waitOrThrow(app::startOstrel(running->run));
    if (!running->run.runtime)
        return running;
    QQuickWindow *window = running->run.runtime->window();
    // Key presses go to the active window, as on a desktop.
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window, 5000))
        std::printf("journey: the window did not become active\n");
    running->window = std::make_unique<JourneyWindow>(window);
    return running;
}

// Quits as a person does, by closing the window, and lets what it saved reach the disk.
void quitTheApp(std::unique_ptr<RunningApp> &running)
{
    if (!running)
        return;
    if (running->window && running->window->window())
        running->window->window()->close();
    QTest::qWait(200);
    running.reset();
}

// The sign-in link the back end printed for `email`, as the person finds it in the mail.
QString signInLinkFor(const QString &email)
{
    const QRegularExpression line(QStringLiteral("^\\[sign-in\\] link for %1: (\\S+)$").arg(QRegularExpression::escape(email)),
                                  QRegularExpression::MultilineOption);
    QString link;
    JourneyWindow::waitUntil([&] {
        QFile log(qEnvironmentVariable("OSTREL_JOURNEY_BACKEND_LOG"));
        if (!log.open(QIODevice::ReadOnly))
            return false;
        QRegularExpressionMatchIterator found = line.globalMatch(QString::fromUtf8(log.readAll()));
        while (found.hasNext())
            link = found.next().captured(1);
        return !link.isEmpty();
    });
    return link;
}

// The object name of the page on top of what the window shows, and the name a placeholder
// page gives: the top drawn page of the current tab's stack, or of the window's own stack when
// a page above the shell is shown.
struct ShownPage {
    QQuickItem *item = nullptr;
    QString objectName;
    QString placeholderFor;  // the page name a placeholder stands for
};

QQuickItem *topPageOf(QQuickItem *stack)
{
    QQuickItem *top = nullptr;
    for (QQuickItem *loader : stack->childItems()) {
        if (!loader->inherits("QQuickLoader") || !loader->isVisible() || loader->childItems().isEmpty())
            continue;
        if (!top || loader->z() > top->z())
            top = loader;
    }
    return top ? top->childItems().first() : nullptr;
}

ShownPage shownPage(const JourneyWindow &window)
{
    QQuickItem *page = nullptr;
    if (QQuickItem *pages = window.seenOne(QStringLiteral("appPageStack")))
        page = topPageOf(pages);
    if (page && page->objectName() == QLatin1String("shellPage")) {
        page = nullptr;
        if (QQuickItem *branch = window.seenOne(QStringLiteral("branchPageStack")))
            page = topPageOf(branch);
    }
    if (!page)
        return {};
    ShownPage shown{page, page->objectName(), {}};
    if (shown.objectName == QLatin1String("placeholderPage")) {
        for (QQuickItem *name : window.seen(QStringLiteral("placeholderName"))) {
            if (page->isAncestorOf(name))
                shown.placeholderFor = shownText(name);
        }
    }
    return shown;
}

// A cell of the VPN home's details drawer by its caption: its value and unit.
std::optional<std::pair<QString, QString>> drawerCell(const JourneyWindow &window, const QString &caption)
{
    for (QQuickItem *cell : window.seen(QStringLiteral("vpn-drawer-cell"))) {
        const QStringList texts = shownTexts(cell);
        if (texts.size() >= 2 && texts.first() == caption)
            return std::pair{texts.at(1), texts.size() >= 3 ? texts.at(2) : QString()};
    }
    return std::nullopt;
}

// Bytes from a value and unit as the drawer writes them ("5.9", "KB").
double bytesOf(const std::pair<QString, QString> &cell)
{
    double value = cell.first.toDouble();
    for (const char *unit : {"B", "KB", "MB", "GB"}) {
        if (cell.second == QLatin1String(unit))
            return value;
        value *= 1024;
    }
    return value;
}

QString connectLabel(const JourneyWindow &window)
{
    return shownText(window.seenOne(QStringLiteral("vpn-connect-button")));
}

// The place the home names for the tunnel, as drawn: the egress row's main line.
QString tunnelPlace(const JourneyWindow &window)
{
    if (QQuickItem *flagged = window.seenOne(QStringLiteral("vpn-egress-main-flagged")))
        return shownTexts(flagged).join(u' ');
    return shownText(window.seenOne(QStringLiteral("vpn-egress-main")));
}

// Where the run that quits connected leaves the place it named, for the next start.
QString tunnelPlaceFile() { return placed::placedRoot() + QStringLiteral("/journey-tunnel-place.txt"); }

std::string failureOn(const JourneyWindow &window)
{
    const QString error = shownText(window.seenOne(QStringLiteral("vpn-error")));
    return error.isEmpty() ? std::string() : " (the home screen shows: " + error.toStdString() + ")";
}

// Presses Connect on the VPN home and waits for the tunnel; false when it does not come up.
bool connectFromHome(JourneyWindow &window)
{
    if (!JourneyWindow::waitUntil([&] { return connectLabel(window) == QLatin1String("Connect"); }))
        return false;
    if (!window.click(QStringLiteral("vpn-connect-button")))
        return false;
    return JourneyWindow::waitUntil([&] { return connectLabel(window) == QLatin1String("Disconnect"); }, kConnectWithinMs);
}

// The label reads Connect from the tap on; the service stops the core a moment later.
bool disconnectFromHome(JourneyWindow &window)
{
    const QString core = placed::placedRoot() + QStringLiteral("/mihomo");
    return window.click(QStringLiteral("vpn-connect-button")) &&
           JourneyWindow::waitUntil([&] { return connectLabel(window) == QLatin1String("Connect"); }) &&
           JourneyWindow::waitUntil([&] { return placed::processesRunning(core).empty(); }, 10000);
}

class Placed : public ::testing::Test {
protected:
    static void startOnce()
    {
        if (!placed::placedRoot().isEmpty() && !app) {
            ostrel::testing::QmlMessageLog::install();
            app = startTheApp();
        }
    }
    static void TearDownTestSuite() { quitTheApp(app); }

    void SetUp() override
    {
        if (placed::placedRoot().isEmpty())
            GTEST_SKIP() << "runs only from the placed installation";
        startOnce();
        messagesBefore = ostrel::testing::QmlMessageLog::messages().size();
        ASSERT_TRUE(app && app->window) << "the app did not start: "
                                        << (app && app->run.failure ? app->run.failure->reason().toStdString() : "");
    }

    void TearDown() override
    {
        if (!app)
            return;
        const QStringList logged = ostrel::testing::QmlMessageLog::messages().mid(messagesBefore);
        EXPECT_TRUE(logged.isEmpty()) << "QML warnings: " << logged.join(QLatin1Char('\n')).toStdString();
        // What the window showed when a step failed.
        if (HasFailure() && app && app->window)
            app->window->screenshot(QStringLiteral("failed-") +
                                    QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    }

    JourneyWindow &window() { return *app->window; }

    qsizetype messagesBefore = 0;
    static inline std::unique_ptr<RunningApp> app;
};

// The first run of the app on this machine.
class FirstStart : public Placed {};

// A run that ends on SIGTERM with the tunnel up.
class QuitConnected : public Placed {};

// The run after the one that quit on SIGTERM.
class StartAgain : public Placed {};

TEST_F(FirstStart, Step1_SignsInWithTheLinkFromTheMail)
{
    JourneyWindow &w = window();
    // A guest starts on the VPN home; connecting asks for an account.
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "the first start did not show the VPN home";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Connect"); }));
    ASSERT_TRUE(w.click(QStringLiteral("vpn-connect-button")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("onboardWelcomeScreen"))) << "Connect as a guest did not open the welcome page";
    EXPECT_TRUE(w.screenshot(QStringLiteral("1-welcome")));
    // The welcome page holds the keyboard from the start: Escape, with nothing clicked, goes back.
    w.press(Qt::Key_Escape);
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("onboardWelcomeScreen")); }, 5000))
        << "Escape on the welcome page did nothing";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(w.click(QStringLiteral("vpn-connect-button")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("onboardWelcomeScreen")));

    // By the keyboard alone. The desktop offers the QR code first; the e-mail form is one
    // choice away. Tab to the field, type, Tab to Send, Return.
    if (w.waitToSee(QStringLiteral("desktop-qr-use-email"), 3000)) {
        ASSERT_TRUE(w.tabTo(QStringLiteral("desktop-qr-use-email"))) << "Tab did not reach the e-mail choice: " << w.focused().toStdString();
        w.press(Qt::Key_Return);
    }
    ASSERT_TRUE(w.waitToSee(QStringLiteral("welcome-email")));
    ASSERT_TRUE(w.tabTo(QStringLiteral("welcome-email"))) << "Tab did not reach the e-mail field: " << w.focused().toStdString();
    w.type(QStringLiteral("demo@example.com"));
    QQuickItem *send = w.waitToSee(QStringLiteral("welcome-send"));
    ASSERT_TRUE(send);
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return send->isEnabled(); })) << "the typed address did not enable sending";
    w.press(Qt::Key_Tab);
    ASSERT_EQ(w.focused(), QStringLiteral("welcome-send"));
    EXPECT_TRUE(w.screenshot(QStringLiteral("1-send-focused")));
    w.press(Qt::Key_Return);
    ASSERT_TRUE(w.waitToSee(QStringLiteral("welcome-paste"))) << "no sign of the sent link";
    EXPECT_TRUE(w.screenshot(QStringLiteral("1-link-sent")));

    // The link from the mail, copied and pasted on the welcome page, by the keyboard too.
    const QString link = signInLinkFor(QStringLiteral("demo@example.com"));
    ASSERT_FALSE(link.isEmpty()) << "the back end printed no sign-in link";
    QGuiApplication::clipboard()->setText(link);
    ASSERT_TRUE(w.tabTo(QStringLiteral("welcome-paste"))) << "Tab did not reach Paste: " << w.focused().toStdString();
    w.press(Qt::Key_Return);
    ASSERT_TRUE(w.waitToSee(QStringLiteral("shellTabBar"))) << "the shell did not appear after the link";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    EXPECT_FALSE(w.seenOne(QStringLiteral("onboardWelcomeScreen")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("1-signed-in")));
}

TEST_F(FirstStart, Step2_ConnectsCarriesTrafficAndDisconnects)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up" << failureOn(w);
    EXPECT_TRUE(shownTexts(w.seenOne(QStringLiteral("vpn-eyebrow"))).join(QString()).startsWith(QStringLiteral("ENCRYPTED")));

    // The details under the headline: the session's time runs.
    ASSERT_TRUE(w.click(QStringLiteral("vpn-eyebrow")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpn-details-drawer")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return drawerCell(w, QStringLiteral("UPTIME")).has_value(); }));
    const QString uptime = drawerCell(w, QStringLiteral("UPTIME"))->first;
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return drawerCell(w, QStringLiteral("UPTIME"))->first != uptime; }, 5000))
        << "the session timer stands at " << uptime.toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("2-connected")));

    // A request through the tunnel's mixed port to a server on this machine shows in the data.
    const auto data = drawerCell(w, QStringLiteral("DATA"));
    ASSERT_TRUE(data);
    const double before = bytesOf(*data);
    placed::LoopbackServer echo(placed::echoBack);
    const auto [tunnel, accepted] =
        placed::connectThroughMixedPort(std::uint16_t(qEnvironmentVariableIntValue("OSTREL_MIXED_PORT")), echo.port);
    ASSERT_GE(tunnel, 0) << "the mixed port refused";
    EXPECT_TRUE(accepted);
    const std::string payload(4000, 'j');
    ::send(tunnel, payload.data(), payload.size(), MSG_NOSIGNAL);
    EXPECT_EQ(placed::receiveExactly(tunnel, payload.size()), payload);
    EXPECT_TRUE(JourneyWindow::waitUntil([&] {
        const auto now = drawerCell(w, QStringLiteral("DATA"));
        return now && bytesOf(*now) >= before + 6000;
    })) << "the data stays at " << drawerCell(w, QStringLiteral("DATA")).value_or(std::pair<QString, QString>()).first.toStdString();
    ::close(tunnel);
    EXPECT_TRUE(w.screenshot(QStringLiteral("2-traffic")));

    ASSERT_TRUE(disconnectFromHome(w)) << "Disconnect did not bring Connect back" << failureOn(w);
    EXPECT_FALSE(w.seenOne(QStringLiteral("vpn-details-drawer")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("2-disconnected")));
}

// Connected: the egress row's list, the other loopback region picked, the new label on the
// home, a new tunnel core that carries traffic.
void switchesTheRegionWhileConnected(JourneyWindow &w)
{
    const QString mihomo = placed::placedRoot() + QStringLiteral("/mihomo");
    const auto egress = [&w] { return shownText(w.seenOne(QStringLiteral("vpn-egress-main"))); };
    const QString before = egress();
    const std::vector<pid_t> coreBefore = placed::processesRunning(mihomo);
    ASSERT_EQ(coreBefore.size(), 1u) << "no tunnel core runs while connected";
    // The demo's two servers the desktop tunnel dials, both on this machine.
    const bool inAmsterdam = before.contains(QStringLiteral("Amsterdam"));
    const QString target = inAmsterdam ? QStringLiteral("de-fra-01") : QStringLiteral("nl-ams-02");
    const QString city = inAmsterdam ? QStringLiteral("Frankfurt") : QStringLiteral("Amsterdam");

    ASSERT_TRUE(w.click(QStringLiteral("vpn-egress-row")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnLocationsScreen"))) << "the egress row did not open the locations";
    QQuickItem *row = w.scrollToSee(QStringLiteral("me-node-") + target);
    ASSERT_TRUE(row) << "the locations do not list " << target.toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("2a-locations-connected")));
    ASSERT_TRUE(w.click(row));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "picking a region did not return to the home";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return egress().contains(city); }, kConnectWithinMs))
        << "the egress row still reads " << egress().toStdString() << " (was " << before.toStdString() << ")";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Disconnect"); }, kConnectWithinMs))
        << "the tunnel did not come back after the switch" << failureOn(w);
    const std::vector<pid_t> coreAfter = placed::processesRunning(mihomo);
    ASSERT_EQ(coreAfter.size(), 1u);
    EXPECT_NE(coreAfter, coreBefore) << "the tunnel core was not restarted for the new region";

    // Traffic through the new tunnel shows in the details.
    if (!w.seenOne(QStringLiteral("vpn-details-drawer"))) {
        ASSERT_TRUE(w.click(QStringLiteral("vpn-eyebrow")));
    }
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpn-details-drawer")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return drawerCell(w, QStringLiteral("DATA")).has_value(); }));
    const double dataBefore = bytesOf(*drawerCell(w, QStringLiteral("DATA")));
    placed::LoopbackServer echo(placed::echoBack);
    const auto [tunnel, accepted] =
        placed::connectThroughMixedPort(std::uint16_t(qEnvironmentVariableIntValue("OSTREL_MIXED_PORT")), echo.port);
    ASSERT_GE(tunnel, 0) << "the mixed port refused after the switch";
    EXPECT_TRUE(accepted);
    const std::string payload(4000, 'r');
    ::send(tunnel, payload.data(), payload.size(), MSG_NOSIGNAL);
    EXPECT_EQ(placed::receiveExactly(tunnel, payload.size()), payload);
    EXPECT_TRUE(JourneyWindow::waitUntil([&] {
        const auto now = drawerCell(w, QStringLiteral("DATA"));
        return now && bytesOf(*now) >= dataBefore + 6000;
    })) << "the data stays at " << drawerCell(w, QStringLiteral("DATA")).value_or(std::pair<QString, QString>()).first.toStdString();
    ::close(tunnel);
    EXPECT_TRUE(w.screenshot(QStringLiteral("2a-switched")));
}

// A region picked by hand turns the automatic pick off; the steps after this one connect
// to the fastest server again.
void picksTheFastestServerAgain(JourneyWindow &w)
{
    ASSERT_TRUE(w.click(QStringLiteral("vpn-egress-row")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnLocationsScreen")));
    ASSERT_TRUE(w.click(QStringLiteral("locations-auto-tile")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "the fastest-server tile did not return to the home";
    EXPECT_TRUE(w.waitToSee(QStringLiteral("vpn-egress-auto-icon"))) << "the egress row does not show the automatic pick";
}

TEST_F(FirstStart, Step2a_SwitchesTheRegionWhileConnected)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up" << failureOn(w);
    switchesTheRegionWhileConnected(w);
    ASSERT_TRUE(disconnectFromHome(w)) << "Disconnect did not bring Connect back" << failureOn(w);
    EXPECT_TRUE(placed::processesRunning(placed::placedRoot() + QStringLiteral("/mihomo")).empty());
    picksTheFastestServerAgain(w);
}

// Where the shell's tabs and the menus of their pages lead, for the demo account (every feature
// on): from a tab's first page, the items tapped in turn, and the page reached. A page whose
// area has landed names the screen it must be; the others may still be the placeholder. Each
// area that lands names its screen and adds the rows of its menus.
struct MenuStop {
    const char *tab;
    std::vector<const char *> taps;
    const char *page;    // the route's page name
    const char *screen;  // the object name of its screen; null while its area has not landed
    const char *area;
    bool hiddenOnDesktop = false;  // the tab is not in the bar: its feature switch is forced off here
};

const std::vector<MenuStop> &menuStops()
{
    static const std::vector<MenuStop> stops{
        {"tab.vpn", {}, "OstrelVpnHomeScreen", "vpnHomeScreen", "VPN"},
        {"tab.vpn", {"vpn-egress-row"}, "OstrelLocationsScreen", "vpnLocationsScreen", "VPN"},
        {"tab.vpn", {"vpn-egress-row", "locations-add"}, "ByoAddServerScreen", "byoAddServerScreen", "VPN"},
        {"tab.vpn", {"vpn-usage-bar"}, "NetworkAnalyzerScreen", "networkAnalyzerScreen", "network monitor"},
        {"tab.esim", {}, "OstrelEsimScreen", "esimScreen", "eSIM", true},
        {"tab.call", {}, "CallHomeScreen", "callHomeScreen", "phone line"},
        {"tab.affiliate", {}, "AffiliateScreen", "affiliateScreen", "affiliate programme"},
        {"tab.affiliate", {"aff-share"}, "AffiliateShareScreen", "affiliateShareScreen", "affiliate programme"},
        {"tab.affiliate", {"aff-available"}, "AffiliateBalanceScreen", "affiliateBalanceScreen", "affiliate programme"},
        {"tab.affiliate", {"aff-paid"}, "AffiliatePayoutsScreen", "affiliatePayoutsScreen", "affiliate programme"},
        {"tab.affiliate", {"aff-visitors"}, "AffiliateReferralsScreen", "affiliateReferralsScreen", "affiliate programme"},
        {"tab.affiliate", {"aff-payout-methods"}, "AffiliatePayoutMethodsScreen", "affiliatePayoutMethodsScreen",
         "affiliate programme"},
        {"tab.affiliate", {"aff-withdraw"}, "AffiliateWithdrawScreen", "affiliateWithdrawScreen", "affiliate programme"},
        {"tab.settings", {}, "OstrelSettingsScreen", "settingsScreen", "settings hub"},
        {"tab.settings", {"settings.profileCard"}, "OstrelProfileEditScreen", "profileEditScreen", "account"},
        {"tab.settings", {"settings.row.devices"}, "OstrelDevicesScreen", "devicesScreen", "account"},
        {"tab.settings", {"settings.row.invoices"}, "OstrelInvoicesScreen", "invoicesScreen", "invoices"},
        {"tab.settings", {"settings.row.deleteAccount"}, "OstrelDeleteAccountScreen", "deleteAccountScreen", "account"},
        {"tab.settings", {"settings.row.mail"}, "OstrelMailScreen", "mailScreen", "mail"},
        {"tab.settings", {"settings.row.callPlan"}, "CallPlanScreen", nullptr, "phone line"},
        {"tab.settings", {"settings.row.notifications"}, "NotificationsScreen", nullptr, "settings hub"},
        {"tab.settings", {"settings.row.help"}, "OstrelHelpScreen", "helpScreen", "help"},
    };
    return stops;
}

// The tab's first page: a tap on another tab shows its branch, a tap on the current one
// returns the branch to its first page.
bool openTabRoot(JourneyWindow &w, const QString &tab)
{
    QQuickItem *item = w.waitToSee(tab);
    if (!item || !w.click(item) || !JourneyWindow::waitUntil([&] { return item->property("isCurrent").toBool(); })) {
        std::printf("journey: %s: %s\n", qPrintable(tab), !item ? "not seen" : "not made current by a tap");
        return false;
    }
    return w.click(item) && JourneyWindow::waitUntil([&] { return shownPage(w).item != nullptr; });
}

// Waits until a page other than `before` is on top and has drawn.
ShownPage nextPage(const JourneyWindow &w, QQuickItem *before)
{
    JourneyWindow::waitUntil([&] {
        const ShownPage now = shownPage(w);
        return now.item && now.item != before;
    });
    QTest::qWait(300);
    return shownPage(w);
}

QString describe(const ShownPage &page)
{
    return page.placeholderFor.isEmpty() ? page.objectName : page.objectName + QStringLiteral(" for ") + page.placeholderFor;
}

// The named items under `root`, drawn or not, whose names `match` takes.
QStringList namesUnder(QQuickItem *root, const std::function<bool(const QString &)> &match)
{
    QStringList names;
    if (!root)
        return names;
    if (match(root->objectName()))
        names.append(root->objectName());
    for (QQuickItem *child : root->childItems())
        names += namesUnder(child, match);
    return names;
}

// The texts drawn under the item named `name`, joined by " | "; empty when it is not drawn.
QString textsOf(const JourneyWindow &w, const QString &name)
{
    QQuickItem *item = w.seenOne(name);
    return item ? shownTexts(item).join(QStringLiteral(" | ")) : QString();
}

// The last drawn item whose text is `text` (dialog actions carry no names).
QQuickItem *seenWithText(const JourneyWindow &w, const QString &text)
{
    QQuickItem *found = nullptr;
    const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (!item->isVisible())
            return;
        if (shownText(item) == text && item->width() > 0)
            found = item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(w.window()->contentItem());
    return found;
}

// The sheet's destination row of the loopback address, for the ban.
QString sheetRowText(const JourneyWindow &w)
{
    return textsOf(w, QStringLiteral("sheet-row-live:127.0.0.1"));
}

// A SOCKS5 connection through the mixed port to 127.0.0.1:`port`, or to `name`:`port` by that
// name, as a program set to use the tunnel's proxy opens it; -1 when the proxy refused.
int socksToLoopback(std::uint16_t mixedPort, std::uint16_t port, const std::string &name = {})
{
    const int fd = placed::connectLoopback(mixedPort);
    if (fd < 0)
        return -1;
    const char hello[] = {5, 1, 0};
    ::send(fd, hello, sizeof hello, MSG_NOSIGNAL);
    if (placed::receiveExactly(fd, 2) != std::string("\x05\x00", 2)) {
        ::close(fd);
        return -1;
    }
    std::string request = name.empty() ? std::string("\x05\x01\x00\x01\x7f\x00\x00\x01", 8)
                                       : std::string("\x05\x01\x00\x03", 4) + char(name.size()) + name;
    request += char(port >> 8);
    request += char(port & 0xff);
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    const std::string answer = placed::receiveExactly(fd, 10);
    if (answer.size() != 10 || answer[1] != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Traffic to a server on this machine shows on Usage as the loopback owner's card; its sheet
// bans the address and caps the app, and the other two tabs show.
TEST_F(FirstStart, Step2b_UsageShowsTheTrafficAndItsAppSheet)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up" << failureOn(w);
    placed::LoopbackServer echo(placed::echoBack);
    const int tunnel = socksToLoopback(std::uint16_t(qEnvironmentVariableIntValue("OSTREL_MIXED_PORT")), echo.port);
    ASSERT_GE(tunnel, 0) << "the mixed port refused SOCKS5";
    const std::string payload(6000, 'u');
    ::send(tunnel, payload.data(), payload.size(), MSG_NOSIGNAL);
    EXPECT_EQ(placed::receiveExactly(tunnel, payload.size()), payload);

    // The home's usage bar opens Usage with the live card of the loopback owner.
    ASSERT_TRUE(w.click(QStringLiteral("vpn-usage-bar")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("networkAnalyzerScreen")));
    const QString cardName = QStringLiteral("monitor-card-GitHub");
    QQuickItem *card = w.waitToSee(cardName);
    ASSERT_TRUE(card) << "cards: "
                      << namesUnder(w.seenOne(QStringLiteral("monitor-panel")), [](const QString &n) {
                             return n.startsWith(QStringLiteral("monitor-card-"));
                         }).join(QLatin1Char(' ')).toStdString();
    std::printf("journey: usage card: %s\n", qPrintable(textsOf(w, cardName)));
    std::printf("journey: usage totals: %s\n", qPrintable(textsOf(w, QStringLiteral("monitor-totals"))));
    std::printf("journey: usage month: %s\n", qPrintable(textsOf(w, QStringLiteral("usage-month-panel"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-usage")));

    // The card's sheet: a ban leaves the row BLOCKED, and ALLOW lifts it.
    ASSERT_TRUE(w.click(card->findChild<QQuickItem *>(QStringLiteral("monitor-card-header"))));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("monitor-app-sheet"))) << "the card's tap opened no sheet";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("sheet-row-live:127.0.0.1")))
        << "sheet rows: "
        << namesUnder(w.seenOne(QStringLiteral("monitor-app-sheet")), [](const QString &n) {
               return n.startsWith(QStringLiteral("sheet-row-"));
           }).join(QLatin1Char(' ')).toStdString();
    std::printf("journey: sheet: %s\n", qPrintable(textsOf(w, QStringLiteral("monitor-app-sheet"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-sheet")));
    ASSERT_TRUE(w.click(QStringLiteral("ban-127.0.0.1"))) << "no ban tag on the loopback row";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return seenWithText(w, QStringLiteral("Block")) != nullptr; }))
        << "the ban asked nothing";
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-ban-confirm")));
    ASSERT_TRUE(w.click(seenWithText(w, QStringLiteral("Block"))));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return sheetRowText(w).contains(QStringLiteral("BLOCKED")); }))
        << "the banned row reads " << sheetRowText(w).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-sheet-banned")));
    ASSERT_TRUE(w.click(QStringLiteral("ban-127.0.0.1")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !sheetRowText(w).contains(QStringLiteral("BLOCKED")); }))
        << "the allowed row reads " << sheetRowText(w).toStdString();

    // The loopback owner's card is the monitor's own, made from what the core counts as
    // "Others": its sheet shows its rates but offers no cap, which the core could not apply.
    // The cap chips the sheet's upload row shows.
    const auto chipsOf = [&w] {
        QStringList names;
        const std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (!item || !item->isVisible())
                return;
            if (item->objectName().startsWith(QStringLiteral("limit-")))
                names.append(item->objectName());
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        // A sheet closed a moment ago may still be drawn beside the open one.
        for (QQuickItem *row : w.seen(QStringLiteral("sheet-limit-up")))
            walk(row);
        return names;
    };
    EXPECT_TRUE(chipsOf().isEmpty()) << chipsOf().join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(w.click(QStringLiteral("sheet-close")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("monitor-app-sheet")); }));

    // A service the core names by the host name: a cap selects its chip and tags the card.
    const int named = socksToLoopback(std::uint16_t(qEnvironmentVariableIntValue("OSTREL_MIXED_PORT")), echo.port,
                                      "www.youtube.localhost");
    ASSERT_GE(named, 0) << "the mixed port refused the name";
    ::send(named, payload.data(), payload.size(), MSG_NOSIGNAL);
    EXPECT_EQ(placed::receiveExactly(named, payload.size()), payload);
    const QString cappedCard = QStringLiteral("monitor-card-YouTube");
    ASSERT_TRUE(w.waitToSee(cappedCard));
    ASSERT_TRUE(w.click(w.seenOne(cappedCard)->findChild<QQuickItem *>(QStringLiteral("monitor-card-header"))));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("monitor-app-sheet")));
    // The sheet slides in: its rows come into the window.
    JourneyWindow::waitUntil([&] { return chipsOf().size() == 4; });
    const QStringList chips = chipsOf();
    ASSERT_EQ(chips.size(), 4) << chips.join(QLatin1Char(' ')).toStdString() << " on "
                               << textsOf(w, QStringLiteral("monitor-app-sheet")).toStdString();
    ASSERT_TRUE(w.click(chips[1]));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return w.seenOne(chips[1])->property("selected").toBool(); }))
        << "the picked chip is not selected";
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-sheet-capped")));
    ASSERT_TRUE(w.click(QStringLiteral("sheet-close")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("monitor-app-sheet")); }));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return textsOf(w, cappedCard).contains(QStringLiteral("KB/s")); }))
        << "the capped card reads " << textsOf(w, cappedCard).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-usage-capped")));
    // The taps on the sheet picked no day of the month's chart under it.
    EXPECT_TRUE(textsOf(w, QStringLiteral("usage-month-panel")).contains(QStringLiteral("APP | TODAY | MONTH")))
        << textsOf(w, QStringLiteral("usage-month-panel")).toStdString();
    ASSERT_TRUE(w.click(w.seenOne(cappedCard)->findChild<QQuickItem *>(QStringLiteral("monitor-card-header"))));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("monitor-app-sheet")));
    ASSERT_TRUE(w.click(chips[0]));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return w.seenOne(chips[0])->property("selected").toBool(); }));
    ASSERT_TRUE(w.click(QStringLiteral("sheet-close")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("monitor-app-sheet")); }));

    // PING and TRACE.
    ASSERT_TRUE(w.click(QStringLiteral("network-tab-ping")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("ping-panel")));
    std::printf("journey: ping: %s\n", qPrintable(textsOf(w, QStringLiteral("ping-panel"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-ping")));
    ASSERT_TRUE(w.click(QStringLiteral("network-tab-traceroute")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("trace-panel")));
    std::printf("journey: trace: %s\n", qPrintable(textsOf(w, QStringLiteral("trace-panel"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-trace")));
    // A run says the trace is not available here.
    ASSERT_TRUE(w.click(QStringLiteral("run-button")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return textsOf(w, QStringLiteral("trace-panel")).contains(QStringLiteral("available")); }))
        << textsOf(w, QStringLiteral("trace-panel")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("2b-trace-run")));
    ::close(tunnel);
    ::close(named);

    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(disconnectFromHome(w)) << "Disconnect did not bring Connect back" << failureOn(w);
}

// By the keyboard alone: Tab to the region row, Return, the arrows down the list to a server,
// Return; back on the home, Tab to Connect and Return, and the tunnel comes up there.
TEST_F(FirstStart, Step2c_PicksARegionAndConnectsByTheKeyboardAlone)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Connect"); }));
    const auto egress = [&w] { return shownText(w.seenOne(QStringLiteral("vpn-egress-main"))); };
    const bool inAmsterdam = egress().contains(QStringLiteral("Amsterdam"));
    const QString target = QStringLiteral("me-node-") + (inAmsterdam ? QStringLiteral("de-fra-01") : QStringLiteral("nl-ams-02"));
    const QString city = inAmsterdam ? QStringLiteral("Frankfurt") : QStringLiteral("Amsterdam");

    ASSERT_TRUE(w.tabTo(QStringLiteral("vpn-egress-row"))) << "Tab did not reach the region row: " << w.focused().toStdString();
    w.press(Qt::Key_Return);
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnLocationsScreen"))) << "Return on the region row did not open the locations";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("me-node-de-fra-01"))) << "the locations list no servers";
    ASSERT_TRUE(w.tabTo(QStringLiteral("locations-auto-tile"))) << "Tab did not reach the list: " << w.focused().toStdString();
    for (int i = 0; i < 40 && w.focused() != target; ++i)
        w.press(Qt::Key_Down);
    ASSERT_EQ(w.focused(), target) << "the arrows did not reach the server";
    EXPECT_TRUE(w.screenshot(QStringLiteral("2c-keyboard-server-focused")));
    w.press(Qt::Key_Return);
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "Return on a server did not return to the home";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return egress().contains(city); })) << "the egress row reads " << egress().toStdString();

    ASSERT_TRUE(w.tabTo(QStringLiteral("vpn-connect-button"))) << "Tab did not reach Connect: " << w.focused().toStdString();
    w.press(Qt::Key_Return);
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Disconnect"); }, kConnectWithinMs))
        << "the tunnel did not come up" << failureOn(w);
    EXPECT_TRUE(w.screenshot(QStringLiteral("2c-keyboard-connected")));
    ASSERT_TRUE(disconnectFromHome(w)) << "Disconnect did not bring Connect back" << failureOn(w);
    picksTheFastestServerAgain(w);
}

TEST_F(FirstStart, Step3_EveryTabAndEveryPageItsMenusReach)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("shellTabBar")));
    QStringList placeholders;
    for (const MenuStop &stop : menuStops()) {
        const QString target = QString::fromLatin1(stop.page);
        SCOPED_TRACE(target.toStdString());
        if (stop.hiddenOnDesktop) {
            EXPECT_FALSE(w.seenOne(QString::fromLatin1(stop.tab))) << stop.tab << " shows, though its switch is off on the desktop";
            continue;
        }
        ASSERT_TRUE(openTabRoot(w, QString::fromLatin1(stop.tab))) << "the tab " << stop.tab << " did not open";
        ShownPage page = shownPage(w);
        QString path = QString::fromLatin1(stop.tab);
        bool reached = true;
        for (const char *tap : stop.taps) {
            if (!page.placeholderFor.isEmpty()) {
                placeholders.append(QStringLiteral("%1: not reached, %2 is still the placeholder").arg(target, page.placeholderFor));
                reached = false;
                break;
            }
            QQuickItem *item = w.waitToSee(QString::fromLatin1(tap));
            ASSERT_TRUE(item) << "no " << tap << " on " << describe(page).toStdString();
            ASSERT_TRUE(w.click(item)) << tap << " cannot be tapped";
            page = nextPage(w, page.item);
            path += QStringLiteral(" > ") + QString::fromLatin1(tap);
        }
        if (!reached)
            continue;
        const std::string where = path.toStdString() + " shows " + describe(page).toStdString();
        EXPECT_NE(page.objectName, QStringLiteral("routerErrorPage")) << where;
        EXPECT_NE(page.objectName, QStringLiteral("featureUnavailablePage")) << where << " (the demo account holds every feature)";
        if (page.objectName == QLatin1String("placeholderPage")) {
            EXPECT_EQ(page.placeholderFor, target) << where;
            EXPECT_FALSE(stop.screen) << where << ", though its area has landed";
            placeholders.append(QStringLiteral("%1 (%2): still the placeholder").arg(target, QString::fromLatin1(stop.area)));
            continue;
        }
        EXPECT_FALSE(page.objectName.isEmpty()) << where;
        if (stop.screen) {
            EXPECT_EQ(page.objectName, QString::fromLatin1(stop.screen)) << where;
        }
        EXPECT_TRUE(w.screenshot(QStringLiteral("3-") + target));
        // Escape on a page opened from another goes back to it.
        if (!stop.taps.empty()) {
            QQuickItem *top = page.item;
            w.press(Qt::Key_Escape);
            EXPECT_TRUE(JourneyWindow::waitUntil([&] { return shownPage(w).item != top; }, 5000)) << where << ": Escape did not go back; the focus is on "
                << (w.window()->activeFocusItem() ? w.window()->activeFocusItem()->metaObject()->className() : "nothing") << " "
                << w.focused().toStdString();
        }
    }
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
    for (const QString &placeholder : placeholders)
        noteSkip(QStringLiteral("step 3, ") + placeholder);
    if (!placeholders.isEmpty())
        GTEST_SKIP() << "pages still placeholders: " << placeholders.join(QStringLiteral("; ")).toStdString();
}

// Whether a toast saying `message` shows within the usual wait.
bool toastSays(const JourneyWindow &w, const QString &message)
{
    return JourneyWindow::waitUntil([&] {
        for (QQuickItem *toast : w.seen(QStringLiteral("ostrel.toast"))) {
            if (toast->property("message").toString() == message)
                return true;
        }
        return false;
    });
}

// Seven taps on the settings' version footer switch developer mode, which its toast says.
void switchDeveloperMode(JourneyWindow &w, const QString &toastText)
{
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));
    QQuickItem *version = w.waitToSee(QStringLiteral("settings.version"));
    ASSERT_TRUE(version);
    for (int tap = 0; tap < 7; ++tap)
        ASSERT_TRUE(w.click(version));
    EXPECT_TRUE(toastSays(w, toastText)) << "the seventh tap showed no toast saying " << toastText.toStdString();
}

// At the smallest window the texts of every page the menus reach, VPN diagnostics among them,
// are drawn apart: no two text boxes intersect (nor a text and an icon). Each page is reached at
// the window's size and then looked at made as small as it goes.
TEST_F(FirstStart, Step3a_AtTheSmallestWindowNoTwoTextsOverlap)
{
    JourneyWindow &w = window();
    const QSize before = w.window()->size();
    const auto resized = [&](QSize size) {
        w.window()->resize(size);
        return JourneyWindow::waitUntil([&] { return w.window()->size() == size; }) && waitForFrame(*w.window()) &&
               waitForFrame(*w.window());
    };
    const auto visit = [&](const char *tab, const std::vector<const char *> &taps, const QString &target,
                           const QString &screen) {
        SCOPED_TRACE(target.toStdString());
        ASSERT_TRUE(openTabRoot(w, QString::fromLatin1(tab)));
        ShownPage page = shownPage(w);
        for (const char *tap : taps) {
            ASSERT_TRUE(w.click(QString::fromLatin1(tap))) << tap << " cannot be tapped";
            page = nextPage(w, page.item);
        }
        ASSERT_EQ(page.objectName, screen);
        ASSERT_TRUE(resized(QSize(360, 600)));
        EXPECT_EQ(overlappingTexts(page.item), QStringList()) << target.toStdString() << " at 360×600";
        EXPECT_TRUE(w.screenshot(QStringLiteral("3a-") + target));
        ASSERT_TRUE(resized(before));
    };
    ASSERT_NO_FATAL_FAILURE(switchDeveloperMode(w, QStringLiteral("Developer mode ON")));
    visit("tab.settings", {"settings.row.developer", "dev.row.diagnostics"}, QStringLiteral("OstrelVpnDiagnosticsScreen"),
          QStringLiteral("vpnDiagnosticsScreen"));
    ASSERT_NO_FATAL_FAILURE(switchDeveloperMode(w, QStringLiteral("Developer mode OFF")));
    for (const MenuStop &stop : menuStops()) {
        if (!stop.hiddenOnDesktop && stop.screen)
            visit(stop.tab, stop.taps, QString::fromLatin1(stop.page), QString::fromLatin1(stop.screen));
    }
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

TEST_F(FirstStart, Step4_ACopyShowsItsToast)
{
    JourneyWindow &w = window();
    // The VPN log's copy action shows in developer mode.
    ASSERT_NO_FATAL_FAILURE(switchDeveloperMode(w, QStringLiteral("Developer mode ON")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4-developer-mode")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
    ASSERT_TRUE(w.click(QStringLiteral("vpn-log-copy"))) << "no COPY on the VPN log in developer mode";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] {
        QQuickItem *toast = w.seenOne(QStringLiteral("ostrel.toast"));
        return toast && toast->property("message").toString() == QLatin1String("VPN log copied");
    })) << "the copy showed no toast; seen: " << [&] {
        std::string seen;
        for (QQuickItem *toast : w.seen(QStringLiteral("ostrel.toast")))
            seen += "[" + toast->property("message").toString().toStdString() + "] ";
        return seen + "; clipboard: " + std::to_string(QGuiApplication::clipboard()->text().size()) + " characters";
    }();
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(w.screenshot(QStringLiteral("4-copied")));
    ASSERT_NO_FATAL_FAILURE(switchDeveloperMode(w, QStringLiteral("Developer mode OFF")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// A POST to one of the back end's controls; the JSON it answered, empty when it failed.
QJsonObject postToBackend(const QString &path, const QJsonObject &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(qEnvironmentVariable("OSTREL_WEB_ORIGIN") + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QJsonObject answer = reply->error() == QNetworkReply::NoError ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
    reply->deleteLater();
    return answer;
}

bool showsText(const QQuickItem *item, const QString &text)
{
    return item && shownTexts(item).contains(text);
}

// Types into a search key by key, with the page laid out after each key as it is for a person,
// and says whether the field still holds the keyboard and the whole text.
bool typeKeyByKey(JourneyWindow &w, const QString &name, const QString &text)
{
    QQuickItem *input = w.waitToSee(name);
    QQuickItem *field = input ? input->property("field").value<QQuickItem *>() : nullptr;
    if (!field || !w.click(field))
        return false;
    for (const QChar c : text) {
        QTest::keyClick(w.window(), c.toLatin1());
        QTest::qWait(60);
    }
    return field->hasActiveFocus() && input->property("text").toString() == text;
}

// Empties a field that holds the keyboard, key by key.
void eraseKeyByKey(JourneyWindow &w, qsizetype count)
{
    for (qsizetype i = 0; i < count; ++i) {
        QTest::keyClick(w.window(), Qt::Key_Backspace);
        QTest::qWait(60);
    }
}

TEST_F(FirstStart, Step4a_ThePhoneLineFromCallsToASentSms)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.call")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("callHomeScreen")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("call-tab-calls"))) << "the calls tab did not show first";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4a-calls")));

    ASSERT_TRUE(w.click(QStringLiteral("call-seg-sms")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("call-tab-sms")));
    // A message arrives while the list shows: it comes without a pull.
    const QString body = QStringLiteral("Are we still on for Friday?");
    const QJsonObject added = postToBackend(QStringLiteral("/__control/call/sms"),
                                            {{QStringLiteral("email"), QStringLiteral("demo@example.com")},
                                             {QStringLiteral("from"), QStringLiteral("+14155550142")},
                                             {QStringLiteral("name"), QStringLiteral("Robin Vale")},
                                             {QStringLiteral("body"), body}});
    const QString thread = added.value(QStringLiteral("meta")).toObject().value(QStringLiteral("thread")).toObject().value(QStringLiteral("id")).toString();
    ASSERT_FALSE(thread.isEmpty()) << "the back end added no message";
    QElapsedTimer arrival;
    arrival.start();
    QQuickItem *row = w.waitToSee(QStringLiteral("call-sms-") + thread);
    ASSERT_TRUE(row) << "the new conversation did not show";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return showsText(row, body); })) << "the row shows " << shownTexts(row).join(QStringLiteral(" | ")).toStdString();
    std::printf("journey: the added message showed after %lld ms\n", static_cast<long long>(arrival.elapsed()));
    EXPECT_TRUE(w.seenOne(QStringLiteral("call-sms-unread-") + thread)) << "the new message is not marked unread";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4a-sms")));
    // The search takes a name key by key, down to that conversation alone.
    EXPECT_TRUE(typeKeyByKey(w, QStringLiteral("call-sms-search"), QStringLiteral("robin")))
        << "the search holds \"" << shownText(w.seenOne(QStringLiteral("call-sms-search"))).toStdString() << "\"";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("call-sms-th_ada")); }))
        << "\"robin\" still shows another conversation";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4a-sms-search")));
    eraseKeyByKey(w, 5);
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return w.seenOne(QStringLiteral("call-sms-th_ada")) != nullptr; }))
        << "the emptied search shows the conversations no more";
    row = w.waitToSee(QStringLiteral("call-sms-") + thread);
    ASSERT_TRUE(row);

    // The conversation, and an answer sent from it.
    ASSERT_TRUE(w.click(row));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("callSmsThreadScreen"))) << "the conversation did not open";
    EXPECT_EQ(shownText(w.waitToSee(QStringLiteral("call-sms-title"))), QStringLiteral("Robin Vale"));
    QQuickItem *input = w.waitToSee(QStringLiteral("call-sms-input"));
    ASSERT_TRUE(input);
    ASSERT_TRUE(w.click(input->property("field").value<QQuickItem *>()));
    const QString answer = QStringLiteral("Yes, see you at eight");
    w.type(answer);
    EXPECT_TRUE(w.screenshot(QStringLiteral("4a-conversation")));
    QQuickItem *bubbles = w.waitToSee(QStringLiteral("call-sms-bubbles"));
    ASSERT_TRUE(bubbles);
    ASSERT_TRUE(w.click(QStringLiteral("call-sms-send"))) << "Send cannot be tapped";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return showsText(bubbles, answer); }))
        << "the sent message did not show; the page shows " << shownTexts(bubbles).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return shownText(input).isEmpty(); })) << "the field kept the sent text";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4a-sent")));

    // The other tabs of the home and the numbers sheet.
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.call")));
    for (const char *segment : {"voicemail", "contacts"}) {
        ASSERT_TRUE(w.click(QStringLiteral("call-seg-") + QLatin1String(segment)));
        ASSERT_TRUE(w.waitToSee(QStringLiteral("call-tab-") + QLatin1String(segment)));
        QTest::qWait(300);
        EXPECT_TRUE(w.screenshot(QStringLiteral("4a-") + QLatin1String(segment)));
    }
    ASSERT_TRUE(w.click(QStringLiteral("call-number-card")));
    EXPECT_TRUE(w.waitToSee(QStringLiteral("callNumbersSheet"))) << "the number card opened no sheet";
    QTest::qWait(300);
    EXPECT_TRUE(w.screenshot(QStringLiteral("4a-numbers")));
    // A tap on the dimmed page above closes the sheet.
    ASSERT_TRUE(w.click(QStringLiteral("call-sheet-barrier")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("callNumbersSheet")); }));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

TEST_F(FirstStart, Step4b_TheAccountsInvoicesLoadFromTheSameBackEnd)
{
    JourneyWindow &w = window();
    // The invoices come from the web site's API, which a local run serves beside the app's API.
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));
    ASSERT_TRUE(w.click(QStringLiteral("settings.row.invoices")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("invoicesScreen")));
    EXPECT_TRUE(w.waitToSee(QStringLiteral("invoices-summary"))) << "the page shows "
                                                                 << shownTexts(w.seenOne(QStringLiteral("invoicesScreen"))).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4b-invoices")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// The drawn item named `name` on the page on top; null when that page shows none.
QQuickItem *onTopPage(const JourneyWindow &w, const QString &name)
{
    const ShownPage page = shownPage(w);
    for (QQuickItem *item : w.seen(name)) {
        if (page.item && page.item->isAncestorOf(item))
            return item;
    }
    return nullptr;
}

// The back chevron of the page on top, and the page under it drawn.
bool tapBack(JourneyWindow &w)
{
    QQuickItem *before = shownPage(w).item;
    QQuickItem *back = nullptr;
    JourneyWindow::waitUntil([&] { return (back = onTopPage(w, QStringLiteral("nav-back"))) != nullptr; });
    return back && w.click(back) && JourneyWindow::waitUntil([&] { return shownPage(w).item != before; });
}

// A tap on the field of the input named `name`, then the text typed over what it held.
bool typeInto(JourneyWindow &w, const QString &name, const QString &text)
{
    QQuickItem *input = w.waitToSee(name);
    if (!input || !w.click(input->property("field").value<QQuickItem *>()))
        return false;
    QTest::keyClick(w.window(), Qt::Key_A, Qt::ControlModifier);
    w.type(text);
    return true;
}

// The drawn item under `root` whose name starts with `prefix` and which shows `text`.
QQuickItem *seenShowing(const JourneyWindow &w, QQuickItem *root, const QString &prefix, const QString &text)
{
    for (const QString &name : namesUnder(root, [&](const QString &n) { return n.startsWith(prefix); })) {
        if (QQuickItem *item = w.seenOne(name); showsText(item, text))
            return item;
    }
    return nullptr;
}

TEST_F(FirstStart, Step4c_ReadsAHelpGuideAndWritesToSupport)
{
    JourneyWindow &w = window();
    // The eSIM marketplace is closed on the desktop: no tab leads there. Its guides are read in
    // the help centre.
    EXPECT_FALSE(w.seenOne(QStringLiteral("tab.esim")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));
    ASSERT_TRUE(w.click(QStringLiteral("settings.row.help")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("helpScreen")));
    QQuickItem *sections = w.waitToSee(QStringLiteral("help-sections"));
    ASSERT_TRUE(sections);
    ASSERT_TRUE(w.waitToSee(QStringLiteral("help-article-install-esim"))) << "the help centre shows "
                                                                          << textsOf(w, QStringLiteral("help-sections")).toStdString();
    std::printf("journey: help: %s\n", qPrintable(textsOf(w, QStringLiteral("help-sections"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-help")));
    ASSERT_TRUE(w.click(QStringLiteral("help-article-install-esim")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("helpArticleScreen")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("help-article-body"))) << "the article did not load";
    std::printf("journey: article: %s\n", qPrintable(textsOf(w, QStringLiteral("helpArticleScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-article")));
    ASSERT_TRUE(tapBack(w));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("helpScreen")));

    // Still stuck: a ticket to support.
    ASSERT_TRUE(w.click(QStringLiteral("help-support-card")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("supportScreen")));
    QTest::qWait(300);
    std::printf("journey: support: %s\n", qPrintable(textsOf(w, QStringLiteral("supportScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-support")));
    ASSERT_TRUE(w.click(QStringLiteral("support.newTicket")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("new-ticket-sheet")));
    QTest::qWait(300);
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-new-ticket")));
    const QString subject = QStringLiteral("The VPN drops every hour");
    ASSERT_TRUE(typeInto(w, QStringLiteral("support.subject"), subject));
    ASSERT_TRUE(typeInto(w, QStringLiteral("support.message"), QStringLiteral("It reconnects by itself after a minute.")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-new-ticket-filled")));
    ASSERT_TRUE(w.click(QStringLiteral("support.submit")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("new-ticket-sheet")); }));
    QQuickItem *list = w.waitToSee(QStringLiteral("supportScreen"));
    QQuickItem *row = nullptr;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return (row = seenShowing(w, list, QStringLiteral("ticket-row-"), subject)) != nullptr; })) << "the list shows " << textsOf(w, QStringLiteral("supportScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-ticket-listed")));

    // The conversation, and an answer to the desk's first reply.
    ASSERT_TRUE(w.click(row));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("ticketDetailScreen")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return shownText(w.seenOne(QStringLiteral("ticket-subject"))) == subject; }));
    QTest::qWait(300);
    std::printf("journey: ticket: %s\n", qPrintable(textsOf(w, QStringLiteral("ticketDetailScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-ticket")));
    const QString answer = QStringLiteral("It happens on Wi-Fi and on mobile data.");
    ASSERT_TRUE(typeInto(w, QStringLiteral("ticket-reply-input"), answer));
    ASSERT_TRUE(w.click(QStringLiteral("ticket-reply-send")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return showsText(w.seenOne(QStringLiteral("ticketDetailScreen")), answer); }))
        << "the reply did not show; the page shows " << textsOf(w, QStringLiteral("ticketDetailScreen")).toStdString();
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return shownText(w.seenOne(QStringLiteral("ticket-reply-input"))).isEmpty(); }))
        << "the field kept the sent reply";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-replied")));
    // Back in the list the desk's reply counts as read.
    ASSERT_TRUE(tapBack(w));
    list = w.waitToSee(QStringLiteral("supportScreen"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(JourneyWindow::waitUntil([&] {
        row = seenShowing(w, list, QStringLiteral("ticket-row-"), subject);
        return row && !showsText(row, QStringLiteral("NEW REPLY"));
    })) << "the row reads " << shownTexts(row).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4c-ticket-read")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

TEST_F(FirstStart, Step4d_SharesATaggedReferralLinkAndWithdrawsTheBalance)
{
    JourneyWindow &w = window();
    // The demo account is an affiliate already: its tab opens on the dashboard.
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.affiliate")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("affiliateScreen")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("aff-link"))) << "the dashboard shows " << textsOf(w, QStringLiteral("affiliateScreen")).toStdString();
    std::printf("journey: affiliate: %s\n", qPrintable(textsOf(w, QStringLiteral("affiliateScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4d-affiliate")));

    // A link tagged for one channel.
    ASSERT_TRUE(w.click(QStringLiteral("aff-share")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("affiliateShareScreen")));
    ASSERT_TRUE(w.click(QStringLiteral("share-tag")));
    w.type(QStringLiteral("newsletter"));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return shownText(w.seenOne(QStringLiteral("share-link"))).endsWith(QStringLiteral("?s=newsletter")); }))
        << "the link reads " << shownText(w.seenOne(QStringLiteral("share-link"))).toStdString();
    std::printf("journey: share: %s\n", qPrintable(textsOf(w, QStringLiteral("affiliateShareScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4d-share")));
    ASSERT_TRUE(w.click(QStringLiteral("share-copy")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return QGuiApplication::clipboard()->text().endsWith(QStringLiteral("?s=newsletter")); }))
        << "the clipboard holds " << QGuiApplication::clipboard()->text().toStdString();
    ASSERT_TRUE(tapBack(w));

    // A withdrawal: amount, review, confirm.
    ASSERT_TRUE(w.click(QStringLiteral("aff-withdraw")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("affiliateWithdrawScreen")));
    // The whole balance is offered; the user writes over it.
    ASSERT_TRUE(w.click(QStringLiteral("wd-amount")));
    QTest::keyClick(w.window(), Qt::Key_A, Qt::ControlModifier);
    w.type(QStringLiteral("30.5"));
    QTest::qWait(300);
    std::printf("journey: withdraw: %s\n", qPrintable(textsOf(w, QStringLiteral("affiliateWithdrawScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4d-withdraw")));
    ASSERT_TRUE(w.click(QStringLiteral("wd-continue")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("wd-confirm"))) << "no review; the page shows " << textsOf(w, QStringLiteral("affiliateWithdrawScreen")).toStdString();
    std::printf("journey: review: %s\n", qPrintable(textsOf(w, QStringLiteral("affiliateWithdrawScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4d-withdraw-review")));
    ASSERT_TRUE(w.click(QStringLiteral("wd-confirm")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("wd-done-check"))) << "not sent; the page shows " << textsOf(w, QStringLiteral("affiliateWithdrawScreen")).toStdString();
    std::printf("journey: done: %s\n", qPrintable(textsOf(w, QStringLiteral("affiliateWithdrawScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4d-withdraw-sent")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.affiliate")));
    // The request waits on the dashboard; a second one cannot start meanwhile.
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return showsText(w.seenOne(QStringLiteral("aff-open-request")), QStringLiteral("$30.50 · PayPal")); }))
        << "the dashboard shows " << textsOf(w, QStringLiteral("affiliateScreen")).toStdString();
    QQuickItem *withdraw = w.waitToSee(QStringLiteral("aff-withdraw"));
    ASSERT_TRUE(withdraw);
    EXPECT_FALSE(withdraw->isEnabled()) << "a second withdrawal can be started";
    std::printf("journey: affiliate after: %s\n", qPrintable(textsOf(w, QStringLiteral("affiliateScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4d-affiliate-after")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// Developer mode as wanted, switched by the footer's seven taps only when it is not so yet: the
// Developer row of the settings shows while it is on. Ends on the settings hub.
void setDeveloperMode(JourneyWindow &w, bool on)
{
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("settings.version")));
    const bool shown = findNamedItem(w.seenOne(QStringLiteral("settingsScreen")), QStringLiteral("settings.row.developer")) != nullptr;
    if (shown != on) {
        ASSERT_NO_FATAL_FAILURE(switchDeveloperMode(w, on ? QStringLiteral("Developer mode ON") : QStringLiteral("Developer mode OFF")));
    }
}

// The developer screen's row of an area the account holds but no menu of the tabs reaches.
void openFromDeveloperScreen(JourneyWindow &w, const QString &row)
{
    ASSERT_NO_FATAL_FAILURE(setDeveloperMode(w, true));
    ASSERT_TRUE(w.click(w.scrollToSee(QStringLiteral("settings.row.developer")))) << "no developer row in developer mode";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("developerScreen")));
    ASSERT_TRUE(w.click(w.scrollToSee(row))) << "no " << row.toStdString() << " on the developer screen";
}

TEST_F(FirstStart, Step4e_CreatesAnApiAgentSwitchesItOffAndRevokesIt)
{
    JourneyWindow &w = window();
    // The agents page is one of the developer screen's admin rows.
    ASSERT_NO_FATAL_FAILURE(openFromDeveloperScreen(w, QStringLiteral("dev-admin-agents")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("agentsScreen")));
    QTest::qWait(300);
    std::printf("journey: agents: %s\n", qPrintable(textsOf(w, QStringLiteral("agentsScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4e-agents")));

    ASSERT_TRUE(w.click(QStringLiteral("agents-new")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("agent-create-dialog")));
    const QString name = QStringLiteral("Nightly report");
    ASSERT_TRUE(typeInto(w, QStringLiteral("agent-create-name"), name));
    ASSERT_TRUE(typeInto(w, QStringLiteral("agent-create-cap"), QStringLiteral("20")));
    std::printf("journey: create: %s\n", qPrintable(textsOf(w, QStringLiteral("agent-create-dialog"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4e-create")));
    ASSERT_TRUE(w.click(QStringLiteral("agent-create-submit")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("agent-token-dialog"))) << "no token; the page shows " << textsOf(w, QStringLiteral("agentsScreen")).toStdString();
    const QString token = shownText(w.waitToSee(QStringLiteral("agent-token")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4e-token")));
    ASSERT_TRUE(w.click(QStringLiteral("agent-token-copy")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("agent-token-dialog")); }));
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), token);
    QQuickItem *card = nullptr;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] {
        return (card = seenShowing(w, w.seenOne(QStringLiteral("agentsScreen")), QStringLiteral("agent-card-"), name)) != nullptr;
    })) << "the new agent is not listed: " << textsOf(w, QStringLiteral("agentsScreen")).toStdString();
    std::printf("journey: agents after: %s\n", qPrintable(textsOf(w, QStringLiteral("agentsScreen"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4e-listed")));

    // Switched off, then revoked after a confirmation.
    const QString id = card->objectName().mid(QStringLiteral("agent-card-").size());
    ASSERT_TRUE(w.click(QStringLiteral("agent-toggle-") + id));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return shownTexts(w.seenOne(QStringLiteral("agent-card-") + id)).join(QString()).endsWith(QStringLiteral("Disabled")); }))
        << "the card reads " << textsOf(w, QStringLiteral("agent-card-") + id).toStdString();
    ASSERT_TRUE(w.click(QStringLiteral("agent-revoke-") + id));
    QQuickItem *revoke = nullptr;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return (revoke = seenWithText(w, QStringLiteral("Revoke"))) != nullptr; }))
        << "the revoke asked nothing";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4e-revoke-confirm")));
    ASSERT_TRUE(w.click(revoke));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("agent-card-") + id); }))
        << "the revoked agent is still listed";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] {
        QQuickItem *toast = w.seenOne(QStringLiteral("ostrel.toast"));
        return toast && toast->property("message").toString().contains(name);
    })) << "no toast names the revoked agent";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4e-revoked")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// The language the developer screen's Language row names.
QString languageLine(const JourneyWindow &w)
{
    return shownTexts(w.seenOne(QStringLiteral("dev.language"))).value(1);
}

TEST_F(FirstStart, Step4f_SwitchesTheLanguageAndTheThemeAndBack)
{
    JourneyWindow &w = window();
    // The language is one of the developer screen's hidden settings.
    ASSERT_NO_FATAL_FAILURE(openFromDeveloperScreen(w, QStringLiteral("dev.language")));
    QQuickItem *languages = w.waitToSee(QStringLiteral("languageScreen"));
    ASSERT_TRUE(languages);
    QTest::qWait(300);
    EXPECT_TRUE(w.screenshot(QStringLiteral("4f-languages")));
    ASSERT_TRUE(w.click(w.scrollToSee(QStringLiteral("language.fr-FR")))) << "no French among "
        << namesUnder(languages, [](const QString &n) { return n.startsWith(QStringLiteral("language.")); }).join(QLatin1Char(' ')).toStdString();
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("languageScreen")); })) << "the choice did not close the page";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("developerScreen")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return languageLine(w) == QStringLiteral("Français"); }))
        << "the language reads " << languageLine(w).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4f-french")));

    // Back to the device's language.
    ASSERT_TRUE(w.click(QStringLiteral("dev.language")));
    ASSERT_TRUE(w.click(QStringLiteral("language.system")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("languageScreen")); }));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return languageLine(w) == QStringLiteral("System · English"); }))
        << "the language reads " << languageLine(w).toStdString();
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));

    // Dark, then as the system has it.
    QQuickItem *dark = w.scrollToSee(QStringLiteral("settings.theme.moon"));
    ASSERT_TRUE(dark);
    const QColor before = w.window()->grabWindow().pixelColor(2, 2);
    ASSERT_TRUE(w.click(dark));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return w.window()->grabWindow().pixelColor(2, 2) != before; }, 5000))
        << "the window kept its colour " << before.name().toStdString();
    std::printf("journey: dark: %s\n", qPrintable(textsOf(w, QStringLiteral("settings.row.appearance"))));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4f-dark")));
    ASSERT_TRUE(w.click(QStringLiteral("settings.theme.monitor")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return w.window()->grabWindow().pixelColor(2, 2) == before; }, 5000));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4f-system")));
    ASSERT_NO_FATAL_FAILURE(setDeveloperMode(w, false));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// The vault as a new user meets it: set up with a master password, the recovery code shown and
// confirmed, an entry added, locked, and opened again with the master password.
TEST_F(FirstStart, Step4g_SetsUpTheVaultAddsAnEntryLocksAndUnlocksIt)
{
    JourneyWindow &w = window();
    // The demo account comes with a vault; this user starts without one.
    ASSERT_EQ(postToBackend(QStringLiteral("/__control/vault/reset"), {{QStringLiteral("email"), QStringLiteral("demo@example.com")}})
                  .value(QStringLiteral("reset"))
                  .toBool(),
              true);
    ASSERT_NO_FATAL_FAILURE(openFromDeveloperScreen(w, QStringLiteral("dev-admin-vault")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vaultScreen")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vaultLockView"))) << "the vault did not ask to be set up";
    EXPECT_EQ(shownText(w.waitToSee(QStringLiteral("vault-lock-title"))), QStringLiteral("Set a master password"));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-setup")));

    const QString master = QStringLiteral("journey-master-2026");
    ASSERT_TRUE(typeInto(w, QStringLiteral("vault-lock-first"), master));
    ASSERT_TRUE(typeInto(w, QStringLiteral("vault-lock-second"), master));
    ASSERT_TRUE(w.click(QStringLiteral("vault-lock-primary")));
    QQuickItem *code = w.waitToSee(QStringLiteral("vault-lock-code"), 30000);
    ASSERT_TRUE(code) << "no recovery code; the lock view shows " << textsOf(w, QStringLiteral("vaultLockView")).toStdString();
    const QString recovery = code->property("text").toString();
    EXPECT_FALSE(recovery.isEmpty());
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-recovery-code")));
    ASSERT_TRUE(w.click(QStringLiteral("vault-lock-copy")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return QGuiApplication::clipboard()->text() == recovery; }))
        << "the copy did not reach the clipboard";
    ASSERT_TRUE(w.click(QStringLiteral("vault-lock-primary"))) << "the recovery code cannot be confirmed";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vault-add-button"))) << "the confirmed code did not open the vault";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-empty")));

    // A new entry.
    ASSERT_TRUE(w.click(QStringLiteral("vault-add-button")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vaultAddScreen")));
    // Website holds the keyboard as the page opens: keys typed at once land there.
    w.type(QStringLiteral("forum.example"));
    QQuickItem *website = w.seenOne(QStringLiteral("vault-add-website"));
    ASSERT_TRUE(website);
    ASSERT_EQ(website->property("text").toString(), QStringLiteral("forum.example"))
        << "the keyboard is on " << w.focused().toStdString() << " "
        << (w.window()->activeFocusItem() ? w.window()->activeFocusItem()->metaObject()->className() : "nothing");
    ASSERT_TRUE(typeInto(w, QStringLiteral("vault-add-username"), QStringLiteral("robin")));
    // The password the page generated is kept.
    EXPECT_FALSE(shownText(w.seenOne(QStringLiteral("vault-add-password"))).isEmpty());
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-add")));
    ASSERT_TRUE(w.click(QStringLiteral("vault-add-save")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("vaultAddScreen")); }))
        << "the entry was not saved: " << textsOf(w, QStringLiteral("vaultAddScreen")).toStdString();
    const auto entryRow = [&]() -> QQuickItem * {
        for (QQuickItem *row : w.seen(QStringLiteral("vault-list"))) {
            if (showsText(row, QStringLiteral("forum.example")))
                return row;
        }
        return nullptr;
    };
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return entryRow() != nullptr; }))
        << "the vault shows " << textsOf(w, QStringLiteral("vaultScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-entry")));

    // Locked, then opened with the master password: the entry is there.
    ASSERT_TRUE(w.click(QStringLiteral("vault-lock-button")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vaultLockView"))) << "the vault did not lock";
    EXPECT_FALSE(entryRow());
    EXPECT_EQ(shownText(w.waitToSee(QStringLiteral("vault-lock-title"))), QStringLiteral("Vault locked"));
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-locked")));
    ASSERT_TRUE(typeInto(w, QStringLiteral("vault-lock-first"), master));
    ASSERT_TRUE(w.click(QStringLiteral("vault-lock-primary")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return entryRow() != nullptr; }, 30000))
        << "after the unlock the vault shows " << textsOf(w, QStringLiteral("vaultScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-unlocked")));
    // The search takes a word key by key: "fo" keeps the entry, "fox" leaves none.
    EXPECT_TRUE(typeKeyByKey(w, QStringLiteral("vault-search"), QStringLiteral("fox")))
        << "the search holds \"" << shownText(w.seenOne(QStringLiteral("vault-search"))).toStdString() << "\"";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return entryRow() == nullptr; })) << "\"fox\" still shows the entry";
    eraseKeyByKey(w, 3);
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return entryRow() != nullptr; })) << "the emptied search shows no entry";
    // The entry opens with what was saved.
    ASSERT_TRUE(w.click(seenShowing(w, w.window()->contentItem(), QStringLiteral("vault-row-"), QStringLiteral("forum.example"))));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vaultItemScreen")));
    EXPECT_EQ(shownText(w.waitToSee(QStringLiteral("vault-item-site"))), QStringLiteral("forum.example"));
    EXPECT_TRUE(showsText(w.seenOne(QStringLiteral("vaultItemScreen")), QStringLiteral("robin")))
        << textsOf(w, QStringLiteral("vaultItemScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4g-vault-item")));
    ASSERT_TRUE(tapBack(w));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vaultScreen")));
    // Developer mode stays on for the drive, the next step.
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// The drawn item of the file dialog's list that shows `fileName`.
QQuickItem *fileDialogEntry(const JourneyWindow &w, const QString &fileName)
{
    for (const QString &name : namesUnder(w.window()->contentItem(), [](const QString &n) { return n.startsWith(QStringLiteral("fileDialogDelegate")); })) {
        for (QQuickItem *item : w.seen(name)) {
            if (item->property("fileName").toString() == fileName)
                return item;
        }
    }
    return nullptr;
}

// The file dialog's own window while it shows (the app's dialogs open beside the page, at a
// size of their own), as a window a person meets.
QQuickWindow *fileDialogWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("ostrelFileDialogWindow") && window->isVisible())
            return qobject_cast<QQuickWindow *>(window);
    }
    return nullptr;
}

// The drive's cloud volume: its files listed, a file of the user's Downloads folder uploaded
// through the file dialog (which opens in its own window, in that folder) and listed, a file
// downloaded and saved through the save dialog (its button reads Save), the upload deleted.
TEST_F(FirstStart, Step4h_UploadsDownloadsAndDeletesADriveFile)
{
    JourneyWindow &w = window();
    // Direct transfer needs a second device of the user's: this account gets the cloud volumes.
    postToBackend(QStringLiteral("/__control/drive/p2p"),
                  {{QStringLiteral("email"), QStringLiteral("demo@example.com")}, {QStringLiteral("enabled"), false}});
    // The file the user uploads, in their Downloads folder, where the dialog starts.
    const QString folder = qEnvironmentVariable("HOME") + QStringLiteral("/Downloads");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString uploadName = QStringLiteral("trail-notes.txt");
    {
        QFile notes(folder + QLatin1Char('/') + uploadName);
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("Day 1: the ridge path, 14 km.\nDay 2: down to the lake.\n");
    }
    ASSERT_NO_FATAL_FAILURE(openFromDeveloperScreen(w, QStringLiteral("dev-admin-drive")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("driveScreen"))) << "the drive shows " << describe(shownPage(w)).toStdString();
    QQuickItem *volume = w.waitToSee(QStringLiteral("drive-volume-1"));
    ASSERT_TRUE(volume) << "no volume: " << textsOf(w, QStringLiteral("driveScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4h-drive")));
    ASSERT_TRUE(w.click(volume));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("driveFilesScreen")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("drive-file-10"))) << "the volume lists " << textsOf(w, QStringLiteral("driveFilesScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4h-drive-files")));
#if defined(__SANITIZE_ADDRESS__)
    // Qt 6.4's own file dialog, which a desktop without a platform dialog gets, leaks the
    // textures of its tinted icons, and LeakSanitizer reports them at exit. Sanitizer builds
    // stop before the dialogs; the debug build walks them.
    noteSkip(QStringLiteral("step 4h, the upload and download through Qt's own file dialog (sanitizer build)"));
    ASSERT_NO_FATAL_FAILURE(setDeveloperMode(w, false));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
    return;
#endif

    // The upload: the file dialog opens, the file is picked and opened.
    ASSERT_TRUE(w.click(QStringLiteral("drive-upload")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return fileDialogWindow() != nullptr; })) << "no file dialog window";
    JourneyWindow picker(fileDialogWindow());
    EXPECT_GE(picker.window()->width(), 600);
    QQuickItem *picked = nullptr;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return (picked = fileDialogEntry(picker, uploadName)) != nullptr; }))
        << "the file dialog does not show " << uploadName.toStdString();
    QTest::qWait(300);
    EXPECT_TRUE(picker.screenshot(QStringLiteral("4h-drive-pick")));
    ASSERT_TRUE(picker.click(picked));
    ASSERT_TRUE(picker.click(seenWithText(picker, QStringLiteral("Open")))) << "no Open in the file dialog";
    EXPECT_TRUE(toastSays(w, QStringLiteral("Uploaded ") + uploadName)) << "no toast for the upload";
    QQuickItem *uploaded = nullptr;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return (uploaded = seenShowing(w, w.window()->contentItem(), QStringLiteral("drive-file-"), uploadName)) != nullptr; }))
        << "the upload is not listed: " << textsOf(w, QStringLiteral("driveFilesScreen")).toStdString();
    const QString uploadedId = uploaded->objectName().mid(QStringLiteral("drive-file-").size());
    EXPECT_TRUE(w.screenshot(QStringLiteral("4h-drive-uploaded")));

    // The download: a tap on a file on the node, then the save dialog, which proposes the
    // user's Downloads folder and whose button reads Save.
    const QString savedPath = folder + QStringLiteral("/Welcome.txt");
    QFile::remove(savedPath);
    ASSERT_TRUE(w.click(QStringLiteral("drive-file-10")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] {
        return fileDialogWindow() && JourneyWindow(fileDialogWindow()).seenOne(QStringLiteral("fileNameTextField")) != nullptr;
    })) << "the download offered no save dialog";
    JourneyWindow saver(fileDialogWindow());
    EXPECT_EQ(shownText(saver.seenOne(QStringLiteral("fileNameTextField"))), QStringLiteral("Welcome.txt"));
    QTest::qWait(300);
    EXPECT_TRUE(saver.screenshot(QStringLiteral("4h-drive-save")));
    ASSERT_TRUE(saver.click(seenWithText(saver, QStringLiteral("Save")))) << "no Save in the save dialog";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] {
        QFile saved(savedPath);
        return saved.open(QIODevice::ReadOnly) && saved.readAll().contains("Welcome to Ostrel Drive");
    })) << "the downloaded file was not saved";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] {
        QQuickItem *toast = w.seenOne(QStringLiteral("ostrel.toast"));
        return toast && toast->property("message").toString().startsWith(QStringLiteral("Downloaded Welcome.txt"));
    })) << "no toast for the download";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4h-drive-downloaded")));

    // The upload deleted.
    ASSERT_TRUE(w.click(QStringLiteral("drive-file-delete-") + uploadedId));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return seenWithText(w, QStringLiteral("Delete ") + uploadName + QLatin1Char('?')) != nullptr; }))
        << "the delete asked nothing";
    ASSERT_TRUE(w.click(seenWithText(w, QStringLiteral("Delete"))));
    EXPECT_TRUE(toastSays(w, QStringLiteral("Deleted ") + uploadName)) << "no toast for the delete";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("drive-file-") + uploadedId); })) << "the deleted file is still listed";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4h-drive-deleted")));
    ASSERT_NO_FATAL_FAILURE(setDeveloperMode(w, false));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// A custom alias from the mail screen: created (and copied, as its toast says), listed, copied
// again from its row, switched off and on, and deleted from its sheet.
TEST_F(FirstStart, Step4i_CreatesCopiesSwitchesAndDeletesAMailAlias)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));
    ASSERT_TRUE(w.click(QStringLiteral("settings.row.mail")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("mailScreen")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("mail-aliases"))) << "the mail screen shows " << textsOf(w, QStringLiteral("mailScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4i-mail")));

    ASSERT_TRUE(w.click(QStringLiteral("mail-new")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("mailNewAliasScreen")));
    ASSERT_TRUE(w.click(QStringLiteral("alias-type-custom")));
    ASSERT_TRUE(typeInto(w, QStringLiteral("alias-name"), QStringLiteral("journey.walk")));
    ASSERT_TRUE(typeInto(w, QStringLiteral("alias-label"), QStringLiteral("Hiking club")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return textsOf(w, QStringLiteral("alias-preview")).contains(QStringLiteral("journey.walk@")); }))
        << "the preview shows " << textsOf(w, QStringLiteral("alias-preview")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("4i-mail-new-alias")));
    ASSERT_TRUE(w.click(QStringLiteral("alias-create")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return QGuiApplication::clipboard()->text().startsWith(QStringLiteral("journey.walk@")); }))
        << "the new alias was not copied; the page shows " << textsOf(w, QStringLiteral("mailNewAliasScreen")).toStdString();
    const QString address = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(toastSays(w, QStringLiteral("Created and copied ") + address)) << "no toast for the created alias";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("mailScreen"))) << "the created alias did not lead back to the mail screen";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4i-mail-created")));
    QQuickItem *row = nullptr;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return (row = seenShowing(w, w.window()->contentItem(), QStringLiteral("alias-row-"), QStringLiteral("Hiking club"))) != nullptr; }))
        << "the new alias is not listed: " << textsOf(w, QStringLiteral("mail-aliases")).toStdString();
    const QString id = row->objectName().mid(QStringLiteral("alias-row-").size());

    // Copied from its row: the line under the list names it.
    QGuiApplication::clipboard()->clear();
    ASSERT_TRUE(w.click(QStringLiteral("alias-copy-") + id));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return QGuiApplication::clipboard()->text() == address; }));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return textsOf(w, QStringLiteral("mail-copied")) == QStringLiteral("COPIED · ") + address.toUpper(); }))
        << "the copied line reads " << textsOf(w, QStringLiteral("mail-copied")).toStdString();

    // Off and on again by its state word.
    const QString toggle = QStringLiteral("alias-toggle-") + id;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return textsOf(w, toggle) == QLatin1String("on"); }))
        << "the new alias's switch reads " << textsOf(w, toggle).toStdString();
    ASSERT_TRUE(w.click(toggle));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return textsOf(w, toggle) == QLatin1String("off"); })) << "the alias did not switch off";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4i-mail-off")));
    ASSERT_TRUE(w.click(toggle));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return textsOf(w, toggle) == QLatin1String("on"); })) << "the alias did not switch on";

    // Deleted from its sheet.
    ASSERT_TRUE(w.click(w.seenOne(QStringLiteral("alias-row-") + id)));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("mailAliasSheet"))) << "the row opened no sheet";
    EXPECT_EQ(shownText(w.waitToSee(QStringLiteral("alias-sheet-address"))), address);
    QTest::qWait(300);
    EXPECT_TRUE(w.screenshot(QStringLiteral("4i-mail-sheet")));
    ASSERT_TRUE(w.click(QStringLiteral("alias-sheet-delete")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return seenWithText(w, QStringLiteral("Delete this alias?")) != nullptr; }))
        << "the delete asked nothing";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4i-mail-delete-confirm")));
    ASSERT_TRUE(w.click(seenWithText(w, QStringLiteral("Delete"))));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("mailAliasSheet")); })) << "the sheet stayed";
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("alias-row-") + id); })) << "the deleted alias is still listed";
    EXPECT_TRUE(w.screenshot(QStringLiteral("4i-mail-deleted")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// The app's temporary folder and the service's run folder, where a staged configuration lands.
QStringList foldersOfStagedConfigs()
{
    return {qEnvironmentVariable("TMPDIR"), placed::placedRoot() + QStringLiteral("/run")};
}

TEST_F(QuitConnected, Step1_ACoreThatDiesByItselfLeavesNoServerSecretBehind)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up" << failureOn(w);
    const QByteArray uuid = placed::serverUuidIn(placed::activeCoreConfig(placed::placedRoot()));
    ASSERT_FALSE(uuid.isEmpty()) << "the service holds no configuration with a server uuid";
    const std::vector<pid_t> cores = placed::processesRunning(placed::placedRoot() + QStringLiteral("/mihomo"));
    ASSERT_EQ(cores.size(), 1u);
    ::kill(cores.front(), SIGKILL);
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Connect"); }))
        << "the home did not notice the core's end";
    EXPECT_TRUE(w.screenshot(QStringLiteral("q1-core-died")));
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return placed::filesHolding(foldersOfStagedConfigs(), uuid).isEmpty(); }))
        << "the server's uuid stays in " << placed::filesHolding(foldersOfStagedConfigs(), uuid).join(QStringLiteral(", ")).toStdString();
}

// Connected, the app waits for the driver's SIGTERM and then ends as the program does on
// one: its event loop quits and the interface goes down with the tunnel left up.
TEST_F(QuitConnected, Step2_EndsOnSigtermWithTheTunnelUp)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up again" << failureOn(w);
    ASSERT_FALSE(tunnelPlace(w).isEmpty()) << "the home names no place for the tunnel";
    QFile place(tunnelPlaceFile());
    ASSERT_TRUE(place.open(QIODevice::WriteOnly | QIODevice::Truncate));
    place.write(tunnelPlace(w).toUtf8());
    place.close();
    // The next start measures another server as the fastest: the home must still name the
    // tunnel's own.
    const QString other = tunnelPlace(w).contains(QStringLiteral("Amsterdam")) ? QStringLiteral("de-fra-01")
                                                                             : QStringLiteral("nl-ams-02");
    ASSERT_EQ(postToBackend(QStringLiteral("/__control/vpn/fastest"), {{QStringLiteral("server_id"), other}})
                  .value(QStringLiteral("server_id"))
                  .toString(),
              other);
    platform::TerminationSignals termination;
    ASSERT_TRUE(termination.installed());
    bool received = false;
    QObject::connect(&termination, &platform::TerminationSignals::received, [&received] { received = true; });
    std::printf("[ JOURNEY CONNECTED ]\n");
    std::fflush(stdout);
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return received; }, 60000)) << "no SIGTERM came";
    app.reset();
}

TEST_F(StartAgain, Step5_TheUserIsStillSignedIn)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "the second start did not show the VPN home";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("shellTabBar")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("5-started-again")));
    // The tunnel the run before left up on its SIGTERM is taken over, and goes down on request.
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Disconnect"); }, kConnectWithinMs))
        << "the tunnel left up was not taken over" << failureOn(w);
    // Named by its own server, whatever the fastest pick answers now: since the run before,
    // the demo measures another server as the fastest.
    QFile place(tunnelPlaceFile());
    ASSERT_TRUE(place.open(QIODevice::ReadOnly));
    const QString before = QString::fromUtf8(place.readAll());
    EXPECT_EQ(tunnelPlace(w), before);
    EXPECT_TRUE(w.screenshot(QStringLiteral("5-taken-over")));
    ASSERT_TRUE(disconnectFromHome(w)) << "Disconnect did not bring Connect back" << failureOn(w);
    // A guest's Connect would open the welcome page; a signed-in user's connects.
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up after the restart" << failureOn(w)
                                    << (w.seenOne(QStringLiteral("onboardWelcomeScreen")) ? " (signed out: the welcome page shows)" : "");
    EXPECT_TRUE(disconnectFromHome(w));
    // Every demo server answers again.
    postToBackend(QStringLiteral("/__control/vpn/fastest"), {{QStringLiteral("server_id"), QString()}});
}

// The newest sign-in link the back end printed for `email` that differs from `before`.
QString newSignInLinkFor(const QString &email, const QString &before)
{
    QString link;
    JourneyWindow::waitUntil([&] { return (link = signInLinkFor(email)) != before; });
    return link != before ? link : QString();
}

// A guest on the VPN home signs in as `email` with the link from the mail, up to the link's
// paste; the caller checks where it lands.
void signInAgainWithTheMail(JourneyWindow &w, const QString &email)
{
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Connect"); }));
    // A tap that lands while the sign-out is still settling opens nothing, or a page the
    // settling sign-out closes again: a person taps again once the home is back.
    bool welcome = false;
    for (int tap = 0; tap < 4 && !welcome; ++tap) {
        ASSERT_TRUE(w.waitToSee(QStringLiteral("vpn-connect-button")));
        ASSERT_TRUE(w.click(QStringLiteral("vpn-connect-button")));
        welcome = w.waitToSee(QStringLiteral("onboardWelcomeScreen"), kSeeWithinMs / 4) != nullptr;
        if (welcome) {
            JourneyWindow::waitUntil([] { return false; }, 1500);
            welcome = w.waitToSee(QStringLiteral("onboardWelcomeScreen"), 500) != nullptr;
        }
    }
    ASSERT_TRUE(welcome) << "Connect as a guest did not open the welcome page";
    if (w.waitToSee(QStringLiteral("desktop-qr-use-email"), 3000)) {
        ASSERT_TRUE(w.click(QStringLiteral("desktop-qr-use-email")));
    }
    const QString before = signInLinkFor(email);
    QQuickItem *field = w.waitToSee(QStringLiteral("welcome-email"));
    ASSERT_TRUE(field);
    ASSERT_TRUE(w.click(field->property("field").value<QQuickItem *>()));
    QTest::keyClick(w.window(), Qt::Key_A, Qt::ControlModifier);
    w.type(email);
    QQuickItem *send = w.waitToSee(QStringLiteral("welcome-send"));
    ASSERT_TRUE(send && JourneyWindow::waitUntil([&] { return send->isEnabled(); }));
    ASSERT_TRUE(w.click(send));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("welcome-paste"))) << "no sign of the sent link";
    const QString link = newSignInLinkFor(email, before);
    ASSERT_FALSE(link.isEmpty()) << "the back end printed no new sign-in link";
    QGuiApplication::clipboard()->setText(link);
    ASSERT_TRUE(w.click(QStringLiteral("welcome-paste")));
}

// A second installation of the app beside this one, with data directories of its own: it
// shows its QR panel, and the code it shows is typed here, at Settings, Devices, Link a
// device, Enter code; then it signs itself in. The two runs meet in a folder: the second
// writes its code there.
void linkASecondDevice(JourneyWindow &w)
{
    const QString root = placed::placedRoot();
    const QString meeting = root + QStringLiteral("/second-device");
    for (const char *dir : {"/data", "/home"})
        ASSERT_TRUE(QDir().mkpath(meeting + QLatin1String(dir)));
    QFile::remove(meeting + QStringLiteral("/code"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("OSTREL_DATA_DIR"), meeting + QStringLiteral("/data"));
    env.insert(QStringLiteral("HOME"), meeting + QStringLiteral("/home"));
    env.insert(QStringLiteral("OSTREL_SECOND_DEVICE_DIR"), meeting);
    QProcess second;
    QString said;
    QObject::connect(&second, &QProcess::readyRead, [&] { said += QString::fromUtf8(second.readAll()); });
    second.setProcessEnvironment(env);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.setWorkingDirectory(root);
    second.start(root + QStringLiteral("/ostrel"), {QStringLiteral("--gtest_filter=SecondDevice.*")});
    ASSERT_TRUE(second.waitForStarted(10000)) << "the second device did not start";

    QString code;
    ASSERT_TRUE(JourneyWindow::waitUntil(
        [&] {
            QFile file(meeting + QStringLiteral("/code"));
            if (file.open(QIODevice::ReadOnly))
                code = QString::fromUtf8(file.readAll()).trimmed();
            return !code.isEmpty() || second.state() == QProcess::NotRunning;
        },
        60000) && !code.isEmpty())
        << "the second device showed no code:\n" << said.toStdString();

    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));
    ASSERT_TRUE(w.click(QStringLiteral("settings.row.devices")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("devicesScreen")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("6-devices")));
    ASSERT_TRUE(w.click(QStringLiteral("devices.link.action")));
    if (w.waitToSee(QStringLiteral("deviceLinkScanScreen"), 5000)) {
        // The first visit explains the camera in a tip, which OK closes.
        if (w.waitToSee(QStringLiteral("devices.scan.tipOk"), 3000)) {
            EXPECT_TRUE(w.screenshot(QStringLiteral("6-link-scan-tip")));
            ASSERT_TRUE(w.click(QStringLiteral("devices.scan.tipOk")));
            ASSERT_TRUE(JourneyWindow::waitUntil([&] { return !w.seenOne(QStringLiteral("devices.scan.tipOk")); }));
        }
        EXPECT_TRUE(w.screenshot(QStringLiteral("6-link-scan")));
        ASSERT_TRUE(w.click(QStringLiteral("devices.scan.enterInstead")));
    }
    ASSERT_TRUE(w.waitToSee(QStringLiteral("deviceLinkScreen"))) << "Enter code opened no code page";
    ASSERT_TRUE(typeInto(w, QStringLiteral("devices.link.codeInput"), code));
    EXPECT_TRUE(w.screenshot(QStringLiteral("6-link-code")));
    ASSERT_TRUE(w.click(QStringLiteral("devices.link.continue")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("deviceLinkConfirmScreen"))) << "the code " << code.toStdString() << " led nowhere";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("devices.link.approve")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("6-link-confirm")));
    ASSERT_TRUE(w.click(QStringLiteral("devices.link.approve")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("devices.link.done")))
        << "the approval did not finish: " << textsOf(w, QStringLiteral("deviceLinkConfirmScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("6-link-done")));

    // The second device signs itself in and ends its run.
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return second.state() == QProcess::NotRunning; }, 90000))
        << "the second device did not finish:\n" << said.toStdString();
    said += QString::fromUtf8(second.readAll());
    EXPECT_TRUE(second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0)
        << "the second device failed:\n" << said.toStdString();
    ASSERT_TRUE(w.click(QStringLiteral("devices.link.done")));
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.vpn")));
}

// Settings, Delete account: the deletion is scheduled and the user signed out; signing in
// again shows the pending page, whose Cancel lands on home.
void deleteTheAccountAndCancel(JourneyWindow &w)
{
    ASSERT_TRUE(openTabRoot(w, QStringLiteral("tab.settings")));
    ASSERT_TRUE(w.click(QStringLiteral("settings.row.deleteAccount")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("deleteAccountScreen")));
    // The confirmation field sits below the list of what goes and what stays.
    QQuickItem *confirm = w.scrollToSee(QStringLiteral("delete-account-confirm"));
    ASSERT_TRUE(confirm) << "no confirmation field on the page";
    ASSERT_TRUE(w.click(confirm->property("field").value<QQuickItem *>()));
    w.type(QStringLiteral("DELETE"));
    EXPECT_TRUE(w.screenshot(QStringLiteral("7-delete-account")));
    ASSERT_TRUE(w.click(QStringLiteral("delete-account-button")));
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return seenWithText(w, QStringLiteral("Delete your account?")) != nullptr; }))
        << "the delete asked nothing";
    EXPECT_TRUE(w.screenshot(QStringLiteral("7-delete-confirm")));
    ASSERT_TRUE(w.click(seenWithText(w, QStringLiteral("Delete"))));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("delete-account-done")))
        << "no scheduled page: " << textsOf(w, QStringLiteral("deleteAccountScreen")).toStdString();
    EXPECT_TRUE(w.screenshot(QStringLiteral("7-delete-scheduled")));
    ASSERT_TRUE(w.click(QStringLiteral("delete-account-done")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "Done did not lead home";

    signInAgainWithTheMail(w, QStringLiteral("demo@example.com"));
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(w.waitToSee(QStringLiteral("deletionPendingScreen"))) << "signing in again did not show the pending deletion";
    EXPECT_TRUE(w.screenshot(QStringLiteral("7-deletion-pending")));
    ASSERT_TRUE(w.click(QStringLiteral("deletion-pending-cancel")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "Cancel did not land on home";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("shellTabBar")));
    EXPECT_FALSE(w.seenOne(QStringLiteral("deletionPendingScreen")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("7-deletion-cancelled")));
}

TEST_F(StartAgain, Step6_LinksASecondDevice) { linkASecondDevice(window()); }

TEST_F(StartAgain, Step7_DeletesTheAccountAndCancelsAtTheNextSignIn) { deleteTheAccountAndCancel(window()); }

// The run the driver starts for its soak, after a sign-in.
class Soak : public Placed {};

// The requests the back end has had on `path` with `method`, from its request log.
int backendRequests(const QString &method, const QString &path)
{
    QNetworkAccessManager manager;
    QNetworkReply *reply = manager.get(QNetworkRequest(QUrl(qEnvironmentVariable("OSTREL_WEB_ORIGIN") + QStringLiteral("/__control/requests"))));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    int found = 0;
    for (const QJsonValue entry : QJsonDocument::fromJson(reply->readAll()).array()) {
        if (entry[QStringLiteral("method")].toString() == method && entry[QStringLiteral("path")].toString() == path)
            ++found;
    }
    reply->deleteLater();
    return found;
}

// The processor time this process has used, in seconds.
double processorSeconds()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Eleven minutes connected: more than two usage periods. Each minute it prints the usage
// reports and reads so far and the app's share of one processor core over that minute.
TEST_F(Soak, StaysConnectedElevenMinutesWithAReportPerPeriod)
{
    const QString usage = QStringLiteral("/api/me/vpn/usage");
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up" << failureOn(w);
    const int reportsBefore = backendRequests(QStringLiteral("POST"), usage);
    const int readsBefore = backendRequests(QStringLiteral("GET"), usage);
    const double start = processorSeconds();
    double last = start;
    int minutes = 0;
    QEventLoop connected;
    QTimer minute;
    QObject::connect(&minute, &QTimer::timeout, [&] {
        const double now = processorSeconds();
        ++minutes;
        std::printf("[ SOAK ] minute %d: %d usage reports, %d usage reads, processor %.1f %% of a core\n", minutes,
                    backendRequests(QStringLiteral("POST"), usage) - reportsBefore,
                    backendRequests(QStringLiteral("GET"), usage) - readsBefore, (now - last) / 60 * 100);
        std::fflush(stdout);
        last = now;
        if (minutes == 11)
            connected.quit();
    });
    minute.start(60000);
    connected.exec();
    minute.stop();
    const double used = processorSeconds() - start;
    EXPECT_EQ(connectLabel(w), QLatin1String("Disconnect")) << "the tunnel went down" << failureOn(w);
    EXPECT_LE(backendRequests(QStringLiteral("POST"), usage) - reportsBefore, 2) << "interim reports while connected";

    ASSERT_TRUE(disconnectFromHome(w)) << "Disconnect did not bring Connect back" << failureOn(w);
    // The final report, then the app goes on running.
    EXPECT_TRUE(JourneyWindow::waitUntil([&] { return backendRequests(QStringLiteral("POST"), usage) - reportsBefore == 3; }));
    QTest::qWait(10000);
    const int reports = backendRequests(QStringLiteral("POST"), usage) - reportsBefore;
    std::printf("[ SOAK ] after the disconnect: %d usage reports, %d usage reads; processor %.1f s in 11 minutes (%.2f %% of a core)\n",
                reports, backendRequests(QStringLiteral("GET"), usage) - readsBefore, used, used / 660 * 100);
    EXPECT_LE(reports, 3);
    EXPECT_TRUE(w.seenOne(QStringLiteral("vpnHomeScreen")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("soak-disconnected")));
}

// The VPN home left on show, not connected and connected, each for a span (60 s, or
// OSTREL_HOME_AT_REST_SECONDS) with the app's window active, then with another window active over
// it: the processor time the app took, in seconds a minute. Worth running on a real display
// with a window manager (scripts/measure-home-cpu); offscreen every window counts as shown.
class HomeAtRest : public Placed {};

TEST_F(HomeAtRest, ProcessorTimeWatchedAndBehindAnotherWindow)
{
    JourneyWindow &w = window();
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    const int span = qEnvironmentVariableIsSet("OSTREL_HOME_AT_REST_SECONDS") ? qEnvironmentVariableIntValue("OSTREL_HOME_AT_REST_SECONDS") : 60;
    QRasterWindow other;
    other.setTitle(QStringLiteral("Another window"));
    other.setGeometry(w.window()->geometry().adjusted(40, 40, -40, -40));
    const auto measure = [&](const char *state, bool watched) {
        if (watched) {
            other.hide();
            w.window()->requestActivate();
        } else {
            other.show();
            other.requestActivate();
        }
        const bool active = JourneyWindow::waitUntil([&] { return watched ? w.window()->isActive() : other.isActive(); }, 5000);
        QTest::qWait(2000);
        const double start = processorSeconds();
        QTest::qWait(span * 1000);
        const double perMinute = (processorSeconds() - start) * 60 / span;
        std::printf("[ HOME AT REST ] %s, %s: %.1f s of processor a minute (%.1f %% of a core)%s\n", state,
                    watched ? "its window active" : "another window active", perMinute, perMinute / 60 * 100,
                    active ? "" : " (the window manager did not move the focus)");
        std::fflush(stdout);
    };
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Connect"); }));
    measure("not connected", true);
    EXPECT_TRUE(w.screenshot(QStringLiteral("home-at-rest-not-connected")));
    measure("not connected", false);
    w.window()->requestActivate();
    ASSERT_TRUE(connectFromHome(w)) << "the tunnel did not come up" << failureOn(w);
    measure("connected", true);
    EXPECT_TRUE(w.screenshot(QStringLiteral("home-at-rest-connected")));
    measure("connected", false);
    ASSERT_TRUE(disconnectFromHome(w)) << "Disconnect did not bring Connect back" << failureOn(w);
}

// The second device of step 6: another installation's first start, on its own data.
class SecondDevice : public Placed {};

TEST_F(SecondDevice, ShowsItsQrPanelAndSignsItselfIn)
{
    JourneyWindow &w = window();
    const QString meeting = qEnvironmentVariable("OSTREL_SECOND_DEVICE_DIR");
    ASSERT_FALSE(meeting.isEmpty());
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen"))) << "the second device did not start on the VPN home";
    ASSERT_TRUE(JourneyWindow::waitUntil([&] { return connectLabel(w) == QLatin1String("Connect"); }));
    ASSERT_TRUE(w.click(QStringLiteral("vpn-connect-button")));
    ASSERT_TRUE(w.waitToSee(QStringLiteral("desktop-qr-sign-in"))) << "the welcome page shows no QR panel";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("desktop-qr-image"))) << "the QR panel shows no code";
    QString code;
    ASSERT_TRUE(JourneyWindow::waitUntil([&] {
        QQuickItem *shown = w.seenOne(QStringLiteral("desktop-qr-code"));
        code = shown ? shown->property("text").toString().trimmed() : QString();
        return !code.isEmpty();
    }));
    QTest::qWait(300);
    EXPECT_TRUE(w.screenshot(QStringLiteral("6-second-device-qr")));
    {
        QFile file(meeting + QStringLiteral("/code.tmp"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(code.toUtf8());
    }
    ASSERT_TRUE(QFile::rename(meeting + QStringLiteral("/code.tmp"), meeting + QStringLiteral("/code")));

    ASSERT_TRUE(JourneyWindow::waitUntil(
        [&] { return w.seenOne(QStringLiteral("shellTabBar")) && !w.seenOne(QStringLiteral("onboardWelcomeScreen")); }, 90000))
        << "the second device did not sign itself in";
    ASSERT_TRUE(w.waitToSee(QStringLiteral("vpnHomeScreen")));
    EXPECT_TRUE(w.screenshot(QStringLiteral("6-second-device-signed-in")));
}

}  // namespace
