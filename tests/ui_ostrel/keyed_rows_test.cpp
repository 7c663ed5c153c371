#include "ui/ostrel/keyed_rows.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel::ui {
namespace {

struct Row {
    enum Role { KeyRole = Qt::UserRole + 1 };
    QString key;
    int v = 0;
    bool operator==(const Row &) const = default;
    QVariant value(int role) const { return role == KeyRole ? QVariant(key) : QVariant(v); }
    static QHash<int, QByteArray> roleNames() { return {{KeyRole, "key"}}; }
};

QList<Row> rowsOf(const QString &keys)
{
    QList<Row> out;
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append(Row{key});
    return out;
}

QList<Row> numbered(int from, int to, int step = 1)
{
    QList<Row> out;
    for (int i = from; i < to; i += step)
        out.append(Row{QString::number(i)});
    return out;
}

// A change becomes as few steps as it takes: neighbours removed or inserted together in one
// step each, a change of too many steps (a search keeping scattered rows of thousands) one
// reset; the rows end as asked either way.
TEST(KeyedRows, ChangesInRunsOrAsOneReset)
{
    struct Case {
        const char *what;
        QList<Row> before;
        QList<Row> after;
        int removed;
        int inserted;
        int moved;
        int reset;
    };
    const std::vector<Case> cases{
        {"a run removed", rowsOf("a b c d e"), rowsOf("a e"), 1, 0, 0, 0},
        {"two runs inserted", rowsOf("a d"), rowsOf("a b c d e f"), 0, 2, 0, 0},
        {"the first rows", {}, numbered(0, 5000), 0, 1, 0, 0},
        {"removed and inserted", rowsOf("a b c"), rowsOf("x a c y"), 1, 2, 0, 0},
        {"a move", rowsOf("a b c"), rowsOf("c a b"), 0, 0, 1, 0},
        {"every other of thousands", numbered(0, 5000), numbered(0, 5000, 2), 0, 0, 0, 1},
        {"another folder", numbered(0, 5000), numbered(5000, 9000), 1, 1, 0, 0},
        {"a few of thousands kept", numbered(0, 5000), numbered(0, 5000, 37), 0, 0, 0, 1},
        {"all gone", numbered(0, 5000), {}, 1, 0, 0, 0},
    };
    for (const Case &c : cases) {
        KeyedRows<Row> model;
        model.update(c.before);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.update(c.after);
        EXPECT_EQ(removed.size(), c.removed) << c.what;
        EXPECT_EQ(inserted.size(), c.inserted) << c.what;
        EXPECT_EQ(moved.size(), c.moved) << c.what;
        EXPECT_EQ(reset.size(), c.reset) << c.what;
        EXPECT_EQ(model.rows(), c.after) << c.what;
    }
}

// Rows that keep their keys in place signal only the runs of rows that changed.
TEST(KeyedRows, ChangedRowsInRuns)
{
    KeyedRows<Row> model;
    model.update({{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.update({{"a", 1}, {"b", 1}, {"c", 0}, {"d", 1}});
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), 1);
    EXPECT_EQ(changed[1][0].value<QModelIndex>().row(), 3);
    EXPECT_EQ(changed[1][1].value<QModelIndex>().row(), 3);
}

// Runs of removals reach the view front to back, and the count is told only when it changes.
TEST(KeyedRows, RemovalsFrontToBackAndTheCountOnlyWhenItChanges)
{
    KeyedRows<Row> model;
    model.update(rowsOf("a b c d e f"));
    QStringList told;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex &, int from, int to) { told << QStringLiteral("-%1..%2").arg(from).arg(to); });
    QSignalSpy counted(&model, &KeyedRowsModel::countChanged);
    model.update(rowsOf("a c f"));
    EXPECT_EQ(told, (QStringList{QStringLiteral("-1..1"), QStringLiteral("-2..3")}));
    EXPECT_EQ(model.rows(), rowsOf("a c f"));
    EXPECT_EQ(counted.size(), 1);
    model.update({{"a", 1}, {"c", 0}, {"f", 0}});
    EXPECT_EQ(counted.size(), 1);
}

// One row is set or found by its key; a key given twice starts the list over.
TEST(KeyedRows, SetsOneRowFindsItsKeyAndTakesNumberedKeys)
{
    KeyedRows<Row> model;
    model.update(rowsOf("a b c"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model.indexOf(QStringLiteral("c")), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("z")), -1);
    model.setRow(1, Row{"b"});    // the same: nothing
    model.setRow(1, Row{"b", 5});
    model.setRow(7, Row{"x"});    // out of range: nothing
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), Qt::UserRole + 2).toInt(), 5);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.update(rowsOf("a x x"));
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.rows(), rowsOf("a x x"));
    // The list goes on from there in steps, its keys found where they now are.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.update(rowsOf("a x y"));
    model.update({{"y", 0}, {"a", 0}, {"x", 3}});
    EXPECT_EQ(model.rows(), (QList<Row>{{"y", 0}, {"a", 0}, {"x", 3}}));
    EXPECT_EQ(reset.size(), 2);  // the repeated key's rows start over once more
    EXPECT_EQ(inserted.size(), 0);
    EXPECT_EQ(model.indexOf(QStringLiteral("y")), 0);
    EXPECT_EQ(model.indexOf(QStringLiteral("x")), 2);
    EXPECT_EQ(model.data(model.index(2), Qt::UserRole + 2).toInt(), 3);
    model.update(rowsOf("a"));
    EXPECT_EQ(model.rows(), rowsOf("a"));
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("x")), -1);

    struct Numbered {
        qint64 key = 0;
        bool operator==(const Numbered &) const = default;
        QVariant value(int) const { return key; }
        static QHash<int, QByteArray> roleNames() { return {{Qt::UserRole + 1, "key"}}; }
    };
    KeyedRows<Numbered> numbered;
    numbered.update({{1}, {2}, {3}});
    numbered.update({{1}, {3}, {4}});
    EXPECT_EQ(numbered.keys(), (QList<qint64>{1, 3, 4}));
}

}  // namespace
}  // namespace ostrel::ui
