#include "ui/ostrel/lists/ostrel_row_order.h"

#include <QQuickItem>

namespace ostrel::ui {

void OstrelRowOrder::stackInOrder(const QVariantList &rows) const
{
    QQuickItem *before = nullptr;
    for (const QVariant &row : rows) {
        auto *item = qobject_cast<QQuickItem *>(row.value<QObject *>());
        if (!item)
            continue;
        if (before && item->parentItem() == before->parentItem())
            item->stackAfter(before);
        before = item;
    }
}

}  // namespace ostrel::ui
