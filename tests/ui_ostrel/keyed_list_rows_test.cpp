// The keyed list rows: the new rows by the fewest signals, so that a list view keeps the
// delegates of the rows that stay.

#include "ui/ostrel/keyed_list_rows.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct ShownRow {
    QString key;
    int number = 0;

    QVariant value(int role) const { return role == Qt::UserRole ? QVariant(number) : QVariant(key); }
    static QHash<int, QByteArray> roleNames() { return {{Qt::UserRole, "number"}}; }
    bool operator==(const ShownRow &) const = default;
};

// "a b c" gives rows a, b, c of value 0; "b=1" gives b of value 1.
QList<ShownRow> rowsOf(const QString &text)
{
    QList<ShownRow> out;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char('='));
        ShownRow row;
        row.key = parts[0];
        row.number = parts.size() > 1 ? parts[1].toInt() : 0;
        out.append(row);
    }
    return out;
}

TEST(KeyedListRows, TurnsTheRowsIntoTheNewOnesByTheFewestSignals)
{
    const struct {
        const char *before;
        const char *after;
        const char *signalled;  // in order: -first..last removed, +first..last inserted, ~row changed, reset
    } cases[] = {
        // Nothing new: nothing signalled.
        {"a b c", "a b c", ""},
        {"", "", ""},
        // A changed row alone.
        {"a b c", "a b=1 c", "~1"},
        // A filter: runs removed from the end, then brought back as runs.
        {"a b c d e", "b d", "-4..4 -2..2 -0..0"},
        {"b d", "a b c d e", "+0..0 +2..2 +4..4"},
        {"a b c", "", "-0..2"},
        {"", "a b c", "+0..2"},
        // New rows at the top of a refresh, and a changed one among the kept.
        {"c d", "a b c d=2", "+0..1 ~3"},
        // Kept rows in another order: the view starts over.
        {"a b c", "c b a", "reset"},
    };
    for (const auto &c : cases) {
        ostrel::ui::KeyedListRows<ShownRow> model;
        model.update(rowsOf(QString::fromLatin1(c.before)));
        QStringList signalled;
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [&](const QModelIndex &, int first, int last) { signalled << QStringLiteral("-%1..%2").arg(first).arg(last); });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [&](const QModelIndex &, int first, int last) { signalled << QStringLiteral("+%1..%2").arg(first).arg(last); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &from, const QModelIndex &) { signalled << QStringLiteral("~%1").arg(from.row()); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { signalled << QStringLiteral("reset"); });
        int counted = 0;
        QObject::connect(&model, &ostrel::ui::OstrelListRows::countChanged, [&] { ++counted; });

        model.update(rowsOf(QString::fromLatin1(c.after)));
        EXPECT_EQ(signalled.join(QLatin1Char(' ')).toStdString(), c.signalled) << c.before << " -> " << c.after;
        EXPECT_EQ(model.rows(), rowsOf(QString::fromLatin1(c.after))) << c.before << " -> " << c.after;
        EXPECT_EQ(counted, rowsOf(QString::fromLatin1(c.before)).size() == model.rows().size() ? 0 : 1) << c.before;
        EXPECT_EQ(model.count(), model.rowCount());
    }
}

// A search that keeps every other row of many: more runs than the view is faster to build
// again, so it starts over; one run fewer than the bound is still moved.
TEST(KeyedListRows, StartsOverForMoreRunsThanTheBound)
{
    for (const int kept : {ostrel::ui::KeyedListRows<ShownRow>::kMaxRuns + 1, ostrel::ui::KeyedListRows<ShownRow>::kMaxRuns}) {
        QStringList all;
        QStringList every;
        for (int n = 0; n < 2 * kept; ++n) {
            all << QStringLiteral("r%1").arg(n);
            if (n % 2 == 0)
                every << QStringLiteral("r%1").arg(n);
        }
        ostrel::ui::KeyedListRows<ShownRow> model;
        model.update(rowsOf(all.join(QLatin1Char(' '))));
        int resets = 0;
        int removals = 0;
        QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { ++removals; });
        model.update(rowsOf(every.join(QLatin1Char(' '))));
        EXPECT_EQ(model.rows(), rowsOf(every.join(QLatin1Char(' ')))) << kept;
        const bool over = kept > ostrel::ui::KeyedListRows<ShownRow>::kMaxRuns;
        EXPECT_EQ(resets, over ? 1 : 0) << kept;
        EXPECT_EQ(removals, over ? 0 : kept) << kept;
    }
}

TEST(KeyedListRows, SetsOneRowAndFindsItsKey)
{
    ostrel::ui::KeyedListRows<ShownRow> model;
    model.update(rowsOf(QStringLiteral("a b c")));
    QStringList changed;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex &from, const QModelIndex &to) { changed << QStringLiteral("%1..%2").arg(from.row()).arg(to.row()); });
    EXPECT_EQ(model.indexOf(QStringLiteral("c")), 2);
    EXPECT_EQ(model.indexOf(QStringLiteral("z")), -1);
    model.setRow(1, rowsOf(QStringLiteral("b")).first());    // the same: nothing
    model.setRow(1, rowsOf(QStringLiteral("b=5")).first());
    model.setRow(7, rowsOf(QStringLiteral("x")).first());    // out of range: nothing
    EXPECT_EQ(changed, QStringList{QStringLiteral("1..1")});
    EXPECT_EQ(model.data(model.index(1), Qt::UserRole).toInt(), 5);
    EXPECT_FALSE(model.data(model.index(3), Qt::UserRole).isValid());
}

}  // namespace
