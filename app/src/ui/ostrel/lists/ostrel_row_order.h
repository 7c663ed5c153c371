#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

// Tab and the arrow keys go through an item's children in their stacking order, and a list view
// adds each row it builds after all the others: the rows it builds as it scrolls back up would
// come after the rows below them. QML hands the rows in reading order and each is stacked
// after the one before it.
class OstrelRowOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void stackInOrder(const QVariantList &rows) const;
};

}  // namespace ostrel::ui
