#pragma once

// What a list model told its views since it was watched: resets, inserts, removals and
// changed rows, for tests of models that change row by row.

#include <QAbstractItemModel>
#include <QSignalSpy>

namespace ostrel::testing {

struct RowSignals {
    explicit RowSignals(QAbstractItemModel *model)
        : reset(model, &QAbstractItemModel::modelReset), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), changed(model, &QAbstractItemModel::dataChanged)
    {
    }

    // Resets, inserts and removals.
    qsizetype structural() const { return reset.size() + inserted.size() + removed.size(); }
    qsizetype all() const { return structural() + changed.size(); }
    void clear()
    {
        reset.clear();
        inserted.clear();
        removed.clear();
        changed.clear();
    }

    QSignalSpy reset;
    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy changed;
};

}  // namespace ostrel::testing
