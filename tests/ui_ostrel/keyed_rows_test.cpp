#include "ui/ostrel/keyed_rows.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ostrel::ui {
namespace {

struct Row {
    enum Role { KeyRole = Qt::UserRole + 1 };
    QString key;
    int v = 0;
    bool operator==(const Row &) const = default;
    QVariant value(int role) const { return role == KeyRole ? QVariant(key) : role == KeyRole + 1 ? QVariant(v) : QVariant(); }
    static QHash<int, QByteArray> roleNames() { return {{KeyRole, "key"}}; }
};

void PrintTo(const Row &row, std::ostream *out) { *out << row.key.toStdString() << ':' << row.v; }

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

// One row is set or found by its key; keys may be numbers.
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

// An answer may give one key twice: each update leaves exactly the rows it was given, in their
// order, so a repeat in one answer leaves no copy behind once the answers are right again.
TEST(KeyedRows, KeysGivenTwiceLeaveExactlyTheNewRows)
{
    const std::vector<QString> answers{"a a b", "a b c", "x x", "x", "p q q", "q p", "", "q q", "q", "a b a b", "b a"};
    KeyedRows<Row> model;
    for (const QString &answer : answers) {
        model.update(rowsOf(answer));
        EXPECT_EQ(model.rows(), rowsOf(answer)) << answer.toStdString();
        EXPECT_EQ(model.rowCount(), rowsOf(answer).size()) << answer.toStdString();
    }
    // A repeated row changes in place like any other.
    model.update({{"a", 0}, {"a", 0}, {"b", 0}});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.update({{"a", 0}, {"a", 1}, {"b", 0}, {"c", 0}});
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(model.rows(), (QList<Row>{{"a", 0}, {"a", 1}, {"b", 0}, {"c", 0}}));
}

// A row that moves far is one move, whichever way it goes, and the other rows stay put.
TEST(KeyedRows, ARowMovingFarIsOneMove)
{
    struct Case {
        const char *what;
        int from;
        int to;
    };
    const std::vector<Case> cases{{"to the top from 36", 36, 0}, {"from the top to 36", 0, 36}, {"to the end", 3, 39}};
    for (const Case &c : cases) {
        KeyedRows<Row> model;
        model.update(numbered(0, 40));
        QList<Row> after = numbered(0, 40);
        after.move(c.from, c.to);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.update(after);
        EXPECT_EQ(moved.size(), 1) << c.what;
        EXPECT_EQ(reset.size(), 0) << c.what;
        EXPECT_EQ(model.rows(), after) << c.what;
    }
    // Several moves and a new row at once, with the rest in place.
    KeyedRows<Row> model;
    model.update(numbered(0, 40));
    QList<Row> after = numbered(0, 40);
    after.move(36, 0);
    after.move(5, 30);
    after.insert(10, Row{"new"});
    QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.update(after);
    EXPECT_EQ(moved.size(), 2);
    EXPECT_EQ(reset.size(), 0);
    EXPECT_EQ(model.rows(), after);
}

// A view that follows only the signals ends with the model's rows, over random answers with
// repeated keys, moves, removals and inserts.
TEST(KeyedRows, AViewFollowingTheSignalsEndsWithTheRows)
{
    KeyedRows<Row> model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    QStringList view;
    const auto keyAt = [&](int i) { return model.data(model.index(i), Row::KeyRole).toString(); };
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        view.clear();
        for (int i = 0; i < model.rowCount(); ++i)
            view << keyAt(i);
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int from, int to) {
        for (int i = from; i <= to; ++i)
            view.insert(i, keyAt(i));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                     [&](const QModelIndex &, int from, int to) { view.remove(from, to - from + 1); });
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, [&](const QModelIndex &, int from, int, const QModelIndex &, int to) {
        view.move(from, to > from ? to - 1 : to);
    });
    QRandomGenerator random(66);
    QList<Row> rows;
    for (int round = 0; round < 400; ++round) {
        const int edits = int(random.bounded(1, 6));
        for (int e = 0; e < edits; ++e) {
            const int what = int(random.bounded(4));
            const int at = rows.isEmpty() ? 0 : int(random.bounded(int(rows.size())));
            if (what == 0 || rows.isEmpty())
                rows.insert(at, Row{QString::number(random.bounded(30))});
            else if (what == 1)
                rows.remove(at);
            else if (what == 2)
                rows.move(at, int(random.bounded(int(rows.size()))));
            else
                rows[at].v++;
        }
        model.update(rows);
        ASSERT_EQ(model.rows(), rows) << "round " << round;
        QStringList keys;
        for (const Row &row : rows)
            keys << row.key;
        ASSERT_EQ(view, keys) << "round " << round;
    }
}

}  // namespace
}  // namespace ostrel::ui
