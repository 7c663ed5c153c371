#include "qt_print.h"
#include "qml_harness.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

// The icons and flag badges against small committed images. OSTREL_UPDATE_GOLDEN=1 writes them
// anew (then look at them before committing). A few pixels may differ by a little: the software
// renderer's antialiasing is not bit-exact across library versions.
namespace {

constexpr int kChannelTolerance = 24;
constexpr double kPixelShare = 0.01;

// Draws the scene and loads its golden image; false when the golden image was written anew.
bool renderWithGolden(QmlHarness &harness, const QByteArray &qml, const QString &name, QImage &actual, QImage &golden)
{
    EXPECT_TRUE(harness.show(qml)) << harness.warnings().join('\n').toStdString();
    actual = harness.grab().convertToFormat(QImage::Format_ARGB32);
    EXPECT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    const QString path = QDir(QStringLiteral(OSTREL_UI_GOLDEN_DIR)).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("OSTREL_UPDATE_GOLDEN") == 1) {
        EXPECT_TRUE(actual.save(path));
        return false;
    }
    golden = QImage(path).convertToFormat(QImage::Format_ARGB32);
    EXPECT_FALSE(golden.isNull()) << "missing " << path.toStdString();
    return !golden.isNull();
}

// Pixels of the area that differ from a plain colour: what is drawn there.
int inkOf(const QImage &image, const QRect &area, const QColor &background)
{
    QImage plain(area.size(), QImage::Format_ARGB32);
    plain.fill(background);
    return differingPixels(image.copy(area), plain, kChannelTolerance);
}

// The scene as a whole, and its named items on a plain background one by one, each with room
// for antialiasing well below what it draws: one item left out or drawn wrong never hides in
// the share of the whole picture. Also checks that blanking each item is caught.
void expectEachItemMatchesGolden(QmlHarness &harness, const QByteArray &qml, const QString &name,
                                 const QColor &background, const QStringList &items)
{
    QImage actual, golden;
    if (!renderWithGolden(harness, qml, name, actual, golden))
        return;
    const int differingInAll = differingPixels(actual, golden, kChannelTolerance);
    EXPECT_LE(differingInAll, int(actual.width() * actual.height() * kPixelShare))
        << name.toStdString() << ": " << differingInAll << " pixels differ";
    const QRect picture = actual.rect();
    for (const QString &item : items) {
        QQuickItem *found = findNamedItem(harness.window()->contentItem(), item);
        ASSERT_TRUE(found) << item.toStdString();
        const QRect area = found->mapRectToScene(QRectF(0, 0, found->width(), found->height())).toAlignedRect() & picture;
        const int ink = inkOf(golden, area, background);
        ASSERT_GT(ink, 8) << name.toStdString() << ": " << item.toStdString() << " draws almost nothing";
        const int allowed = ink / 4;
        const int differing = differingPixels(actual.copy(area), golden.copy(area), kChannelTolerance);
        EXPECT_LE(differing, allowed) << name.toStdString() << ": " << item.toStdString() << " differs in " << differing
                                      << " pixels";
        if (differing > allowed)
            actual.save(QDir::temp().filePath(name + QStringLiteral("-actual.png")));
        QImage blank = actual.copy(area);
        blank.fill(background);
        EXPECT_GT(differingPixels(blank, golden.copy(area), kChannelTolerance), allowed) << item.toStdString();
    }
}

// The icon grid: one 32 px cell per icon on a plain background.
constexpr int kIconCell = 32;
constexpr int kIconColumns = 8;
constexpr int kIconCount = 40;
const QColor kIconBackground(0xF6, 0xF4, 0xEE);

QRect iconCell(int icon)
{
    return QRect((icon % kIconColumns) * kIconCell, (icon / kIconColumns) * kIconCell, kIconCell, kIconCell);
}

// Pixels of the cell that differ from the plain background: the icon's ink.
int inkOf(const QImage &image, const QRect &cell) { return inkOf(image, cell, kIconBackground); }

// The icons whose cell differs from the golden one in more than `allowed` pixels.
QList<int> iconsThatDiffer(const QImage &actual, const QImage &golden, int allowed)
{
    QList<int> differing;
    for (int icon = 0; icon < kIconCount; ++icon) {
        if (differingPixels(actual.copy(iconCell(icon)), golden.copy(iconCell(icon)), kChannelTolerance) > allowed)
            differing.append(icon);
    }
    return differing;
}

std::string numbers(const QList<int> &list)
{
    std::string out;
    for (int n : list)
        out += (out.empty() ? "" : " ") + std::to_string(n);
    return out;
}

TEST(Golden, Icons)
{
    QmlHarness harness;
    QImage actual, golden;
    if (renderWithGolden(harness, R"(
        import QtQuick
        import Ostrel.Ui
        Rectangle {
            width: 8 * 32; height: 5 * 32; color: "#F6F4EE"
            Grid {
                columns: 8
                Repeater {
                    model: 40
                    Item {
                        required property int index
                        width: 32; height: 32
                        OstrelIcon { x: 4; y: 4; name: index; size: 24; color: "#0A0A0A" }
                    }
                }
            }
        }
    )", QStringLiteral("icons"), actual, golden)) {
        // Compared icon by icon, with room for antialiasing well below the ink of the
        // smallest icon, so that one missing or wrong icon never passes.
        int smallestInk = kIconCell * kIconCell;
        int smallest = 0;
        for (int icon = 0; icon < kIconCount; ++icon) {
            const int ink = inkOf(golden, iconCell(icon));
            if (ink < smallestInk) {
                smallestInk = ink;
                smallest = icon;
            }
        }
        const int allowed = smallestInk / 4;
        RecordProperty("smallestIconInk", smallestInk);
        ASSERT_GT(smallestInk, 8) << "icon " << smallest << " draws almost nothing";
        const QList<int> differing = iconsThatDiffer(actual, golden, allowed);
        EXPECT_TRUE(differing.isEmpty()) << "icons that differ: " << numbers(differing);
        if (!differing.isEmpty())
            actual.save(QDir::temp().filePath(QStringLiteral("icons-actual.png")));

        // The check itself: the smallest icon left out is caught.
        QImage missing = actual.copy();
        for (int y = iconCell(smallest).top(); y <= iconCell(smallest).bottom(); ++y)
            for (int x = iconCell(smallest).left(); x <= iconCell(smallest).right(); ++x)
                missing.setPixelColor(x, y, kIconBackground);
        EXPECT_EQ(numbers(iconsThatDiffer(missing, golden, allowed)), std::to_string(smallest));
    }
    // Scaled by the shorter side, anchored top-left, stroke in grid units.
    const QByteArray scaling = R"(
        import QtQuick
        import Ostrel.Ui
        Rectangle {
            width: 100; height: 40; color: "white"
            OstrelIcon { objectName: "shield"; width: 40; height: 24; name: OstrelIconName.Shield; color: "#FF4200" }
            OstrelIcon { objectName: "check"; x: 44; size: 12; name: OstrelIconName.Check; strokeWidth: 3; color: "#0A0A0A" }
            OstrelIcon { objectName: "play"; x: 60; size: 36; name: OstrelIconName.Play; color: "#1AA886" }
        }
    )";
    expectEachItemMatchesGolden(harness, scaling, QStringLiteral("icon-scaling"), Qt::white,
                                {QStringLiteral("shield"), QStringLiteral("check"), QStringLiteral("play")});
}

TEST(Golden, FlagBadges)
{
    const QByteArray flags = R"(
        import QtQuick
        import Ostrel.Ui
        Rectangle {
            width: 260; height: 48; color: "#0B0D10"
            OstrelTheme.tokens: OstrelTokenSets.dark
            Row {
                x: 6; y: 6; spacing: 6
                EsimFlag { objectName: "gb"; countries: ["GB"]; width: 30; height: 22; radius: 3 }
                EsimFlag { objectName: "pr"; countries: ["PR"]; width: 30; height: 22; radius: 3 }
                EsimFlag { objectName: "jp"; countries: ["JP"]; width: 22; height: 22; radius: 11 }
                EsimFlag { objectName: "fr-de"; countries: ["FR", "DE"]; width: 40; height: 20; radius: 2 }
                EsimFlag { objectName: "fr-jp"; countries: ["FR", "JP"]; width: 52; height: 20; radius: 2 }
                EsimFlag { objectName: "de-regional"; countries: ["DE"]; regional: true; width: 36; height: 36; radius: 3 }
            }
        }
    )";
    QmlHarness harness;
    expectEachItemMatchesGolden(harness, flags, QStringLiteral("flags"), QColor(0x0B, 0x0D, 0x10),
                                {QStringLiteral("gb"), QStringLiteral("pr"), QStringLiteral("jp"), QStringLiteral("fr-de"),
                                 QStringLiteral("fr-jp"), QStringLiteral("de-regional")});
    // The flag images ship: a country's badge is its image, not the emoji in its place.
    EXPECT_FALSE(QImage(QStringLiteral(":/assets/flags/gb.png")).isNull());
    // The round badge is clipped to its radius: its corners show the background.
    const QImage actual = harness.grab().convertToFormat(QImage::Format_ARGB32);
    QQuickItem *jp = findNamedItem(harness.window()->contentItem(), QStringLiteral("jp"));
    ASSERT_TRUE(jp);
    const QRect round = jp->mapRectToScene(QRectF(0, 0, jp->width(), jp->height())).toAlignedRect();
    EXPECT_EQ(actual.pixelColor(round.topLeft()), QColor(0x0B, 0x0D, 0x10));
    EXPECT_NE(actual.pixelColor(round.center()), QColor(0x0B, 0x0D, 0x10));
}

// The shared engine goes before the application does.
struct EngineShutdown : ::testing::Environment {
    void TearDown() override { QmlHarness::shutdownEngine(); }
};
const auto *const kEngineShutdown = ::testing::AddGlobalTestEnvironment(new EngineShutdown);

}  // namespace
