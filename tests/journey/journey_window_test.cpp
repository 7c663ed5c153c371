#include "journey_window.h"

#include <qml_harness.h>

#include <QPointer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace ostrel::journey {
namespace {

// A list of 60 rows of 50 px in a 300 px window, scrolled to `contentY`, with `more` beside it
// (which names the rows' repeater `repeater`).
QByteArray listOfRows(int contentY, const QByteArray &more = {})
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
        contentY: )") + QByteArray::number(contentY) + QByteArrayLiteral(R"(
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
)") + more + QByteArrayLiteral("}\n");
}

// The list reloaded `reloads` times, 100 ms apart, each reload destroying its rows and making
// new ones of the same names, as a page does when its data comes again; with `comesBack` false
// the rows are gone after the first.
QByteArray reloadingList(int reloads, bool comesBack)
{
    return listOfRows(0, QByteArrayLiteral(R"(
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
)"));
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

// A row named in a tap is looked for in the lists as a person scrolls for it, wherever the list
// was left: above the window's top (a list left at its end) or below its bottom.
TEST_F(JourneyTap, ARowScrolledOutOfTheWindowIsScrolledToAndTapped)
{
    struct Case {
        int contentY;
        const char *row;
    };
    for (const Case &c : {Case{2700, "row-0"}, Case{2700, "row-30"}, Case{0, "row-59"}}) {
        SCOPED_TRACE(c.row);
        QmlHarness harness;
        QQuickItem *root = harness.show(listOfRows(c.contentY));
        ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
        JourneyWindow window(harness.window());
        EXPECT_TRUE(window.click(QString::fromLatin1(c.row)));
        EXPECT_EQ(root->property("tapped").toString(), QLatin1String(c.row));
    }
}

class JourneyTexts : public ::testing::Test {
public:
    static void TearDownTestSuite() { QmlHarness::shutdownEngine(); }
};

// Texts that run into each other are told; texts laid apart, elided within their width, or
// scrolled out of their list are not.
TEST_F(JourneyTexts, OnlyTextsDrawnOverEachOtherOverlap)
{
    const struct {
        const char *name;
        const char *texts;
        QStringList overlapping;
    } cases[] = {
        {"a label longer than its column, under its value",
         R"(Text { width: 40; text: "refresh_token" } Text { x: 40; text: "value" })",
         {QStringLiteral("\"refresh_token\" / \"value\"")}},
        {"the same label elided", R"(Text { width: 40; elide: Text.ElideRight; text: "refresh_token" } Text { x: 40; text: "value" })", {}},
        {"a right-aligned action over a header",
         R"(Text { width: 160; text: "SMART · AUTO-PICK LOWEST LATENCY" }
            Text { width: 160; horizontalAlignment: Text.AlignRight; text: "TEST SPEED" })",
         {QStringLiteral("\"SMART · AUTO-PICK LOWEST LATENCY\" / \"TEST SPEED\"")}},
        {"the header wrapped above the action",
         R"(Text { id: header; width: 100; wrapMode: Text.Wrap; text: "SMART · AUTO-PICK LOWEST LATENCY" }
            Text { y: header.height; width: 300; horizontalAlignment: Text.AlignRight; text: "TEST SPEED" })", {}},
        {"a row scrolled out of its list, under the text below the list",
         R"(Flickable { width: 300; height: 40; clip: true; contentY: 60; contentHeight: 200
                Text { y: 10; text: "scrolled away" } }
            Text { y: 45; text: "below the list" })", {}},
        {"a header running under an action's icon",
         R"(Text { width: 160; text: "SMART · AUTO-PICK LOWEST LATENCY" } Item { x: 100; width: 20; height: 20
            OstrelIcon { name: OstrelIconName.Zap; size: 12 } })",
         {QStringLiteral("\"SMART · AUTO-PICK LOWEST LATENCY\" / an icon")}},
        {"actions behind the opaque front of a row",
         R"(Text { text: "Delete" } Text { text: "on" } Rectangle { width: 300; height: 30; color: "white" })", {}},
        {"a hidden text", R"(Text { text: "first" } Text { visible: false; text: "second" })", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QmlHarness harness;
        QQuickItem *root = harness.show(QByteArrayLiteral("import QtQuick\nimport Ostrel.Ui\nItem { width: 300; height: 200\n") + c.texts +
                                        QByteArrayLiteral("\n}"));
        ASSERT_TRUE(root) << harness.warnings().join('\n').toStdString();
        EXPECT_EQ(overlappingTexts(root), c.overlapping);
    }
}

}  // namespace
}  // namespace ostrel::journey
