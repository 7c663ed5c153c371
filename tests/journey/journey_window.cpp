#include "journey_window.h"

#include <qml_harness.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <gtest/gtest.h>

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
    return click(waitToSee(name));
}

void JourneyWindow::type(const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(m_window, c.toLatin1());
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

QStringList shownTexts(const QQuickItem *item)
{
    QStringList texts;
    if (!item)
        return texts;
    QList<QQuickItem *> items;
    collect(const_cast<QQuickItem *>(item), items);
    for (const QQuickItem *at : items) {
        const QVariant text = at->property("text");
        if (drawn(at) && text.typeId() == QMetaType::QString && !text.toString().isEmpty())
            texts.append(text.toString());
    }
    return texts;
}

QString screensDirectory()
{
    const QString dir = QStringLiteral(OSTREL_JOURNEY_SCREENS_DIR);
    QDir().mkpath(dir);
    return dir;
}

}  // namespace ostrel::journey
