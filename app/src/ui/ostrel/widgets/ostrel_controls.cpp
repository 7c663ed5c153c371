/*
 * Computes the looks of buttons and toggles from theme tokens, and steers keyboard focus for QML.
 * The look functions depend only on their arguments, and OstrelControls passes their results on.
 * The focus helpers work along Qt's focus chain: rowNeighbour() and leaveByTab() take one step,
 * keyboardFellFrom() tells whether a page has lost the keyboard, and nearestControl() picks a
 * control to carry on from. onPage() limits the last two to controls of the page itself.
 */
#include "ui/ostrel/widgets/ostrel_controls.h"

#include "ui/ostrel/primitives/ostrel_theme.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace ostrel::ui {

namespace {
QColor accentAt(int alpha)
{
    QColor c = QColor::fromRgba(kAccent);
    c.setAlpha(alpha);
    return c;
}
}  // namespace

const OstrelTokens &tokensOf(QObject *tokensObject)
{
    auto *set = qobject_cast<OstrelTokensObject *>(tokensObject);
    // The cast yields null for a null or unrelated object, and the light tokens then apply.
    return set ? set->tokens() : OstrelTokens::light();
}

OstrelBtnLook ostrelBtnLook(OstrelBtnVariant variant, OstrelBtnSize size, OstrelTone tone, const OstrelTokens &tokens,
                            const QString &label)
{
    OstrelBtnLook look;
    const QColor none = Qt::transparent;
    switch (variant) {
    case OstrelBtnVariant::Primary:
        // The braces give fill, border and label colour in that order. The assignment replaces the
        // whole look, so height and text are set after this switch.
        look = {QColor::fromRgba(kAccent), none, Qt::white};
        break;
    case OstrelBtnVariant::Secondary:
        look = {QColor::fromRgba(tokens.surface), QColor::fromRgba(tokens.hairline), QColor::fromRgba(tokens.ink)};
        break;
    case OstrelBtnVariant::Ghost:
        look = {none, QColor::fromRgba(tokens.hairline), QColor::fromRgba(tokens.ink)};
        break;
    case OstrelBtnVariant::Outline:
        look = {none, QColor::fromRgba(kAccent), QColor::fromRgba(kAccent)};
        break;
    case OstrelBtnVariant::Danger:
        look = {none, QColor::fromRgba(tokens.danger), QColor::fromRgba(tokens.danger)};
        break;
    case OstrelBtnVariant::Tonal:
        // Alpha is out of 255: 0x24 is about 14 % on dark, 0x14 about 8 % on light, and the
        // border's 0x4D about 30 %.
        look = {accentAt(tokens.isDark() ? 0x24 : 0x14), accentAt(0x4D), QColor::fromRgba(kAccent)};
        break;
    case OstrelBtnVariant::ApplePay:
        look = {QColor::fromRgba(0xFF000000), QColor::fromRgba(tokens.hairline), Qt::white};
        break;
    }
    switch (size) {
    case OstrelBtnSize::Lg:
        look.height = 50;
        look.labelSize = 14;
        break;
    case OstrelBtnSize::Md:
        look.height = 42;
        look.labelSize = 13;
        break;
    case OstrelBtnSize::Sm:
        look.height = 36;
        look.labelSize = 13;
        break;
    }
    const bool bold = tone == OstrelTone::Bold;
    look.letter = bold ? 0.06 : -0.01;
    look.text = bold ? label.toUpper() : label;
    return look;
}

QColor ostrelToggleTrack(bool value, bool enabled, const OstrelTokens &tokens)
{
    // Disabled wins over the value, so on and off share one track colour.
    if (!enabled)
        return QColor::fromRgba(tokens.ink30);
    return QColor::fromRgba(value ? tokens.ok : tokens.surface2);
}

// 0xB3 is the alpha, 179 of 255, so a disabled knob is white at about 70 %.
QColor ostrelToggleKnob(bool enabled) { return enabled ? QColor(Qt::white) : QColor::fromRgba(0xB3FFFFFF); }

QVariantMap OstrelControls::buttonLook(OstrelBtnVariant variant, OstrelBtnSize size, OstrelTone tone, QObject *tokens,
                                       const QString &label) const
{
    const OstrelBtnLook l = ostrelBtnLook(variant, size, tone, tokensOf(tokens), label);
    return {
        {QStringLiteral("fill"), l.fill},
        {QStringLiteral("border"), l.border},
        {QStringLiteral("label"), l.label},
        {QStringLiteral("height"), l.height},
        {QStringLiteral("labelSize"), l.labelSize},
        {QStringLiteral("letter"), l.letter},
        {QStringLiteral("text"), l.text},
    };
}

QColor OstrelControls::toggleTrack(bool value, bool enabled, QObject *tokens) const
{
    return ostrelToggleTrack(value, enabled, tokensOf(tokens));
}

// The sign of along gives the direction in the focus chain. That neighbour may lie on another line
// or back at the start, so its position decides whether it counts as part of the row.
QQuickItem *OstrelControls::rowNeighbour(QQuickItem *from, int along, bool mirrored) const
{
    if (!from || along == 0)
        return nullptr;
    QQuickItem *beside = from->nextItemInFocusChain(along > 0);
    if (!beside || beside == from)
        return nullptr;
    const QPointF here = from->mapToScene(QPointF(0, from->height() / 2));
    const QPointF there = beside->mapToScene(QPointF(0, beside->height() / 2));
    // Compares vertical centres: for a 40 high item a neighbour 15 lower is on the line, one 25
    // lower is not.
    const bool onLine = qAbs(there.y() - here.y()) < from->height() / 2;
    // In a mirrored row forward means left: from x 200 to x 50, (false != true) gives true, which
    // matches along > 0.
    const bool ahead = (there.x() > here.x()) != mirrored;
    return onLine && ahead == (along > 0) ? beside : nullptr;
}

bool OstrelControls::leaveByTab(QQuickItem *field, int key, int modifiers) const
{
    if (!field || (key != Qt::Key_Tab && key != Qt::Key_Backtab))
        return false;
    // Shift+Tab can come as Backtab or as Tab with the Shift modifier; both go backward.
    const bool forward = key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier);
    QQuickItem *next = field->nextItemInFocusChain(forward);
    if (next && next != field)
        next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The key counts as handled even when there is nowhere to go.
    return true;
}

namespace {

// An item counts as within itself.
bool within(const QQuickItem *item, const QQuickItem *outer)
{
    for (const QQuickItem *p = item; p; p = p->parentItem()) {
        if (p == outer)
            return true;
    }
    return false;
}

// Null when the entry has no "item" or it is no QQuickItem; the caller keeps i in range.
QQuickItem *pathItem(const QVariantList &path, qsizetype i)
{
    return qobject_cast<QQuickItem *>(path[i].toMap().value(QStringLiteral("item")).value<QObject *>());
}

}  // namespace

bool OstrelControls::onPage(QQuickItem *page, QQuickItem *item) const
{
    // Starts at the parent, so a page is not on itself. The page is compared before the frame
    // property is read, as it may be a frame too; any other frame on the way up means the item
    // belongs to a nested page.
    for (const QQuickItem *p = item ? item->parentItem() : nullptr; p; p = p->parentItem()) {
        if (p == page)
            return true;
        if (p->property("ostrelPageFrame").toBool())
            return false;
    }
    return false;
}

bool OstrelControls::keyboardFellFrom(QQuickItem *page, QQuickItem *lost) const
{
    QQuickWindow *window = page ? page->window() : nullptr;
    if (!window || !page->isVisible() || !page->isEnabled())
        return false;
    // The old control can still be used, so nothing fell.
    if (lost && lost->isVisible() && lost->isEnabled() && onPage(page, lost))
        return false;
    QQuickItem *now = window->activeFocusItem();
    if (!now || now == lost)
        return true;
    // A visible tab stop holds the focus, which counts as a proper new place.
    if (now->activeFocusOnTab() && now->isVisible())
        return false;
    // What remains is focus on something that is no tab stop: the window's root, the page, an item
    // on it or one around it. Focus anywhere else is left alone.
    return now == window->contentItem() || now == page || onPage(page, now) || (page != now && within(page, now));
}

QQuickItem *OstrelControls::nearestControl(QQuickItem *page, const QVariantList &path, QQuickItem *lost) const
{
    if (!page || path.isEmpty())
        return nullptr;
    qsizetype gone = 0;
    // The path runs from the innermost item at 0 to the page's direct child at the end. Walking
    // inward finds the outermost broken link: for button, row, card with the row hidden, gone is
    // 1, place is the row's and around is the card.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        QQuickItem *item = pathItem(path, i);
        QQuickItem *above = i + 1 < path.size() ? pathItem(path, i + 1) : page;
        if (!item || item->parentItem() != above || !item->isVisible() || !item->isEnabled()) {
            gone = i;
            break;
        }
    }
    // The recorded rectangle is compared with rectangles mapped to the page, so it must be in page
    // coordinates.
    const QRectF place = path[gone].toMap().value(QStringLiteral("place")).toRectF();
    QQuickItem *around = gone + 1 < path.size() ? pathItem(path, gone + 1) : page;
    QQuickItem *over = nullptr;
    QQuickItem *after = nullptr;
    QQuickItem *before = nullptr;
    QSet<QQuickItem *> seen;
    // The chain is circular: meeting an item again ends the walk, and the size limit bounds it in
    // any case.
    for (QQuickItem *item = page->nextItemInFocusChain(true); item && !seen.contains(item) && seen.size() < 2000;
         item = item->nextItemInFocusChain(true)) {
        seen.insert(item);
        if (item == lost || !item->isVisible() || !item->isEnabled() || !onPage(page, item))
            continue;
        const QRectF r = item->mapRectToItem(page, QRectF(0, 0, item->width(), item->height()));
        // First choice is a control that now covers the old place inside the container that
        // survived.
        if (!over && around && within(item, around) && r.intersects(place))
            over = item;
        const qreal middle = place.y() + place.height() / 2;
        // With place at x 0, y 100, 80 wide and 40 high, the middle is y 120: an item at y 130
        // comes after, and so does one beside it at y 100 and x 60, if it reaches below 120; at x
        // 10 it comes before.
        if (r.y() >= middle || (r.bottom() > middle && r.x() >= place.x() + place.width() / 2)) {
            if (!after)
                after = item;
        } else {
            // Overwritten each time, so the last control before the place stays, whereas after
            // keeps the first one behind it.
            before = item;
        }
    }
    if (over)
        return over;
    // Null when the page has no usable control left.
    return after ? after : before;
}

}  // namespace ostrel::ui
