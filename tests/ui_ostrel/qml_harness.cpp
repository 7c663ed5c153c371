/*
 * Hosts QML items in windows of their own for the tests and gathers what the toolkit warns about
 * meanwhile. show(), showFile() and showPage() build a component and pass through create(), which
 * turns errors into warnings, and place(), which takes ownership, sizes the window and waits for a
 * frame. The warning list, the message handler and the engine are shared by the harnesses alive at
 * one time; the first harness sets up the list and handler and the last one takes them down, while
 * the engine stays until shutdownEngine(). The free functions below find items, send keys and
 * compare images.
 */
#include "qml_harness.h"

#include <QTest>
#include "color_glyph_texts.h"

#include "ui/ostrel/ostrel_ui.h"
#include "l10n/translation_provider.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QQmlComponent>
#include <QTest>
#include <QTimer>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Guards the list and the harness count, since Qt may call a message handler from any thread. It
// is not recursive: code that can print a warning must not run while it is held, or collect()
// would wait for itself.
QMutex g_lock;
QStringList *g_warnings = nullptr;
QtMessageHandler g_previous = nullptr;
int g_harnesses = 0;  // harnesses alive at once share one warning list and one handler

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        // The environment, not the QML under test.
        if (!message.startsWith(QLatin1String("QStandardPaths:"))) {
            QMutexLocker locker(&g_lock);
            if (g_warnings)
                g_warnings->append(message);
        }
    }
    // The lock is released by now, so the handler that was there before may itself print.
    if (g_previous)
        g_previous(type, context, message);
}

}  // namespace

namespace {
QQmlEngine *g_engine = nullptr;
}

QQmlEngine &QmlHarness::engine()
{
    if (!g_engine) {
        g_engine = new QQmlEngine;
        ostrel::ui::registerOstrelUi(*g_engine);
    }
    return *g_engine;
}

void QmlHarness::shutdownEngine()
{
    delete g_engine;
    g_engine = nullptr;
    // Objects that asked for deleteLater() are freed here, as no event loop may run again to do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QmlHarness::QmlHarness()
{
    bool first = false;
    {
        QMutexLocker locker(&g_lock);
        first = g_harnesses++ == 0;
        if (first)
            g_warnings = new QStringList;
    }
    if (first)
        g_previous = qInstallMessageHandler(collect);
    // Made after the handler is in place, so that warnings from registering the module are
    // collected too.
    engine();
}

QmlHarness::~QmlHarness()
{
    // The item goes before the window that shows it, and both go before the lock is taken, because
    // their destruction can print warnings.
    m_root.reset();
    m_window.reset();
    QMutexLocker locker(&g_lock);
    if (--g_harnesses > 0)
        return;
    qInstallMessageHandler(g_previous);
    delete g_warnings;
    g_warnings = nullptr;
}

QStringList QmlHarness::warnings() const
{
    QMutexLocker locker(&g_lock);
    return g_warnings ? *g_warnings : QStringList();
}

void QmlHarness::clearWarnings()
{
    QMutexLocker locker(&g_lock);
    if (g_warnings)
        g_warnings->clear();
}

QQuickItem *QmlHarness::show(const QByteArray &qml, const QVariantMap &properties)
{
    QQmlComponent component(&engine());
    // Text has no address of its own; this one is what relative imports resolve against and what
    // messages name.
    component.setData(qml, QUrl(QStringLiteral("qrc:/ui_ostrel_test/Test.qml")));
    return create(component, properties);
}

QQuickItem *QmlHarness::showFile(const QString &qrcPath, const QVariantMap &properties)
{
    QQmlComponent component(&engine(), QUrl(qrcPath));
    return create(component, properties);
}

QQuickItem *QmlHarness::showPage(const QUrl &page, const QVariantMap &arguments, QSize size)
{
    QQmlComponent check(&engine(), page);
    if (check.isError()) {
        QMutexLocker locker(&g_lock);
        if (g_warnings)
            g_warnings->append(check.errorString());
        return nullptr;
    }
    QQuickItem *item = showFile(page.toString(), {{QStringLiteral("width"), size.width()}, {QStringLiteral("height"), size.height()}});
    // Set after creation, so the page has already been built and drawn once without its arguments
    // when they arrive.
    if (item)
        item->setProperty("page", QVariantMap{{QStringLiteral("arguments"), arguments}});
    return item;
}

QQuickItem *QmlHarness::create(QQmlComponent &component, const QVariantMap &properties)
{
    // The toolkit crashes creating a component in error: its errors join the warnings instead.
    if (component.isError()) {
        QMutexLocker locker(&g_lock);
        if (g_warnings)
            g_warnings->append(component.errorString());
        return nullptr;
    }
    QObject *object = component.createWithInitialProperties(properties);
    if (!object) {
        QMutexLocker locker(&g_lock);
        if (g_warnings)
            g_warnings->append(component.errorString());
        return nullptr;
    }
    return place(object);
}

QQuickItem *QmlHarness::place(QObject *object)
{
    auto *item = qobject_cast<QQuickItem *>(object);
    // Owned before the type is looked at, so an object that is no item is freed as well. A second
    // show on the same harness destroys the former item here, and pointers to it end with it.
    m_root.reset(object);
    m_window = std::make_unique<QQuickWindow>();
    m_window->setColor(Qt::white);
    if (!item)
        return nullptr;
    item->setParentItem(m_window->contentItem());
    // An item that sets no size gets its implicit one, and an empty item still gets a window of
    // one pixel.
    const int w = qMax(1, qRound(item->width() > 0 ? item->width() : item->implicitWidth()));
    const int h = qMax(1, qRound(item->height() > 0 ? item->height() : item->implicitHeight()));
    m_window->resize(w, h);
    m_window->show();
    waitForFrame();
    return item;
}

void QmlHarness::waitForFrame()
{
    if (m_window)
        ::waitForFrame(*m_window);
}

bool waitForFrame(QQuickWindow &window, int ms)
{
    QEventLoop loop;
    bool drawn = false;
    // The loop is the connection's context, so the connection ends with this call and later frames
    // do not touch the locals.
    QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    // A scene in which nothing changed would draw no frame, and the wait would run into its time
    // limit.
    window.contentItem()->update();
    window.update();
    loop.exec();
    return drawn;
}

bool QmlHarness::saveScreenshot(const QString &name)
{
    waitForFrame();
    // What is saved for review shows no blank where a colour glyph stood in a text.
    if (m_window) {
        const QStringList blanks = ostrel::testing::colorGlyphTexts(m_window->contentItem());
        if (!blanks.isEmpty())
            ADD_FAILURE() << name.toStdString() << ": colour glyphs in texts: " << blanks.join(QStringLiteral(" | ")).toStdString();
    }
    QDir().mkpath(QStringLiteral("screens"));
    return grab().save(QStringLiteral("screens/%1.png").arg(name));
}

QImage QmlHarness::grab()
{
    waitForFrame();
    return m_window ? m_window->grabWindow() : QImage();
}

void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

int differingPixels(const QImage &a, const QImage &b, int tolerance)
{
    // Images of different sizes count as more different than any pixel count could say: 10x10
    // against 10x11 gives 101.
    if (a.size() != b.size())
        return a.width() * a.height() + 1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            if (std::abs(qRed(p[col]) - qRed(q[col])) > tolerance || std::abs(qGreen(p[col]) - qGreen(q[col])) > tolerance ||
                std::abs(qBlue(p[col]) - qBlue(q[col])) > tolerance || std::abs(qAlpha(p[col]) - qAlpha(q[col])) > tolerance)
                ++differing;
        }
    }
    return differing;
}

QQuickItem *findNamedItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findNamedItem(child, name))
            return found;
    }
    return nullptr;
}

QString focusedName(QQuickWindow &window)
{
    for (QQuickItem *item = window.activeFocusItem(); item; item = item->parentItem()) {
        if (!item->objectName().isEmpty())
            return item->objectName();
    }
    return {};
}

bool tabTo(QQuickWindow &window, const QString &name, int most, QStringList *walked)
{
    for (int i = 0; i < most; ++i) {
        QTest::keyClick(&window, Qt::Key_Tab);
        const QString now = focusedName(window);
        if (walked)
            walked->append(now);
        if (now == name)
            return true;
    }
    return false;
}

QStringList textsUnder(QQuickItem *root)
{
    QStringList texts;
    if (!root)
        return texts;
    if (root->inherits("QQuickText"))
        texts.append(root->property("text").toString());
    for (QQuickItem *child : root->childItems())
        texts.append(textsUnder(child));
    return texts;
}

QStringList typeWord(QQuickWindow &window, QQuickItem *input, const QString &word, const std::function<void(int)> &afterKey)
{
    if (!input)
        return {QStringLiteral("no field")};
    // An OstrelInput hands out its inner text item as `field`; a bare text item has no such
    // property and is used itself.
    QQuickItem *field = input->property("field").value<QQuickItem *>();
    if (!field)
        field = input;
    QStringList lost;
    const auto check = [&](const QString &when) {
        if (field->hasActiveFocus())
            return;
        const QQuickItem *holder = window.activeFocusItem();
        lost << when + QStringLiteral(": the keyboard is on ")
                    + (holder ? QString::fromLatin1(holder->metaObject()->className()) + QLatin1Char(' ') + holder->objectName()
                              : QStringLiteral("nothing"));
    };
    QTest::mouseClick(&window, Qt::LeftButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    waitForFrame(window);
    check(QStringLiteral("after the click"));
    for (int i = 0; i < word.size(); ++i) {
        QTest::keyClick(&window, word[i].toLatin1());
        if (afterKey)
            afterKey(i);
        // The frame comes after `afterKey`, so that a focus lost through what it changed is seen
        // by the check for this key.
        waitForFrame(window);
        check(QStringLiteral("after \"") + word.left(i + 1) + QLatin1Char('"'));
    }
    return lost;
}
