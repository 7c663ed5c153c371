/*
 * Keeps the stacking order of a view's row items in line with their indexes, whatever order the
 * view created them in. keep() attaches one watcher to a view; a change among the content item's
 * children then queues a restack, which asks the view itself which row each child is.
 */
#include "ui/ostrel/lists/ostrel_row_order.h"

#include <QPointer>
#include <QQuickItem>

#include <algorithm>
#include <utility>
#include <vector>

namespace ostrel::ui {
namespace {

// Lives on the view: a row built schedules one restack, done once the view has placed its rows.
class RowOrderWatch : public QObject {
public:
    static constexpr const char *kName = "ostrel.rowOrder";

    // The view is the parent and so deletes the watcher. The first schedule() covers rows built
    // before it was attached.
    RowOrderWatch(QQuickItem *view, QQuickItem *content) : QObject(view), m_view(view), m_content(content)
    {
        setObjectName(QLatin1String(kName));
        connect(content, &QQuickItem::childrenChanged, this, &RowOrderWatch::schedule);
        schedule();
    }

private:
    void schedule()
    {
        if (m_pending)
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] {
            // Cleared before the work, so a change during restack() queues another pass instead of
            // being dropped.
            m_pending = false;
            restack();
        }, Qt::QueuedConnection);
    }

    void restack() const
    {
        if (!m_view || !m_content)
            return;
        std::vector<std::pair<int, QQuickItem *>> rows;
        for (QQuickItem *child : m_content->childItems()) {
            int index = -1;
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(m_view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, child->x() + 1), Q_ARG(qreal, child->y() + 1));
            if (index >= 0)
                QMetaObject::invokeMethod(m_view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
            // Position alone is not enough: an item lying over row 3 also gets index 3, but
            // itemAtIndex(3) returns the row's own item, so the other is left out.
            if (row == child)
                rows.emplace_back(index, child);
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        // The header goes before the rows and the footer after them, whichever the view built first.
        std::vector<QQuickItem *> ordered;
        // stackAfter() works only between siblings, hence the parent check.
        const auto own = [this](const char *name) {
            auto *item = m_view->property(name).value<QQuickItem *>();
            return item && item->parentItem() == m_content ? item : nullptr;
        };
        if (QQuickItem *header = own("headerItem"))
            ordered.push_back(header);
        for (const auto &row : rows)
            ordered.push_back(row.second);
        if (QQuickItem *footer = own("footerItem"))
            ordered.push_back(footer);
        // Each item goes right after its predecessor: children 2, 0, header, 1 end as header, 0,
        // 1, 2.
        for (std::size_t i = 1; i < ordered.size(); ++i)
            ordered[i]->stackAfter(ordered[i - 1]);
    }

    QPointer<QQuickItem> m_view;
    QPointer<QQuickItem> m_content;
    bool m_pending = false;
};

}  // namespace

void OstrelRowOrder::keep(QQuickItem *view) const
{
    auto *content = view ? view->property("contentItem").value<QQuickItem *>() : nullptr;
    // The object name marks a view already watched, so a repeated call adds nothing.
    if (content && !view->findChild<QObject *>(QLatin1String(RowOrderWatch::kName), Qt::FindDirectChildrenOnly))
        new RowOrderWatch(view, content);
}

}  // namespace ostrel::ui
