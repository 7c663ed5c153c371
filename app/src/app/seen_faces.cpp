/*
 * Carries the list of shown faces from one run to the next through the preferences store. During a
 * run, router moves restart a timer whose timeout merges the window's faces into the stored list.
 * In a later run that list, less the faces already built, is worked off by a zero-interval timer.
 */
#include "app/seen_faces.h"

#include "core/platform/preferences_store.h"
#include "core/router/router.h"
#include "ui/ostrel/shown_faces.h"

#include <QPointer>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>

namespace ostrel::app {

namespace {

constexpr int kSettleMs = 2000;

}  // namespace

QStringList mergedSeenFaces(const QStringList &shown, const QStringList &kept)
{
    QStringList merged;
    QSet<QString> listed;
    for (const QStringList *faces : {&shown, &kept}) {
        for (const QString &face : *faces) {
            // Shown faces go first, so the oldest kept ones fall off. With 10 distinct shown and
            // 96 kept, 4 of them shared, the result is the 10 plus the first 86 of the other 92.
            if (merged.size() == kMostSeenFaces)
                return merged;
            if (!listed.contains(face)) {
                listed.insert(face);
                merged.append(face);
            }
        }
    }
    return merged;
}

void keepSeenFaces(QObject *context, QQuickWindow &window, core::Router &router,
                   std::shared_ptr<platform::PreferencesStore> prefs)
{
    if (!prefs)
        return;
    auto *settle = new QTimer(context);
    settle->setSingleShot(true);
    settle->setInterval(kSettleMs);
    // The timer may outlive the window, hence the guarded pointer; the captured shared pointer
    // keeps the store alive as long as the connection.
    QObject::connect(settle, &QTimer::timeout, context, [window = QPointer<QQuickWindow>(&window), prefs] {
        if (!window)
            return;
        const QString key = QString::fromLatin1(kSeenFacesKey);
        const QStringList kept = prefs->getStringList(key).value_or(QStringList());
        const QStringList merged = mergedSeenFaces(ui::shownFaces(*window), kept);
        // Written only when a face is new: a change of order alone is not worth a write.
        if (QSet<QString>(merged.begin(), merged.end()) == QSet<QString>(kept.begin(), kept.end()))
            return;
        // A failed write costs a later run only time, and the user changed nothing: untold.
        const platform::PreferencesStore::Untold untold(*prefs);
        static_cast<void>(prefs->setStringList(key, merged));
    });
    // Starting a running timer restarts it: moves at 0 s and 1.5 s give one merge, at 3.5 s.
    QObject::connect(&router, &core::Router::changed, settle, qOverload<>(&QTimer::start));
}

void prepareSeenFaces(QObject *context, const platform::PreferencesStore &prefs, const QStringList &built)
{
    const QSet<QString> skip(built.begin(), built.end());
    auto faces = std::make_shared<QStringList>();
    for (const QString &face : prefs.getStringList(QString::fromLatin1(kSeenFacesKey)).value_or(QStringList())) {
        if (!skip.contains(face))
            faces->append(face);
    }
    if (faces->isEmpty())
        return;
    auto *turns = new QTimer(context);
    turns->setInterval(0);
    // The list is never empty on entry, as takeFirst requires: an empty one returned above, and
    // the timer stops after the last face. Deletion is deferred because this lambda runs from the
    // timer's own signal.
    QObject::connect(turns, &QTimer::timeout, turns, [turns, faces] {
        ui::prepareFaces({faces->takeFirst()});
        if (faces->isEmpty()) {
            turns->stop();
            turns->deleteLater();
        }
    });
    turns->start();
}

}  // namespace ostrel::app
