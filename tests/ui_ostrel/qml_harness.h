#pragma once

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

// Loads design-system QML offscreen (software scene graph) and renders it. Every warning the
// toolkit prints while a harness lives is collected: QML must render without any. All
// harnesses share one engine (the Texts singleton of Ostrel.L10n serves one engine only).
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    static QQmlEngine &engine();
    // Destroys the shared engine (at the end of the run, while the application still exists),
    // so that everything the JavaScript heap holds is freed.
    static void shutdownEngine();
    // Builds an item from QML text (imports are the caller's) or from a module file, shows it
    // in its own window sized to it, and waits for a frame.
    QQuickItem *show(const QByteArray &qml, const QVariantMap &properties = {});
    QQuickItem *showFile(const QString &qrcPath, const QVariantMap &properties = {});
    // A router page at the given size, handed the route's arguments as `page`. A component in
    // error would crash the toolkit's creation: its errors join the warnings instead.
    QQuickItem *showPage(const QUrl &page, const QVariantMap &arguments = {}, QSize size = QSize(420, 820));
    // Renders the window as it is now.
    QImage grab();
    QQuickWindow *window() { return m_window.get(); }
    // Runs the event loop until the next frame is on screen.
    void waitForFrame();
    // Saves the next frame as screens/<name>.png in the working directory, for review.
    bool saveScreenshot(const QString &name);

    QStringList warnings() const;
    void clearWarnings();

private:
    QQuickItem *create(QQmlComponent &component, const QVariantMap &properties);
    QQuickItem *place(QObject *object);

    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_root;
};

// Runs the event loop until `window` has drawn a frame after this call; false when none came
// within `ms`.
bool waitForFrame(QQuickWindow &window, int ms = 5000);

// The item of that object name at or under `root`, through the visual tree (which holds the
// delegates of repeaters too); null when there is none.
QQuickItem *findNamedItem(QQuickItem *root, const QString &name);

// The object name of the item that holds the keyboard, or of the nearest named item around it.
QString focusedName(QQuickWindow &window);

// Presses Tab until the item of that name (as focusedName gives it) holds the keyboard, at
// most `most` times; the names passed on the way go to `walked` when given.
bool tabTo(QQuickWindow &window, const QString &name, int most = 30, QStringList *walked = nullptr);

// What the text items at or under `root` read, in the order of the visual tree; none for null.
QStringList textsUnder(QQuickItem *root);

// Clicks a text field (an OstrelInput or the text item itself) and types `word` into it key by
// key, as a person does; `afterKey(i)` runs after the i-th key (a reload arriving mid-word).
// Gives one line for each key after which the field no longer held the keyboard, naming the
// item that had it.
QStringList typeWord(QQuickWindow &window, QQuickItem *input, const QString &word,
                     const std::function<void(int)> &afterKey = {});

// The view model a router page made for itself (its `vm`), or null.
template <typename Model>
Model *pageModel(QQuickItem *page)
{
    return page ? qobject_cast<Model *>(page->property("vm").value<QObject *>()) : nullptr;
}

// Types the text into the window key by key, as a person does (Qt's own keyClicks takes
// widgets only). Latin-1 text only.
void typeText(QWindow *window, const QString &text);

// Compares two images channel by channel: how many pixels differ by more than `tolerance`.
int differingPixels(const QImage &a, const QImage &b, int tolerance);
