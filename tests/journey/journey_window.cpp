#include "journey_window.h"

#include <qml_harness.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QWheelEvent>
#include <QtTest/QTest>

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

bool JourneyWindow::scrollIntoView(QQuickItem *item)
{
    // A person turns the wheel until the row shows: a slow machine moves the list less per notch.
    for (const QDeadlineTimer deadline(10000); !inView(item) && !deadline.hasExpired();) {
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
    // A list still moving takes a tap as a stop, not as a tap on the row.
    if (QQuickItem *list = flickableAround(item))
        waitUntil([&] { return !list->property("moving").toBool(); }, 3000);
    return inView(item);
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

bool JourneyWindow::click(QQuickItem *item)
{
    if (!m_window || !item || !item->isEnabled() || !scrollIntoView(item))
        return false;
    // Items placed by a positioner move only when the next frame is made, and a sheet slides
    // in over several: a person taps what is drawn and has stopped moving.
    for (const QDeadlineTimer deadline(3000); !deadline.hasExpired();) {
        const QPointF before = middleOf(item);
        if (!waitForFrame(*m_window, 2000))
            return false;
        if (middleOf(item) == before)
            break;
    }
    if (!inView(item))
        return false;
    // A person waits for a notice over the spot to go before tapping there.
    if (!waitUntil([&] { return !coveredAt(item, middleOf(item)); }))
        return false;
    QTest::mouseClick(m_window, Qt::LeftButton, {}, middleOf(item).toPoint());
    return true;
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
