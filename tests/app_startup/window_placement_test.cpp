#include "app/window_placement.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

using ostrel::app::WindowPlacement;

namespace {

std::string text(const QRect &r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// Free areas of common screens under a 32 px panel at the top.
const QRect kLaptop(0, 32, 1366, 736);     // 1366x768
const QRect kSmall(0, 32, 1280, 688);      // 1280x720
const QRect kDesktop(0, 32, 1600, 968);    // 1600x1000
const QRect kRightScreen(1600, 0, 1920, 1080);

TEST(WindowPlacement, TheFirstWindowFitsTheScreenAndAStoredOneComesBackWhereItStillFits)
{
    struct Case {
        const char *name;
        QList<QRect> available;
        std::optional<QRect> stored;
        QRect expected;
    };
    const Case cases[] = {
        // The phone size where there is room, else as tall as the free area lets it be (the
        // desktop's title bar above it included), centred.
        {"a large screen keeps 420x860", {kDesktop}, std::nullopt, QRect(590, 106, 420, 860)},
        {"a 1366x768 laptop", {kLaptop}, std::nullopt, QRect(473, 72, 420, 696)},
        {"a 1280x720 screen", {kSmall}, std::nullopt, QRect(430, 72, 420, 648)},
        {"never below the minimum", {QRect(0, 0, 320, 480)}, std::nullopt, QRect(0, 40, 360, 600)},
        {"no screen at all", {}, std::nullopt, QRect(0, 0, 420, 860)},
        // What the user gave it, on the screen that holds its centre.
        {"the stored place", {kDesktop}, QRect(100, 200, 500, 700), QRect(100, 200, 500, 700)},
        {"the stored place on the second screen", {kDesktop, kRightScreen}, QRect(2000, 100, 800, 900),
         QRect(2000, 100, 800, 900)},
        {"a stored size too tall for this screen shrinks to it", {kLaptop}, QRect(10, 80, 420, 860),
         QRect(10, 72, 420, 696)},
        {"a stored place partly off the screen moves inside it", {kSmall}, QRect(1000, 300, 420, 600),
         QRect(860, 120, 420, 600)},
        {"a stored place on a screen that is gone opens on the primary", {kLaptop}, QRect(3000, 100, 420, 700),
         QRect(473, 72, 420, 696)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(WindowPlacement::initialGeometry(c.available, c.stored)), text(c.expected)) << c.name;
}

TEST(WindowPlacement, TheStoredPlaceIsReadBackAndOddValuesAreNone)
{
    QTemporaryDir dir;
    ostrel::platform::PreferencesStore prefs(dir.filePath(QStringLiteral("p.json")));
    EXPECT_FALSE(WindowPlacement::stored(prefs));
    ASSERT_TRUE(WindowPlacement::store(prefs, QRect(12, 34, 500, 700)));
    // Written to the file (through its atomic rename), read by the next run.
    ostrel::platform::PreferencesStore again(dir.filePath(QStringLiteral("p.json")));
    EXPECT_EQ(WindowPlacement::stored(again), QRect(12, 34, 500, 700));
    for (const char *odd : {"", "1,2,3", "a,b,c,d", "0,0,100,100", "1,2,3,4,5"}) {
        ASSERT_TRUE(prefs.setString(QString::fromLatin1(WindowPlacement::kStoredKey), QString::fromLatin1(odd)));
        EXPECT_FALSE(WindowPlacement::stored(prefs)) << odd;
    }
}

// The place the user gives the window is kept for the next run, only while it is an ordinary
// window; a maximised one leaves the last ordinary place stored.
TEST(WindowPlacement, TheKeeperStoresTheOrdinaryWindowsPlace)
{
    QTemporaryDir dir;
    auto prefs = std::make_shared<ostrel::platform::PreferencesStore>(dir.filePath(QStringLiteral("p.json")));
    QQuickWindow window;
    window.setGeometry(QRect(40, 60, 420, 700));
    window.show();
    ostrel::app::WindowPlacementKeeper keeper(&window, prefs);
    window.setGeometry(QRect(120, 90, 500, 720));
    keeper.keep();
    EXPECT_EQ(WindowPlacement::stored(*prefs), QRect(120, 90, 500, 720));
    window.setWindowStates(Qt::WindowMaximized);
    window.setGeometry(QRect(0, 0, 1366, 768));
    keeper.keep();
    EXPECT_EQ(WindowPlacement::stored(*prefs), QRect(120, 90, 500, 720));
    // Written through the store's atomic replace: the next run reads it from the file.
    EXPECT_EQ(WindowPlacement::stored(ostrel::platform::PreferencesStore(dir.filePath(QStringLiteral("p.json")))),
              QRect(120, 90, 500, 720));
}

// A window the user maximised opens maximised at the next start, over the ordinary place it
// goes back to; once ordinary again, it opens ordinary.
TEST(WindowPlacement, AMaximisedWindowComesBackMaximised)
{
    QTemporaryDir dir;
    auto prefs = std::make_shared<ostrel::platform::PreferencesStore>(dir.filePath(QStringLiteral("p.json")));
    EXPECT_FALSE(WindowPlacement::maximized(*prefs));
    QQuickWindow window;
    window.setGeometry(QRect(40, 60, 420, 700));
    window.show();
    ostrel::app::WindowPlacementKeeper keeper(&window, prefs);
    window.setWindowStates(Qt::WindowMaximized);
    keeper.keep();
    EXPECT_TRUE(WindowPlacement::maximized(ostrel::platform::PreferencesStore(dir.filePath(QStringLiteral("p.json")))));
    // Minimised from there, it still comes back maximised.
    window.setWindowStates(Qt::WindowMaximized | Qt::WindowMinimized);
    keeper.keep();
    EXPECT_TRUE(WindowPlacement::maximized(*prefs));
    window.setWindowStates(Qt::WindowNoState);
    window.setGeometry(QRect(120, 90, 500, 720));
    keeper.keep();
    EXPECT_FALSE(WindowPlacement::maximized(*prefs));
    EXPECT_EQ(WindowPlacement::stored(*prefs), QRect(120, 90, 500, 720));
}

// Qt hides the window before the app quits: a place the user gave it just before quitting,
// within the moment the keeper waits for the user to stop, is still what the next start gets.
TEST(WindowPlacement, APlaceGivenJustBeforeAQuitIsKept)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("p.json"));
    auto prefs = std::make_shared<ostrel::platform::PreferencesStore>(file);
    QQuickWindow window;
    window.setGeometry(QRect(40, 60, 420, 700));
    window.show();
    ostrel::app::WindowPlacementKeeper keeper(&window, prefs);
    keeper.keep();
    QTimer::singleShot(0, &window, [&window] {
        window.setGeometry(QRect(200, 120, 520, 740));
        QTimer::singleShot(100, &window, [&window] {
            window.close();
            QCoreApplication::quit();
        });
    });
    QTimer::singleShot(5000, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(WindowPlacement::stored(ostrel::platform::PreferencesStore(file)), QRect(200, 120, 520, 740));
}

}  // namespace
