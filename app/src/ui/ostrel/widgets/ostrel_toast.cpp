/*
 * Queues toasts per window, shows them one at a time and keeps them above the bottom bars on
 * screen. A host item registers its messenger under its window, and callers find that messenger
 * from an item in the same window. A request then goes from the queue to the current slot, gets a
 * timer, is closed and makes room for the next. Avoiders enter themselves in a shared list, and a
 * change in their visibility, geometry or lifetime makes the messengers take their margin again.
 * The list and the window map are plain statics without locking, so this code must stay on the GUI
 * thread.
 */
#include "ui/ostrel/widgets/ostrel_toast.h"

#include "ui/ostrel/primitives/ostrel_theme.h"
#include "ui/ostrel/widgets/ostrel_modal_surfaces.h"

#include <QGuiApplication>
#include <QHash>
#include <QInputMethod>
#include <QQuickWindow>

#include <algorithm>

namespace ostrel::ui {

namespace {

// Holds raw pointers, kept valid because each avoider adds itself in its constructor and removes
// itself in its destructor.
std::vector<OstrelToastAvoid *> &liveAvoiders()
{
    static std::vector<OstrelToastAvoid *> live;
    return live;
}

QHash<const QQuickWindow *, QPointer<OstrelToastMessenger>> &messengers()
{
    static QHash<const QQuickWindow *, QPointer<OstrelToastMessenger>> byWindow;
    return byWindow;
}

std::function<void()> jsAction(const QJSValue &onAction)
{
    // An empty function stands for "no action", which hasAction() then reports as false.
    if (!onAction.isCallable())
        return {};
    return [fn = onAction]() mutable { fn.call(); };
}

std::optional<std::chrono::milliseconds> durationOption(const QVariantMap &options)
{
    const QVariant ms = options.value(QStringLiteral("durationMs"));
    // An absent option must stay apart from a given 0: only the absent one falls back to
    // kToastDuration.
    if (!ms.isValid())
        return std::nullopt;
    return std::chrono::milliseconds(ms.toLongLong());
}

}  // namespace

QString toString(OstrelToastKind kind)
{
    switch (kind) {
    case OstrelToastKind::Success:
        return QStringLiteral("OstrelToastKind.success");
    case OstrelToastKind::Error:
        return QStringLiteral("OstrelToastKind.error");
    case OstrelToastKind::Info:
        break;
    }
    // Reached for Info and also for a number outside the enum, which show() can produce by casting
    // an int from QML.
    return QStringLiteral("OstrelToastKind.info");
}

OstrelToastLook ostrelToastLook(OstrelToastKind kind, const OstrelTokens &tokens, const QString &actionLabel,
                                bool hasOnAction)
{
    OstrelToastLook look;
    switch (kind) {
    case OstrelToastKind::Info:
        look.barColor = QColor::fromRgba(kAccent);
        break;
    case OstrelToastKind::Success:
        look.barColor = QColor::fromRgba(tokens.ok2);
        look.icon = OstrelIconName::Check;
        break;
    case OstrelToastKind::Error:
        look.barColor = QColor::fromRgba(tokens.danger);
        look.icon = OstrelIconName::X;
        break;
    }
    look.hasAction = !actionLabel.isEmpty() && hasOnAction;
    // size() counts UTF-16 units, so a character such as an emoji may count as two or more towards
    // the limit.
    look.actionStacked = look.hasAction && actionLabel.size() > 12;
    // "Undo" becomes "UNDO", while "Open notes.txt" keeps its case.
    look.actionText = actionLabel.contains(QLatin1Char('.')) ? actionLabel : actionLabel.toUpper();
    return look;
}

qreal toastBottomMarginFor(const std::vector<std::optional<qreal>> &clearances)
{
    std::optional<qreal> highest;
    // Clearances of 56, nothing and 80 give 88; an empty list, or one of empty entries, gives 12.
    for (const auto &c : clearances) {
        if (c && (!highest || *c > *highest))
            highest = c;
    }
    return highest ? *highest + 8 : 12;
}

qreal ostrelToastBottomMargin()
{
    std::vector<std::optional<qreal>> clearances;
    for (const OstrelToastAvoid *avoid : OstrelToastAvoid::live())
        clearances.push_back(avoid->clearance());
    return toastBottomMarginFor(clearances);
}

std::optional<qreal> toastClearance(qreal pageBottom, qreal keyboardHeight, qreal bottomPadding, qreal top)
{
    // An open keyboard replaces the padding and is not added to it. With a page bottom of 800, a
    // keyboard of 300 and a top of 440 the clearance is 60.
    const qreal inset = keyboardHeight > 0 ? keyboardHeight : bottomPadding;
    const qreal clearance = pageBottom - inset - top;
    if (clearance > 0)
        return clearance;
    return std::nullopt;
}

OstrelToastAvoid::OstrelToastAvoid(QQuickItem *parent) : QQuickItem(parent) { liveAvoiders().push_back(this); }

OstrelToastAvoid::~OstrelToastAvoid()
{
    // Must come before the refresh, which would otherwise ask this half-destroyed item for its
    // clearance.
    std::erase(liveAvoiders(), this);
    OstrelToastMessenger::refreshAll();
}

std::vector<const OstrelToastAvoid *> OstrelToastAvoid::live()
{
    return {liveAvoiders().begin(), liveAvoiders().end()};
}

std::optional<qreal> OstrelToastAvoid::clearance() const
{
    QQuickWindow *w = window();
    if (!w || !isVisible() || OstrelModalSurfaces::covers(this))
        return std::nullopt;
    QQuickItem *page = w->contentItem();
    if (!page || page->height() <= 0)
        return std::nullopt;
    qreal keyboard = 0;
    if (QInputMethod *im = QGuiApplication::inputMethod(); im && im->isVisible())
        keyboard = im->keyboardRectangle().height();
    // Both edges are mapped to scene coordinates, so the bar may sit at any depth inside the page.
    const qreal pageBottom = page->mapToScene(QPointF(0, page->height())).y();
    const qreal top = mapToScene(QPointF(0, 0)).y();
    return toastClearance(pageBottom, keyboard, 0, top);  // no safe area under desktop windows
}

void OstrelToastAvoid::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        OstrelToastMessenger::refreshAll();
    // Only the first child is followed. Later ones are ignored until it is removed; then the next
    // child added takes its place.
    if (change == ItemChildAddedChange && !m_child) {
        m_child = data.item;
        followChild();
    } else if (change == ItemChildRemovedChange && data.item == m_child) {
        m_child = nullptr;
    }
}

void OstrelToastAvoid::followChild()
{
    // Reads m_child at call time and captures no item, so a signal from a former child copies the
    // current child's size, or does nothing when there is none.
    auto sync = [this] {
        if (m_child)
            setImplicitSize(m_child->implicitWidth(), m_child->implicitHeight());
    };
    connect(m_child, &QQuickItem::implicitWidthChanged, this, sync);
    connect(m_child, &QQuickItem::implicitHeightChanged, this, sync);
    sync();
    // Adding a child need not change this item's geometry, so geometryChange() cannot be relied on
    // for the first layout.
    layoutChild();
}

void OstrelToastAvoid::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    layoutChild();
    // Covers only this item's own move or resize; a moving ancestor is caught by the per-frame
    // refresh that registerWindow() connects.
    OstrelToastMessenger::refreshAll();
}

void OstrelToastAvoid::layoutChild()
{
    if (!m_child)
        return;
    m_child->setPosition(QPointF(0, 0));
    m_child->setSize(size());
}

OstrelToastMessenger::OstrelToastMessenger(QObject *parent) : QObject(parent), m_timers(&UiTimerSource::system()) {}

OstrelToastMessenger::~OstrelToastMessenger()
{
    // Another messenger may have taken over the window's entry since, and that entry must survive
    // this destructor.
    if (m_window && messengers().value(m_window) == this)
        messengers().remove(m_window);
}

void OstrelToastMessenger::setHost(QQuickItem *host)
{
    if (host == m_host)
        return;
    // Without this, a former host that changes window would still trigger registerWindow().
    if (m_host)
        disconnect(m_host, nullptr, this, nullptr);
    m_host = host;
    if (m_host)
        connect(m_host, &QQuickItem::windowChanged, this, &OstrelToastMessenger::registerWindow);
    registerWindow();
    emit hostChanged();
}

void OstrelToastMessenger::registerWindow()
{
    // The old window's connection and entry go first, so that lookups from that window stop
    // finding this messenger.
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        if (messengers().value(m_window) == this)
            messengers().remove(m_window);
    }
    m_window = m_host ? m_host->window() : nullptr;
    if (m_window) {
        // insert() replaces an existing entry, so the messenger registered last for a window is
        // the one that of() returns.
        messengers().insert(m_window, this);
        // What the bars cannot tell: a page moved under the toast, a sheet came over it.
        connect(m_window, &QQuickWindow::afterAnimating, this, &OstrelToastMessenger::refreshBottomMargin);
    }
}

void OstrelToastMessenger::refreshBottomMargin()
{
    if (!m_current)
        return;
    const qreal margin = ostrelToastBottomMargin();
    // This runs on every frame, so the signal is sent only for a real change. Margins are 12 or
    // more than 8, never near 0, where qFuzzyCompare does not work well.
    if (qFuzzyCompare(margin, m_current->bottomMargin))
        return;
    m_current->bottomMargin = margin;
    emit bottomMarginChanged();
}

void OstrelToastMessenger::refreshAll()
{
    // A copy: a margin's change runs bindings, which may add or remove a window's messenger.
    const auto all = messengers();
    for (const QPointer<OstrelToastMessenger> &messenger : all) {
        // The copy can still list a messenger that was deleted earlier in this loop; its QPointer
        // is then null.
        if (messenger)
            messenger->refreshBottomMargin();
    }
}

OstrelToastMessenger *OstrelToastMessenger::of(const QQuickItem *item)
{
    if (!item || !item->window())
        return nullptr;
    return messengers().value(item->window()).data();
}

int OstrelToastMessenger::showOstrelToast(const QString &message, OstrelToastKind kind, const QString &actionLabel,
                                          std::function<void()> onAction, std::optional<std::chrono::milliseconds> duration)
{
    OstrelToastRequest request;
    // Ids count up from 1, which leaves 0 for "no toast" in currentId() and -1 for "no messenger"
    // in the free functions.
    request.id = m_nextId++;
    request.message = message;
    request.kind = kind;
    request.actionLabel = actionLabel;
    request.onAction = std::move(onAction);
    request.duration = duration.value_or(kToastDuration);
    m_queue.push_back(std::move(request));
    // Read before showNext(), which may move the request out of the queue.
    const int id = m_queue.back().id;
    if (!m_current)
        showNext();
    return id;
}

int OstrelToastMessenger::show(const QString &message, const QVariantMap &options, const QJSValue &onAction)
{
    // A missing kind reads as 0, which is Info.
    const auto kind = static_cast<OstrelToastKind>(options.value(QStringLiteral("kind"), 0).toInt());
    return showOstrelToast(message, kind, options.value(QStringLiteral("actionLabel")).toString(), jsAction(onAction),
                           durationOption(options));
}

void OstrelToastMessenger::hideCurrent(CloseReason reason)
{
    if (!m_current)
        return;
    // Copied out because the reset below destroys the request before closed() is emitted.
    const int id = m_current->id;
    // Dropping the handle cancels a pending timeout. On a timeout this line runs inside the
    // timer's own callback, so a handle must allow being destroyed there.
    m_timer.reset();
    m_current.reset();
    emit closed(id, reason);
    showNext();
}

void OstrelToastMessenger::runAction()
{
    if (!hasAction())
        return;
    const int id = m_current->id;
    // Runs a copy, since the action may hide this toast and so destroy the request that owns the
    // function.
    auto action = m_current->onAction;
    action();
    // If the action closed toast 5 itself and toast 6 is now up, the ids differ and 6 stays on
    // screen.
    if (m_current && m_current->id == id)
        hideCurrent(CloseReason::Action);
}

void OstrelToastMessenger::showNext()
{
    if (m_queue.empty()) {
        // The signals go out for an empty queue as well, so that bindings see the toast gone and
        // the margin back at 12.
        emit currentChanged();
        emit bottomMarginChanged();
        return;
    }
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    // Taken before the signals below, so the toast appears at its final height. While it waited in
    // the queue its margin was not kept up to date.
    m_current->bottomMargin = ostrelToastBottomMargin();
    const int id = m_current->id;
    m_timer = m_timers->start(m_current->duration, [this, id] {
        // The id ties the timeout to its own toast, so a late callback cannot close a newer one.
        if (m_current && m_current->id == id)
            hideCurrent(CloseReason::Timeout);
    });
    emit currentChanged();
    emit bottomMarginChanged();
}

int showOstrelToast(const QQuickItem *context, const QString &message, OstrelToastKind kind,
                    const QString &actionLabel, std::function<void()> onAction,
                    std::optional<std::chrono::milliseconds> duration)
{
    OstrelToastMessenger *messenger = OstrelToastMessenger::of(context);
    if (!messenger)
        return -1;
    return messenger->showOstrelToast(message, kind, actionLabel, std::move(onAction), duration);
}

OstrelToastKind ostrelToastKindNamed(const QString &name)
{
    if (name == QLatin1String("success"))
        return OstrelToastKind::Success;
    if (name == QLatin1String("error"))
        return OstrelToastKind::Error;
    return OstrelToastKind::Info;
}

std::function<void(const QString &message, const QString &kind)> ostrelNamedToaster(QObject *context)
{
    QPointer<OstrelToastMessenger> messenger = OstrelToastMessenger::of(qobject_cast<QQuickItem *>(context));
    return [messenger](const QString &message, const QString &kind) {
        if (messenger)
            messenger->showOstrelToast(message, ostrelToastKindNamed(kind));
    };
}

int OstrelToasts::show(QQuickItem *context, const QString &message, const QVariantMap &options,
                       const QJSValue &onAction) const
{
    OstrelToastMessenger *messenger = OstrelToastMessenger::of(context);
    return messenger ? messenger->show(message, options, onAction) : -1;
}

void OstrelToasts::hide(QQuickItem *context) const
{
    if (OstrelToastMessenger *messenger = OstrelToastMessenger::of(context))
        messenger->hideCurrent();
}

QVariantMap OstrelToasts::look(OstrelToastKind kind, QObject *tokens, const QString &actionLabel, bool hasOnAction) const
{
    auto *set = qobject_cast<OstrelTokensObject *>(tokens);
    // A null object or one of another type falls back to the light tokens.
    const OstrelToastLook l = ostrelToastLook(kind, set ? set->tokens() : OstrelTokens::light(), actionLabel, hasOnAction);
    return {
        {QStringLiteral("barColor"), l.barColor},
        {QStringLiteral("hasIcon"), l.icon.has_value()},
        {QStringLiteral("icon"), l.icon ? static_cast<int>(*l.icon) : 0},
        {QStringLiteral("hasAction"), l.hasAction},
        {QStringLiteral("actionStacked"), l.actionStacked},
        {QStringLiteral("actionText"), l.actionText},
    };
}

}  // namespace ostrel::ui
