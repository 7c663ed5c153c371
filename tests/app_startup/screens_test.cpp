#include "core/platform/app_lifecycle.h"
#include "app/bootstrap.h"
#include "app/ostrel_app.h"
#include "app/window_placement.h"
#include "async_test_support.h"
#include "core/platform/in_memory_secure_store.h"
#include "core/platform/well_known_dirs.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/settings/presentation/language_screen_model.h"
#include "features/update/application/app_update_controller.h"
#include "qml_message_log.h"
#include "test_backend.h"
#include "ui/ostrel/primitives/ostrel_text.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <algorithm>

using namespace ostrel;
using namespace ostrel::app;

namespace {

void collectItems(QQuickItem *item, QList<QQuickItem *> &out)
{
    out.append(item);
    for (QQuickItem *child : item->childItems())
        collectItems(child, out);
}

// The whole interface against the test back end: the window, the router's pages and the
// shell, drawn offscreen. Screenshots go to screens/ in the test's build directory.
class Screens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.start({QStringLiteral("--demo")}));
        qputenv("OSTREL_API_HOSTS", backend.baseUrl().toString().toUtf8());
        platform::WellKnownDirs::setBaseOverride(dir.path());
        ostrel::testing::QmlMessageLog::install();
    }
    // The interface over a start-up that found no session.
    void startApp()
    {
        StartupResult startup{.prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("p.json"))),
                              .secureStore = std::make_shared<platform::InMemorySecureStore>()};
        runtime = std::make_unique<AppRuntime>(startup, ApiTransport::build(startup.prefs), QmlStart::begin());
        window = runtime->window();
        ASSERT_TRUE(window);
    }
    void TearDown() override
    {
        runtime.reset();
        ostrel::testing::QmlMessageLog::uninstall();
        platform::WellKnownDirs::setBaseOverride({});
        qunsetenv("OSTREL_API_HOSTS");
    }

    // The visible item of that name, once it is drawn.
    QQuickItem *shown(const char *objectName)
    {
        QQuickItem *found = nullptr;
        const bool ok = QTest::qWaitFor(
            [&] {
                QList<QQuickItem *> items;
                collectItems(window->contentItem(), items);
                for (QQuickItem *item : items) {
                    if (item->objectName() == QLatin1String(objectName) && item->isVisible() && item->width() > 0) {
                        found = item;
                        return true;
                    }
                }
                return false;
            },
            10000);
        return ok ? found : nullptr;
    }
    // The toolkit's popups (dialogs, sheets) that are open in the window.
    QList<QQuickItem *> openPopups()
    {
        QList<QQuickItem *> items;
        collectItems(window->contentItem(), items);
        items.removeIf([](QQuickItem *item) { return !item->inherits("QQuickPopupItem") || !item->isVisible(); });
        return items;
    }
    void screenshot(const QString &name)
    {
        QDir().mkpath(QStringLiteral("screens"));
        EXPECT_TRUE(window->grabWindow().save(QStringLiteral("screens/%1.png").arg(name)));
    }

    ostrel::testing::TestBackend backend;
    QTemporaryDir dir;
    std::unique_ptr<AppRuntime> runtime;
    QQuickWindow *window = nullptr;
};

// One interface per process: the QML singletons belong to the engine of the first one.
TEST_F(Screens, TheShellTheSignInPagesAndTheUnavailablePageDrawWithoutQmlWarnings)
{
    // What former runs left: a staged tunnel configuration and the old destination log.
    const QString temp = dir.filePath(QStringLiteral("tmp"));
    const QString staleTunnel = temp + QStringLiteral("/ostrel-mihomo-old");
    const QString netlog = platform::WellKnownDirs::applicationSupport() + QStringLiteral("/netlog");
    ASSERT_TRUE(QDir().mkpath(staleTunnel + QStringLiteral("/inner")) && QDir().mkpath(netlog));
    const QByteArray formerTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.toUtf8());
    startApp();
    core::Router &router = runtime->root().router();
    ASSERT_TRUE(shown("shellPage")) << router.uri().toStdString();
    EXPECT_EQ(router.uri().toStdString(), "/home");
    ASSERT_TRUE(shown("shellTabBar"));
    ASSERT_TRUE(shown("vpnHomeScreen"));  // the VPN tab shows the home screen
    screenshot(QStringLiteral("shell_home"));

    // On common screens (a 32 px panel at the top, the title bar above the window) the first
    // window and its tab bar lie inside the screen; each is saved as the screen would show it.
    for (const QSize screen : {QSize(1366, 768), QSize(1280, 720), QSize(1600, 1000)}) {
        const QRect free(0, 32, screen.width(), screen.height() - 32);
        const QRect placed = WindowPlacement::initialGeometry({free}, std::nullopt);
        window->setGeometry(placed);
        QQuickItem *bar = shown("shellTabBar");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->contentItem()->height() == placed.height(); }, 2000))
            << window->contentItem()->height();
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->mapToScene(QPointF(0, bar->height())).y() <= placed.height(); }, 2000));
        const qreal barBottom = placed.y() + bar->mapToScene(QPointF(0, bar->height())).y();
        EXPECT_LE(barBottom, screen.height()) << screen.width() << "x" << screen.height();
        EXPECT_GE(placed.top() - WindowPlacement::kFrameAllowance, free.top());
        QImage shot(screen, QImage::Format_RGB32);
        shot.fill(QColor(0x30, 0x34, 0x3a));
        QPainter painter(&shot);
        painter.fillRect(QRect(0, 0, screen.width(), 32), QColor(0x10, 0x12, 0x14));  // the panel
        painter.fillRect(QRect(placed.x(), placed.y() - 30, placed.width(), 30), QColor(0x55, 0x5a, 0x60));  // title bar
        painter.drawImage(placed.topLeft(), window->grabWindow());
        painter.end();
        QDir().mkpath(QStringLiteral("screens"));
        EXPECT_TRUE(shot.save(QStringLiteral("screens/screen_%1x%2.png").arg(screen.width()).arg(screen.height())));
    }
    // Wider than a phone, the pages and the tab bar stay a centred column.
    window->setGeometry(QRect(0, 0, 1400, 900));
    QQuickItem *column = shown("appColumn");
    ASSERT_TRUE(column);
    ASSERT_TRUE(QTest::qWaitFor([&] { return column->mapToScene(QPointF()).x() > 0; }, 2000));
    EXPECT_EQ(column->width(), WindowPlacement::kMaximumColumnWidth);
    EXPECT_EQ(column->mapToScene(QPointF()).x(), (1400 - WindowPlacement::kMaximumColumnWidth) / 2);
    EXPECT_EQ(shown("shellTabBar")->width(), WindowPlacement::kMaximumColumnWidth);
    screenshot(QStringLiteral("shell_home_wide"));
    window->setGeometry(QRect(0, 0, 420, 860));
    ASSERT_TRUE(QTest::qWaitFor([&] { return column->width() == 420 && shown("shellTabBar")->width() == 420; }, 2000));

    // The current branch stands above the tab bar, and takes its room while the keyboard is open.
    QQuickItem *shellPage = shown("shellPage");
    QQuickItem *tabBar = shown("shellTabBar");
    QQuickItem *homeStack = shown("branchPageStack");
    ASSERT_TRUE(homeStack);
    EXPECT_EQ(homeStack->mapToScene(QPointF(0, homeStack->height())).y(), tabBar->mapToScene(QPointF()).y());
    EXPECT_EQ(homeStack->width(), shellPage->width());
    runtime->root().shell()->setKeyboardInset(300);
    EXPECT_FALSE(tabBar->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return homeStack->height() == shellPage->height(); }, 2000))  // at the next layout
        << homeStack->height();
    runtime->root().shell()->setKeyboardInset(0);
    EXPECT_TRUE(tabBar->isVisible());

    // A toast that a page's view model raises through its page shows in the window.
    QQuickItem *page = shown("shellPage");
    ASSERT_NE(ui::showOstrelToast(page, QStringLiteral("Saved to your devices"), ui::OstrelToastKind::Success), -1);
    QQuickItem *toast = shown("ostrel.toast");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->property("message").toString(), QStringLiteral("Saved to your devices"));
    EXPECT_GT(toast->mapToScene(QPointF()).y(), window->height() / 2.0);  // at the bottom,
    EXPECT_EQ(toast->mapToScene(QPointF(0, toast->height())).y(), tabBar->mapToScene(QPointF()).y() - 8);  // above the tab bar
    screenshot(QStringLiteral("shell_toast"));
    // The feature switches were asked for after the first frame.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto &request : backend.requests()) {
                if (request.value("path", std::string()) == "/api/availability")
                    return true;
            }
            return false;
        },
        10000));

    // Both go once the first frame is drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(staleTunnel) && !QFileInfo::exists(netlog); }, 5000));
    formerTemp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", formerTemp);

    // The locale names' glyphs stand behind the sans face from the first frame on.
    const QString arabicNames = settings::endonymFamily(QStringLiteral("\u0627\u0644\u0639\u0631\u0628\u064a\u0629"));
    EXPECT_FALSE(arabicNames.isEmpty());
    EXPECT_TRUE(QFont::substitutes(ui::OstrelFonts::sansFamily()).contains(arabicNames, Qt::CaseInsensitive))
        << QFont::substitutes(ui::OstrelFonts::sansFamily()).join(", ").toStdString();

    // The faces of the first frame are kept for the next start to build ahead.
    const std::optional<QStringList> faces =
        platform::PreferencesStore(dir.filePath(QStringLiteral("p.json"))).getStringList(QString::fromLatin1(kFirstFrameFacesKey));
    ASSERT_TRUE(faces);
    const QFont headline = ui::OstrelText::sans(Qt::black, 28, std::nullopt, 0, 700).font();
    EXPECT_TRUE(std::any_of(faces->begin(), faces->end(), [&](const QString &face) {
        QFont font;
        return font.fromString(face) && font.family() == headline.family() && font.pixelSize() == 28 && font.weight() == 700;
    })) << faces->join('\n').toStdString();

    // A guest: the welcome and registration pages.
    router.go(QStringLiteral("/settings/language"));
    EXPECT_EQ(router.uri().toStdString(), "/onboard/welcome");
    ASSERT_TRUE(shown("onboardWelcomeScreen"));
    screenshot(QStringLiteral("onboard_welcome"));
    router.go(QStringLiteral("/onboard/register"));
    ASSERT_TRUE(shown("registrationDeclarationScreen"));

    // Signed in, with a session the back end knows: the redirect moves on by itself.
    const ostrel::testing::BackendSession session = backend.createSession(QStringLiteral("screens@example.com"));
    api::MobileAuthBundle bundle;
    bundle.userId = session.userId;
    bundle.email = QStringLiteral("screens@example.com");
    bundle.tokens.accessToken = session.accessToken;
    bundle.tokens.refreshToken = session.refreshToken;
    QCoro::waitFor(runtime->container().read(auth::magicLinkSessionProvider)->signIn(bundle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return router.uri() == QStringLiteral("/home"); }, 5000)) << router.uri().toStdString();

    router.go(QStringLiteral("/vault"));  // not granted
    EXPECT_EQ(router.uri().toStdString(), "/unavailable");
    ASSERT_TRUE(shown("featureUnavailablePage"));
    ASSERT_TRUE(shown("featureUnavailableBack"));
    screenshot(QStringLiteral("feature_unavailable"));

    // Its button goes home: nothing lies under it in its branch.
    QQuickItem *back = shown("featureUnavailableBack");
    QTest::mouseClick(window, Qt::LeftButton, {}, back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    EXPECT_TRUE(QTest::qWaitFor([&] { return router.uri() == QStringLiteral("/home"); }, 5000));

    router.go(QStringLiteral("/settings/language"));
    ASSERT_TRUE(shown("languageScreen"));
    runtime->root().shell()->tapTab(int(ShellTab::Affiliate));
    EXPECT_EQ(router.uri().toStdString(), "/affiliate");
    screenshot(QStringLiteral("shell_affiliate"));

    // Over every page, the update gate: the card while a newer version is out, then the notice
    // once this one is no longer supported.
    const auto versionsAre = [&](const char *latest, const char *minimum) {
        const nlohmann::json body{{"platform", "linux"}, {"latest", latest}, {"min_supported", minimum}, {"force_update", false}};
        const auto reply = backend.call("POST", QStringLiteral("/__control/app-version"), QByteArray::fromStdString(body.dump()),
                                        {{"Content-Type", "application/json"}});
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        ostrel::testing::waitOrThrow(runtime->container().notifier(update::appUpdateControllerProvider)->check());
    };
    versionsAre("99.0.0", "0.1.0");
    ASSERT_TRUE(shown("updateAvailableCard"));
    ASSERT_TRUE(shown("updateAvailable.action"));
    screenshot(QStringLiteral("shell_update_card"));
    // Every Tab stop is seen while the card shows: its ring inside the window, none under the card.
    {
        QQuickItem *card = shown("updateAvailableCard");
        const QRectF cardBox = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        window->requestActivate();
        QStringList hidden;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *stop = window->activeFocusItem();
            if (!stop || stop == window->contentItem())
                continue;
            const QRectF ring = stop->mapRectToScene(QRectF(-3, -3, stop->width() + 6, stop->height() + 6));
            const bool onCard = card->isAncestorOf(stop);
            if (!QRectF(0, 0, window->width(), window->height()).contains(ring) || (!onCard && ring.intersects(cardBox)))
                hidden.append(QStringLiteral("%1 %2").arg(QString::fromLatin1(stop->metaObject()->className()), stop->objectName()));
        }
        EXPECT_TRUE(hidden.isEmpty()) << hidden.join('\n').toStdString();
    }
    // A sheet open when the update becomes forced does not stay usable above the notice.
    router.go(QStringLiteral("/settings"));
    QQuickItem *settingsPage = shown("settingsScreen");
    ASSERT_TRUE(settingsPage);
    ASSERT_TRUE(QMetaObject::invokeMethod(settingsPage, "openResetSheet"));
    ASSERT_TRUE(shown("settings.resetSheet"));
    ASSERT_FALSE(openPopups().isEmpty());
    versionsAre("99.0.0", "99.0.0");
    ASSERT_TRUE(shown("updateRequiredScreen"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return openPopups().isEmpty(); }, 5000)) << openPopups().size();
    screenshot(QStringLiteral("update_required"));
    // Each is built again, with its gate, when it shows again.
    versionsAre("99.0.0", "0.1.0");
    ASSERT_TRUE(shown("updateAvailable.action"));

    const QStringList logged = ostrel::testing::QmlMessageLog::messages();
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();

    // Ctrl+Q closes the window, as its close button does.
    window->requestActivate();
    QTest::keyClick(window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
}

}  // namespace
