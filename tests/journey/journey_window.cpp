#include "journey_window.h"

#include <qml_harness.h>

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace ostrel::journey {

namespace {

void collect(QQuickItem *item, QList<QQuickItem *> &out)
{
    out.append(item);
    for (QQuickItem *child : item->childItems())
        collect(child, out);
}

bool drawn(const QQuickItem *item)
{
    if (!item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->opacity() <= 0.01)
            return false;
    }
    return true;
}

QQuickItem *flickableAround(QQuickItem *item)
{
    for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at->inherits("QQuickFlickable"))
            return at;
    }
    return nullptr;
}

const QElapsedTimer &wheelClock()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return clock;
}

// A row a list let go of is taken out of the window before it is deleted: both count as gone.
bool gone(const QPointer<QQuickItem> &item, const QQuickWindow *window)
{
    return !item || item->window() != window;
}

QPointF middleOf(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

// The drawn items of that name under the window's content, in or out of its bounds.
QList<QQuickItem *> drawnNamed(QQuickWindow *window, const QString &name)
{
    QList<QQuickItem *> found;
    if (!window)
        return found;
    QList<QQuickItem *> items;
    collect(window->contentItem(), items);
    for (QQuickItem *item : items) {
        if (item->objectName() == name && drawn(item))
            found.append(item);
    }
    return found;
}

}  // namespace

QList<QQuickItem *> JourneyWindow::seen(const QString &name) const
{
    if (!m_window)
        return {};
    QList<QQuickItem *> found = drawnNamed(m_window, name);
    const QRectF windowRect(QPointF(0, 0), QSizeF(m_window->size()));
    found.removeIf([&](const QQuickItem *item) {
        return !item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(windowRect);
    });
    return found;
}

QQuickItem *JourneyWindow::seenOne(const QString &name) const
{
    const QList<QQuickItem *> found = seen(name);
    return found.isEmpty() ? nullptr : found.first();
}

QQuickItem *JourneyWindow::waitToSee(const QString &name, int ms) const
{
    QQuickItem *found = nullptr;
    waitUntil([&] { return (found = seenOne(name)) != nullptr; }, ms);
    return found;
}

QQuickItem *JourneyWindow::scrollToSee(const QString &name, int ms)
{
    QQuickItem *found = nullptr;
    waitUntil([&] {
        for (QQuickItem *item : drawnNamed(m_window, name)) {
            if (flickableAround(item)) {
                found = item;
                return true;
            }
        }
        return false;
    }, ms);
    return found && scrollIntoView(found) ? found : nullptr;
}

bool JourneyWindow::waitUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

bool JourneyWindow::inView(QQuickItem *item) const
{
    // The window's last row and column of pixels end before its width and height.
    const QPointF middle = middleOf(item);
    if (middle.x() < 0 || middle.y() < 0 || middle.x() >= m_window->width() || middle.y() >= m_window->height())
        return false;
    const QQuickItem *list = flickableAround(item);
    return !list || list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).contains(middle);
}

bool JourneyWindow::scrollIntoView(QQuickItem *target)
{
    // The row may be destroyed by the list while the wheel turns: every step checks it is there.
    const QPointer<QQuickItem> item(target);
    const QDeadlineTimer deadline(10000);
    while (!gone(item, m_window) && !deadline.hasExpired()) {
        // A person turns the wheel until the row shows: a slow machine moves the list less per
        // notch.
        while (!gone(item, m_window) && !inView(item) && !deadline.hasExpired()) {
            QQuickItem *list = flickableAround(item);
            if (!list)
                return false;
            const QPointF over = middleOf(list);
            const QRectF listRect = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            // One notch of the wheel towards the item.
            const int delta = middleOf(item).y() > listRect.center().y() ? -120 : 120;
            QWheelEvent wheel(over, m_window->mapToGlobal(over.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // Stamped as a real wheel's: a list measures the notches by their time.
            wheel.setTimestamp(ulong(wheelClock().elapsed()));
            QCoreApplication::sendEvent(m_window, &wheel);
            QTest::qWait(30);
        }
        if (gone(item, m_window))
            return false;
        // A list still moving takes a tap as a stop, not as a tap on the row; one that went on
        // past the row, or started over, is turned back.
        if (const QPointer<QQuickItem> list = flickableAround(item))
            waitUntil([&] { return !list || !list->property("moving").toBool(); }, 3000);
        if (!gone(item, m_window) && inView(item))
            return true;
    }
    return false;
}

QQuickItem *JourneyWindow::lookUpAgain(const QString &name) const
{
    if (name.isEmpty())
        return nullptr;
    QQuickItem *found = nullptr;
    waitUntil([&] {
        const QList<QQuickItem *> items = drawnNamed(m_window, name);
        found = items.isEmpty() ? nullptr : items.first();
        return found != nullptr;
    }, 5000);
    return found;
}

bool JourneyWindow::coveredAt(QQuickItem *item, QPointF point) const
{
    // The notices that float over the pages for a while.
    for (const QString &overlay : {QStringLiteral("support-reply-banner"), QStringLiteral("ostrel.toast")}) {
        for (QQuickItem *over : seen(overlay)) {
            if (over != item && !over->isAncestorOf(item) &&
                over->mapRectToScene(QRectF(0, 0, over->width(), over->height())).contains(point))
                return true;
        }
    }
    return false;
}

bool JourneyWindow::click(QQuickItem *target)
{
    if (!m_window || !target)
        return false;
    // Held guarded: a list that reloads destroys its rows and builds new ones of the same name.
    const QString name = target->objectName();
    QPointer<QQuickItem> item(target);
    for (const QDeadlineTimer deadline(20000); !deadline.hasExpired();) {
        if (gone(item, m_window)) {
            item = lookUpAgain(name);
            if (!item) {
                ADD_FAILURE() << "the row \"" << name.toStdString()
                              << "\" went away before it could be tapped and did not come back";
                return false;
            }
        }
        if (!item->isEnabled())
            return false;
        if (!scrollIntoView(item)) {
            if (!gone(item, m_window))
                return false;  // there, but it cannot be brought into view
            continue;          // rebuilt while the list moved: find it again
        }
        // Items placed by a positioner move only when the next frame is made, and a sheet slides
        // in over several: a person taps what is drawn and has stopped moving.
        for (const QDeadlineTimer still(3000); !gone(item, m_window) && !still.hasExpired();) {
            const QPointF before = middleOf(item);
            if (!waitForFrame(*m_window, 2000))
                return false;
            if (!gone(item, m_window) && middleOf(item) == before)
                break;
        }
        if (gone(item, m_window))
            continue;
        if (!inView(item))
            return false;
        // A person waits for a notice over the spot to go before tapping there.
        if (!waitUntil([&] { return gone(item, m_window) || !coveredAt(item, middleOf(item)); }))
            return false;
        if (gone(item, m_window))
            continue;
        QTest::mouseClick(m_window, Qt::LeftButton, {}, middleOf(item).toPoint());
        return true;
    }
    ADD_FAILURE() << "the row \"" << name.toStdString() << "\" was rebuilt each time it was about to be tapped";
    return false;
}

bool JourneyWindow::click(const QString &name)
{
    // What shows in the window first; else a row of a list, which the tap scrolls to, as a
    // person scrolls a list left at its end back to the row.
    QQuickItem *found = nullptr;
    waitUntil([&] {
        found = seenOne(name);
        const QList<QQuickItem *> drawnItems = found ? QList<QQuickItem *>() : drawnNamed(m_window, name);
        const auto inList = std::find_if(drawnItems.begin(), drawnItems.end(), flickableAround);
        if (inList != drawnItems.end())
            found = *inList;
        return found != nullptr;
    });
    return click(found);
}

void JourneyWindow::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
}

void JourneyWindow::press(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window, key, modifiers);
}

QString JourneyWindow::focused() const
{
    for (QQuickItem *item = m_window ? m_window->activeFocusItem() : nullptr; item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            return item->objectName();
    }
    return {};
}

bool JourneyWindow::tabTo(const QString &name, int most)
{
    for (int i = 0; i < most; ++i) {
        press(Qt::Key_Tab);
        if (focused() == name)
            return true;
    }
    return false;
}

bool JourneyWindow::screenshot(const QString &name) const
{
    if (!m_window)
        return false;
    const QImage image = m_window->grabWindow();
    return !image.isNull() && image.save(QDir(screensDirectory()).filePath(name + QStringLiteral(".png")));
}

QString shownText(const QQuickItem *item)
{
    if (!item)
        return {};
    const QVariant text = item->property("text");
    return text.isValid() ? text.toString() : item->property("label").toString();
}

namespace {

// The drawn items at or under the item, in the order of the visual tree.
QList<QQuickItem *> drawnUnder(const QQuickItem *item)
{
    QList<QQuickItem *> items;
    if (item)
        collect(const_cast<QQuickItem *>(item), items);
    items.removeIf([](const QQuickItem *at) { return !drawn(at); });
    return items;
}

}  // namespace

QStringList shownTexts(const QQuickItem *item)
{
    QStringList texts;
    for (const QQuickItem *at : drawnUnder(item)) {
        const QVariant text = at->property("text");
        if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
            texts.append(text.toString());
    }
    return texts;
}

namespace {

QRectF drawnBox(const QQuickItem *item, QRectF box);

// Where the text of a Text, TextEdit or TextInput is drawn, in the scene; empty when nothing of
// it is in view.
QRectF drawnTextBox(const QQuickItem *item)
{
    const QSizeF content(item->property("contentWidth").toReal(), item->property("contentHeight").toReal());
    if (content.isEmpty())
        return {};
    const int horizontal = item->property("effectiveHorizontalAlignment").toInt();
    const int vertical = item->property("verticalAlignment").toInt();
    qreal x = 0;
    if (horizontal & Qt::AlignRight)
        x = item->width() - content.width();
    else if (horizontal & Qt::AlignHCenter)
        x = (item->width() - content.width()) / 2;
    qreal y = 0;
    if (vertical & Qt::AlignBottom)
        y = item->height() - content.height();
    else if (vertical & Qt::AlignVCenter)
        y = (item->height() - content.height()) / 2;
    QRectF box(QPointF(x, y), content);
    if (item->clip())
        box &= QRectF(0, 0, item->width(), item->height());
    return drawnBox(item, box);
}

// The part of `box` (in the item's coordinates) that shows in the scene: within the clips
// around the item and the window.
QRectF drawnBox(const QQuickItem *item, QRectF box)
{
    box = item->mapRectToScene(box);
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at->clip())
            box &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    }
    if (const QQuickWindow *window = item->window())
        box &= QRectF(QPointF(0, 0), QSizeF(window->size()));
    return box;
}

}  // namespace

QStringList overlappingTexts(const QQuickItem *item)
{
    struct Box {
        QString name;
        QRectF rect;
        bool text = true;
    };
    const QList<QQuickItem *> items = drawnUnder(item);
    // An opaque rectangle painted later over the middle of the box hides it (the actions behind
    // a swipe row's front).
    const auto hidden = [&items](qsizetype index, const QRectF &box) {
        const QQuickItem *at = items[index];
        for (qsizetype later = index + 1; later < items.size(); ++later) {
            const QQuickItem *over = items[later];
            if (at->isAncestorOf(over) || !over->inherits("QQuickRectangle") ||
                over->property("color").value<QColor>().alpha() != 255)
                continue;
            if (drawnBox(over, QRectF(0, 0, over->width(), over->height())).contains(box.center()))
                return true;
        }
        return false;
    };
    QList<Box> boxes;
    for (qsizetype index = 0; index < items.size(); ++index) {
        const QQuickItem *at = items[index];
        // An icon that a text runs under counts as well (an action's glyph beside its label).
        if (at->inherits("ostrel::ui::OstrelIcon")) {
            const QRectF box = drawnBox(at, QRectF(0, 0, at->width(), at->height()));
            if (!hidden(index, box))
                boxes.append({QStringLiteral("an icon"), box, false});
            continue;
        }
        if (!at->inherits("QQuickText") && !at->inherits("QQuickTextEdit") && !at->inherits("QQuickTextInput"))
            continue;
        const QString text = at->property("text").toString();
        const QRectF box = drawnTextBox(at);
        if (!text.isEmpty() && !hidden(index, box))
            boxes.append({QLatin1Char('"') + text + QLatin1Char('"'), box});
    }
    boxes.removeIf([](const Box &box) { return box.rect.width() <= 0 || box.rect.height() <= 0; });
    // A pixel of anti-aliasing is no overlap.
    QStringList pairs;
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        for (qsizetype j = i + 1; j < boxes.size(); ++j) {
            const QRectF both = boxes[i].rect & boxes[j].rect;
            if ((boxes[i].text || boxes[j].text) && both.width() > 1 && both.height() > 1)
                pairs.append(boxes[i].name + QStringLiteral(" / ") + boxes[j].name);
        }
    }
    return pairs;
}

QString screensDirectory()
{
    const QString dir = QStringLiteral(OSTREL_JOURNEY_SCREENS_DIR);
    QDir().mkpath(dir);
    return dir;
}

}  // namespace ostrel::journey
