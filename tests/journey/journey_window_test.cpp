#include "journey_window.h"

#include <qml_harness.h>

#include <QPointer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace ostrel::journey {
namespace {

// A list of 60 rows that reloads `reloads` times, 100 ms apart, each reload destroying its rows
// and making new ones of the same names, as a page does when its data comes again; with
// `comesBack` false the rows are gone after the first.
QByteArray reloadingList(int reloads, bool comesBack)
{
    return QByteArrayLiteral(R"(
import QtQuick
Item {
    id: root
    width: 400; height: 300
    property string tapped
    Flickable {
        anchors.fill: parent
        contentHeight: rows.height
        // A list that stops where the wheel leaves it: the test is about rows, not momentum.
        flickDeceleration: 20000
        Column {
            id: rows
            width: parent.width
            Repeater {
                id: repeater
                model: 60
                delegate: Rectangle {
                    required property int index
                    objectName: "row-" + index
                    width: 400; height: 50
                    color: index % 2 ? "#eeeeee" : "#ffffff"
                    MouseArea { anchors.fill: parent; onClicked: root.tapped = parent.objectName }
                }
            }
        }
    }
    Timer {
        property int left: )") + QByteArray::number(reloads) + QByteArrayLiteral(R"(
        interval: 100; repeat: true; running: true
        onTriggered: {
            repeater.model = 0
            if ()") + (comesBack ? "true" : "false") + QByteArrayLiteral(R"()
                repeater.model = 60
            if (--left <= 0)
                stop()
        }
    }
}
)");
}

QQuickItem *named(QQuickItem *root, const QString &name) { return findNamedItem(root, name); }

// The rows a reload destroyed are freed with the shared engine, before the run ends.
class JourneyTap : public ::testing::Test {
public:
    static void TearDownTestSuite() { QmlHarness::shutdownEngine(); }
};

TEST_F(JourneyTap, ARowRebuiltWhileTheListScrollsIsFoundAgainAndTapped)
{
    QmlHarness harness;
    QQuickItem *root = harness.show(reloadingList(8, true));
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    JourneyWindow window(harness.window());
    QQuickItem *row = named(root, QStringLiteral("row-40"));
    ASSERT_TRUE(row);
    const QPointer<QQuickItem> first(row);
    EXPECT_TRUE(window.click(row));
    EXPECT_EQ(root->property("tapped").toString(), QStringLiteral("row-40"));
    EXPECT_TRUE(first.isNull());  // the row tapped was one the list made again
}

TEST_F(JourneyTap, ARowThatIsGoneForGoodFailsTheStepAndSaysWhich)
{
    QmlHarness harness;
    QQuickItem *root = harness.show(reloadingList(1, false));
    ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
    JourneyWindow window(harness.window());
    QQuickItem *row = named(root, QStringLiteral("row-40"));
    ASSERT_TRUE(row);
    bool tapped = true;
    EXPECT_NONFATAL_FAILURE(tapped = window.click(row), "the row \"row-40\" went away");
    EXPECT_FALSE(tapped);
    EXPECT_TRUE(root->property("tapped").toString().isEmpty());
}

}  // namespace
}  // namespace ostrel::journey
