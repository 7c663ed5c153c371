#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace ostrel::ui {

// Tab and the arrow keys go through an item's children in their stacking order, and a list view
// adds each row it builds after all the others: the rows it builds as it scrolls back up would
// come after the rows below them. OstrelRowOrder.keep(view) puts the rows of a list view back in
// reading order whenever it has built one, between its header and its footer.
class OstrelRowOrder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE void keep(QQuickItem *view) const;
};

}  // namespace ostrel::ui
