/*
 * Checks the view of a Router that QML binds to: properties with change signals, plus one list
 * model for the root stack and one for each branch. Tests navigate through RouterState and read
 * the models back, or count the model signals to see that pages which stay keep their rows. The
 * last test does the same from a QML object, with the state set as a context property.
 */
#include "core/router/router_state.h"
#include "test_routes.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <gtest/gtest.h>

using namespace ostrel::core;
using namespace ostrel::core::test;

namespace {

// Counts the change signals of one model from the moment it is attached; the counts add up and are
// never reset. The lambdas capture this, so the object must not be copied or moved, and the model
// must not signal once it is gone.
struct ModelEvents {
    int inserted = 0, removed = 0, changed = 0, reset = 0;

    explicit ModelEvents(PageStackModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::rowsInserted, [this] { ++inserted; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, [this] { ++removed; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, [this] { ++changed; });
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++reset; });
    }
};

class RouterStateTest : public ::testing::Test {
protected:
    // The order matters: the router's config calls back into routes and state points at router, so
    // members are built in this order and destroyed in reverse.
    TestRoutes routes;
    Router router{routes.config()};
    RouterState state{&router};

    QStringList keys(PageStackModel *model) const
    {
        QStringList out;
        for (int row = 0; row < model->count(); ++row)
            out.append(model->get(row).value(QStringLiteral("key")).toString());
        return out;
    }
};

TEST_F(RouterStateTest, ShowsTheRootStackTheBranchesAndTheTop)
{
    int locationChanges = 0, branchChanges = 0, canPopChanges = 0;
    QObject::connect(&state, &RouterState::locationChanged, [&] { ++locationChanges; });
    QObject::connect(&state, &RouterState::branchIndexChanged, [&] { ++branchChanges; });
    QObject::connect(&state, &RouterState::canPopChanged, [&] { ++canPopChanges; });

    state.go(QStringLiteral("/vpn/locations?x=1"));
    EXPECT_EQ(state.location(), QStringLiteral("/vpn/locations"));
    EXPECT_EQ(state.uri(), QStringLiteral("/vpn/locations?x=1"));
    EXPECT_EQ(state.branchIndex(), 0);
    EXPECT_TRUE(state.canPop());
    // The root stack has a single row, the shell; the pages inside it are found in the branch
    // models.
    ASSERT_EQ(state.pages()->count(), 1);
    EXPECT_TRUE(state.pages()->get(0).value(QStringLiteral("shell")).toBool());
    ASSERT_EQ(state.branches().size(), 3);
    auto *vpn = state.branches().at(0).value<PageStackModel *>();
    ASSERT_EQ(vpn, state.branch(0));
    const QModelIndex top = vpn->index(1);
    EXPECT_EQ(vpn->data(top, PageStackModel::NameRole), QStringLiteral("Locations"));
    EXPECT_EQ(vpn->data(top, PageStackModel::QueryParamsRole).toMap().value(QStringLiteral("x")), QStringLiteral("1"));
    EXPECT_EQ(vpn->roleNames().value(PageStackModel::ComponentRole), QByteArray("component"));

    state.goBranch(2);
    EXPECT_EQ(state.location(), QStringLiteral("/settings"));
    EXPECT_FALSE(state.canPop());
    EXPECT_EQ(state.branch(0)->count(), 2) << "the hidden branch keeps its stack";
    // Both navigations change all three: go enters branch 0 with two pages and canPop turns true,
    // then goBranch shows one page in branch 2 and canPop turns false.
    EXPECT_EQ((std::tuple{locationChanges, branchChanges, canPopChanges}), (std::tuple{2, 2, 2}));

    // An unknown location leaves the shell, which empties the branch models; switching branches
    // above did not.
    state.go(QStringLiteral("/nope"));
    EXPECT_EQ(state.error(), QStringLiteral("no page for /nope"));
    EXPECT_EQ(state.branchIndex(), -1);
    EXPECT_EQ(state.branch(0)->count(), 0);
}

TEST_F(RouterStateTest, UpdatesKeepThePagesThatStay)
{
    PageStackModel *esim = state.branch(1);
    state.go(QStringLiteral("/esim"));
    // Attached after the first navigation, so its inserted row is not counted.
    ModelEvents events(esim);
    const QStringList before = keys(esim);

    state.go(QStringLiteral("/esim/owned/A1"));  // the first page stays, one is added
    EXPECT_EQ(keys(esim).first(), before.first());
    EXPECT_EQ((std::tuple{events.inserted, events.removed, events.changed, events.reset}), (std::tuple{1, 0, 0, 0}));

    state.go(QStringLiteral("/esim/owned/A1?qr=1"));  // same pages, new query: rows change in place
    // Both rows change because Esim under Owned carries the query too. The 1 is still the
    // insertion from the step before.
    EXPECT_EQ((std::tuple{events.inserted, events.removed, events.changed}), (std::tuple{1, 0, 2}));

    EXPECT_TRUE(state.pop());
    EXPECT_EQ((std::tuple{events.inserted, events.removed, events.reset}), (std::tuple{1, 1, 0}));
    EXPECT_EQ(esim->count(), 1);
}


TEST(RouterStateQml, QmlReadsTheStacksAndNavigates)
{
    TestRoutes routes;
    Router router(routes.config());
    // Declared before the engine, so the state outlives the QML that refers to it.
    RouterState state(&router);
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("router"), &state);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property string seen
            Component.onCompleted: {
                router.go("/vpn/locations")
                router.push("/vpn/byo/n1", {name: "Mine"})
                const vpn = router.branches[router.branchIndex]
                seen = [router.location, router.pages.get(0).shell, vpn.count,
                        vpn.get(2).pathParams.nodeId, vpn.get(2).extra.name, router.canPop].join("|")
                router.pop()
                router.goBranch(2)
            }
        })", QUrl());
    // Component.onCompleted runs inside create(), so all the navigation is over when it returns.
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << qPrintable(component.errorString());
    // go lays down VpnHome and Locations, and push adds ByoManage as row 2, hence the count of 3
    // and the index in vpn.get(2).
    EXPECT_EQ(object->property("seen").toString(), QStringLiteral("/vpn/byo/n1|true|3|n1|Mine|true"));
    EXPECT_EQ(router.uri(), QStringLiteral("/settings"));
    // The QML popped ByoManage before it switched, so the hidden branch kept the two pages from
    // go.
    EXPECT_EQ(namesOf(router.branchPages(0)), split("VpnHome,Locations"));
}

}  // namespace
