#include "ui/ostrel/lists/keyed_row_list.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ostrel::ui::KeyedRowList;

struct Row {
    QString key;
    QString text;

    bool operator==(const Row &) const = default;
    QVariant value(int role) const { return role == Qt::UserRole ? key : text; }
    static QHash<int, QByteArray> roleNames() { return {{Qt::UserRole, "key"}, {Qt::UserRole + 1, "text"}}; }
};

// "ab" stands for rows a and b; an upper-case letter is its row with a changed text.
QList<Row> rowsOf(const QString &letters)
{
    QList<Row> out;
    for (const QChar letter : letters)
        out.push_back({QString(letter.toLower()), letter.isUpper() ? QStringLiteral("changed") : QString()});
    return out;
}

QString shown(const KeyedRowList<Row> &list)
{
    QString out;
    for (int i = 0; i < list.rowCount(); ++i) {
        const QModelIndex at = list.index(i);
        const QString key = at.data(Qt::UserRole).toString();
        out += at.data(Qt::UserRole + 1).toString().isEmpty() ? key : key.toUpper();
    }
    return out;
}

// What the view was told, one word per signal: "-1..2" rows removed, "+0..0" inserted,
// "~3..3" changed, "reset".
QStringList told(KeyedRowList<Row> &list, const QString &from, const QString &to)
{
    list.update(rowsOf(from));
    QStringList out;
    const auto span = [](int first, int last) { return QString::number(first) + ".." + QString::number(last); };
    QObject::connect(&list, &QAbstractItemModel::rowsRemoved, &list,
                     [&](const QModelIndex &, int first, int last) { out << "-" + span(first, last); });
    QObject::connect(&list, &QAbstractItemModel::rowsInserted, &list,
                     [&](const QModelIndex &, int first, int last) { out << "+" + span(first, last); });
    QObject::connect(&list, &QAbstractItemModel::dataChanged, &list,
                     [&](const QModelIndex &first, const QModelIndex &last) { out << "~" + span(first.row(), last.row()); });
    QObject::connect(&list, &QAbstractItemModel::modelReset, &list, [&] { out << QStringLiteral("reset"); });
    list.update(rowsOf(to));
    list.disconnect();
    return out;
}

TEST(KeyedRowList, EachUpdateTellsTheViewOnlyWhatChanged)
{
    struct Case {
        const char *from;
        const char *to;
        QStringList expected;
    } cases[] = {
        // The same rows again: nothing.
        {"abc", "abc", {}},
        {"", "", {}},
        // A narrowing search: runs of removals.
        {"abcdef", "be", {"-0..0", "-1..2", "-2..2"}},
        {"abc", "", {"-0..2"}},
        // A widening search: runs of inserts.
        {"be", "abcdef", {"+0..0", "+2..3", "+5..5"}},
        {"", "abc", {"+0..2"}},
        // Rows that stay but differ change alone, after the removals and inserts.
        {"abc", "aBc", {"~1..1"}},
        {"abcd", "BCe", {"-0..0", "-2..2", "+2..2", "~0..1"}},
        // A new order starts over, and so does a change in more runs than a view takes well.
        {"abc", "cab", {"reset"}},
        {"abcdefghijklmnopqrstuvwxyz0123456789!#$%&()*+,-./:;<=>?@[]^_{|}~'`", "acegikmoqsuwy02468!$&)+-/;=?[^{}'", {"reset"}},
    };
    for (const Case &c : cases) {
        KeyedRowList<Row> list;
        EXPECT_EQ(told(list, c.from, c.to), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(shown(list), QString::fromLatin1(c.to)) << c.from << " -> " << c.to;
        EXPECT_EQ(list.count(), int(qstrlen(c.to)));
    }
}

TEST(KeyedRowList, TheCountIsAnnouncedOnlyWhenItChanges)
{
    KeyedRowList<Row> list;
    QSignalSpy counts(&list, &ostrel::ui::RowListModel::countChanged);
    list.update(rowsOf("abc"));
    list.update(rowsOf("aBc"));
    list.update(rowsOf("cba"));
    list.update(rowsOf("a"));
    EXPECT_EQ(counts.size(), 2);
    EXPECT_EQ(list.roleNames().value(Qt::UserRole + 1), "text");
}

}  // namespace
