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

void expectMatchesGolden(QmlHarness &harness, const QByteArray &qml, const QString &name)
{
    ASSERT_TRUE(harness.show(qml)) << harness.warnings().join('\n').toStdString();
    const QImage actual = harness.grab().convertToFormat(QImage::Format_ARGB32);
    ASSERT_TRUE(harness.warnings().isEmpty()) << harness.warnings().join('\n').toStdString();
    const QString path = QDir(QStringLiteral(OSTREL_UI_GOLDEN_DIR)).filePath(name + QStringLiteral(".png"));
    if (qEnvironmentVariableIntValue("OSTREL_UPDATE_GOLDEN") == 1) {
        ASSERT_TRUE(actual.save(path));
        return;
    }
    const QImage golden(path);
    ASSERT_FALSE(golden.isNull()) << "missing " << path.toStdString();
    const int differing = differingPixels(actual, golden, kChannelTolerance);
    EXPECT_LE(differing, int(actual.width() * actual.height() * kPixelShare))
        << name.toStdString() << ": " << differing << " pixels differ; actual saved beside it";
    if (differing > int(actual.width() * actual.height() * kPixelShare))
        actual.save(QDir::temp().filePath(name + QStringLiteral("-actual.png")));
}

TEST(Golden, Icons)
{
    QmlHarness harness;
    expectMatchesGolden(harness, R"(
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
    )", QStringLiteral("icons"));
    // Scaled by the shorter side, anchored top-left, stroke in grid units.
    expectMatchesGolden(harness, R"(
        import QtQuick
        import Ostrel.Ui
        Rectangle {
            width: 100; height: 40; color: "white"
            OstrelIcon { width: 40; height: 24; name: OstrelIconName.Shield; color: "#FF4200" }
            OstrelIcon { x: 44; size: 12; name: OstrelIconName.Check; strokeWidth: 3; color: "#0A0A0A" }
            OstrelIcon { x: 60; size: 36; name: OstrelIconName.Play; color: "#1AA886" }
        }
    )", QStringLiteral("icon-scaling"));
}

TEST(Golden, FlagBadges)
{
    QmlHarness harness;
    expectMatchesGolden(harness, R"(
        import QtQuick
        import Ostrel.Ui
        Rectangle {
            width: 260; height: 48; color: "#0B0D10"
            OstrelTheme.tokens: OstrelTokenSets.dark
            Row {
                x: 6; y: 6; spacing: 6
                EsimFlag { countries: ["GB"]; width: 30; height: 22; radius: 3 }
                EsimFlag { countries: ["PR"]; width: 30; height: 22; radius: 3 }
                EsimFlag { countries: ["JP"]; width: 22; height: 22; radius: 11 }
                EsimFlag { countries: ["FR", "DE"]; width: 40; height: 20; radius: 2 }
                EsimFlag { countries: ["FR", "JP"]; width: 52; height: 20; radius: 2 }
                EsimFlag { countries: ["DE"]; regional: true; width: 36; height: 36; radius: 3 }
            }
        }
    )", QStringLiteral("flags"));
}

// The shared engine goes before the application does.
struct EngineShutdown : ::testing::Environment {
    void TearDown() override { QmlHarness::shutdownEngine(); }
};
const auto *const kEngineShutdown = ::testing::AddGlobalTestEnvironment(new EngineShutdown);

}  // namespace
