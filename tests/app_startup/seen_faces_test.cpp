/*
 * Checks how the app remembers the font faces it has shown, so that a later run can build them
 * ahead. One test covers the pure merge of shown and kept lists. The other drives a real window
 * and router: a page change leads to a list in the preferences, which is then fed to the preparing
 * step as a new start would do. Faces travel as QFont strings throughout, and both halves meet
 * only in the preferences entry.
 */
#include "app/seen_faces.h"

#include "core/platform/preferences_store.h"
#include "core/router/router.h"
#include "ui/ostrel/primitives/ostrel_text.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace ostrel;

namespace {

// The family comes from the app's own text style, so the string has the form the preferences hold.
QString sansFace(qreal size, int weight)
{
    return ui::OstrelText::sans(Qt::black, size, std::nullopt, 0, weight).font().toString();
}

// Whether the faces list the sans face at this size and weight.
bool listsSans(const QStringList &faces, int size, int weight)
{
    // Compares parsed fields, not whole strings, so other attributes in the stored string cannot
    // make the match fail.
    const QString family = ui::OstrelText::sans(Qt::black, size).font().family();
    return std::any_of(faces.begin(), faces.end(), [&](const QString &face) {
        QFont font;
        return font.fromString(face) && font.family() == family && font.pixelSize() == size && font.weight() == weight;
    });
}

}  // namespace

TEST(SeenFaces, TheNewestComeFirstWithoutRepeatsUpToTheMost)
{
    struct Case {
        QStringList shown, kept, merged;
    };
    // In the third case "b" is both shown and kept: it appears once, at its shown place, giving b,
    // c, a. The last case shows that repeats within the kept list collapse too.
    const Case cases[] = {
        {{"b", "a"}, {}, {"b", "a"}},
        {{"c"}, {"a", "b"}, {"c", "a", "b"}},
        {{"b", "c"}, {"a", "b"}, {"b", "c", "a"}},
        {{}, {"a", "a", "b"}, {"a", "b"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(app::mergedSeenFaces(c.shown, c.kept), c.merged) << c.shown.join(',').toStdString();
    QStringList many;
    for (int i = 0; i < app::kMostSeenFaces + 10; ++i)
        many.append(QString::number(i));
    const QStringList merged = app::mergedSeenFaces({QStringLiteral("new")}, many);
    ASSERT_EQ(merged.size(), app::kMostSeenFaces);
    EXPECT_EQ(merged.first(), QStringLiteral("new"));
    // The new face takes one place, so the numbers 0 to kMostSeenFaces - 2 fill the rest and the
    // oldest drop off.
    EXPECT_EQ(merged.last(), QString::number(app::kMostSeenFaces - 2));
}

// A page opened after the first frame adds its faces once the window settles, and a later run
// builds them one a turn of the event loop.
TEST(SeenFaces, APageOpenedLaterIsKeptAndBuiltAhead)
{
    QTemporaryDir dir;
    auto prefs = std::make_shared<platform::PreferencesStore>(dir.filePath(QStringLiteral("p.json")));
    core::RouterConfig config;
    config.routes = {core::Route{.path = QStringLiteral("/a"), .page = QStringLiteral("A")},
                     core::Route{.path = QStringLiteral("/b"), .page = QStringLiteral("B")}};
    core::Router router(std::move(config));
    router.go(QStringLiteral("/a"));

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Window {
            width: 200; height: 100
            property alias label: label
            Text { id: label; text: "Calls"; font.family: "serif"; font.pixelSize: 12 }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    auto *label = root->property("label").value<QQuickItem *>();

    // Declared after the window and router, so it is destroyed before them.
    QObject context;
    app::keepSeenFaces(&context, *window, router, prefs);
    const QString key = QString::fromLatin1(app::kSeenFacesKey);
    // The page the router opened shows a face of its own.
    label->setProperty("font", ui::OstrelText::sans(Qt::black, 27, std::nullopt, 0, 700).font());
    router.push(QStringLiteral("/b"));
    // Runs the event loop for half a second, which must be too short for the window to count as
    // settled.
    QTest::qWait(500);
    EXPECT_FALSE(prefs->getStringList(key)) << "kept before the window settled";
    ASSERT_TRUE(QTest::qWaitFor([&] { return prefs->getStringList(key).has_value(); }, 5000));
    EXPECT_TRUE(listsSans(*prefs->getStringList(key), 27, 700)) << prefs->getStringList(key)->join('\n').toStdString();

    // Kept faces already built at the start are skipped; the others are built one a turn.
    static_cast<void>(prefs->setStringList(key, {sansFace(27, 700), sansFace(31, 500), sansFace(33, 600)}));
    QObject later;
    app::prepareSeenFaces(&later, *prefs, {sansFace(27, 700)});
    // The timer is a child of the context while faces remain to be built; its disappearance marks
    // the end of the work.
    const auto *turns = later.findChild<QTimer *>();
    ASSERT_TRUE(turns);
    EXPECT_TRUE(QTest::qWaitFor([&] { return later.findChild<QTimer *>() == nullptr; }, 2000));
}
