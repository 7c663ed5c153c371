#pragma once

#include "ui/ostrel/shell/ostrel_column.h"
#include "ui/ostrel/widgets/ostrel_controls.h"

#include <QColor>
#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ostrel::ui {

// The button of a dialog action: danger when destructive, else primary when primary, else ghost.
OstrelBtnVariant dialogActionVariant(bool primary, bool destructive);

// The space a dialog body puts between its parts.
struct DialogGaps {
    qreal afterTitle = 0;      // 10 when a message or content follows a title
    qreal afterMessage = 0;    // 12 when content follows a message
    qreal beforeActions = 0;   // 20 when there are actions
};
DialogGaps dialogGaps(bool hasTitle, bool hasMessage, bool hasContent, bool hasActions);

// The end of one open dialog or sheet: content closes it with close(result); the barrier and
// the back action close it with no result.
class OstrelDialogHandle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given to dialog and sheet content as `dialog`")

public:
    using QObject::QObject;
    Q_INVOKABLE void close(const QVariant &result = {});
    bool isClosed() const { return m_closed; }

signals:
    // The surface asks its frame to close (with its closing transition).
    void closeRequested(const QVariant &result);
    // The surface is gone; the result is final.
    void finished(const QVariant &result);

public slots:
    void finish(const QVariant &result);

private:
    bool m_closed = false;
    bool m_finished = false;
};

// Closes, with no result, every dialog and sheet open in `window` (a forced update covers
// the window, and nothing may stay usable above its notice).
void closeOstrelSurfaces(QQuickWindow *window);
// While held (a forced update covers the window), the surfaces of `window` are closed, file
// dialogs open no more and a pick that one still hands over counts for nothing.
void holdOstrelSurfaces(QQuickWindow *window, bool held);
bool ostrelSurfacesHeld(const QQuickWindow *window);
// Tracks a surface that opens outside the frames (a file dialog's window) until it finishes the
// handle; closeOstrelSurfaces asks it to close through the handle. Null while `window` is held.
OstrelDialogHandle *trackOstrelSurface(QQuickWindow *window);

// Opens `content` in a modal dialog above the whole window (black barrier at 55 %), in the
// token set of `context`. The content may declare `property var dialog` to be handed its
// OstrelDialogHandle. Gives the value it was closed with, none when dismissed.
QCoro::Task<QVariant> showOstrelDialog(QQuickItem *context, QQmlComponent *content, QVariantMap properties = {});
// Cancel (ghost, first) and confirm (primary, or danger when destructive): true only when
// confirm was pressed.
QCoro::Task<bool> showOstrelConfirm(QQuickItem *context, QString cancelLabel, QString confirmLabel, QString body,
                                    std::optional<QString> title = std::nullopt, bool destructive = false);
// Opens `sheet` as a modal bottom sheet. Its content gets `controller` (the sheet's
// OstrelSheetController) and `dialog`; the caller wraps the sheet in its tokens.
QCoro::Task<QVariant> showOstrelScrollSheet(QQuickItem *context, QQmlComponent *sheet, QVariantMap properties = {},
                                            std::optional<QColor> barrierColor = std::nullopt);

// The same for QML pages, with a callback for the result:
//     OstrelDialogs.confirm(page, "Cancel", "Delete", "Delete this alias?", { title: "Delete", destructive: true },
//                           function(confirmed) { if (confirmed) vm.remove() })
class OstrelDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int columnWidth READ columnWidth CONSTANT)

public:
    using QObject::QObject;
    // The column that sheets keep to.
    int columnWidth() const { return kOstrelColumnMaxWidth; }
    Q_INVOKABLE void show(QQuickItem *context, QQmlComponent *content, const QVariantMap &properties = {},
                          const QJSValue &onClosed = {});
    Q_INVOKABLE void confirm(QQuickItem *context, const QString &cancelLabel, const QString &confirmLabel,
                             const QString &body, const QVariantMap &options = {}, const QJSValue &onAnswer = {});
    Q_INVOKABLE void showScrollSheet(QQuickItem *context, QQmlComponent *sheet, const QVariantMap &properties = {},
                                     const QVariantMap &options = {}, const QJSValue &onClosed = {});
    // The dialog body's rules.
    Q_INVOKABLE ostrel::ui::OstrelBtnVariant actionVariant(bool primary, bool destructive) const
    {
        return dialogActionVariant(primary, destructive);
    }
    Q_INVOKABLE QVariantMap gaps(bool hasTitle, bool hasMessage, bool hasContent, bool hasActions) const;
    // Frames tell while they are open, so that toasts ignore the bars under them.
    Q_INVOKABLE void surfaceOpened(QQuickItem *surface) const;
    Q_INVOKABLE void surfaceClosed(QQuickItem *surface) const;
};

}  // namespace ostrel::ui
