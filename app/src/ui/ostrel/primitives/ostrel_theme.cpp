/*
 * Resolves which of the two constant token sets applies to an object and passes changes down the
 * item tree. Each attached theme takes its own explicit set first, else that of its source, which
 * is the nearest ancestor item's theme or the toolkit theme at the top. A change emits
 * tokensChanged, which makes the themes below refresh in turn. Sets are held and compared by
 * address throughout, so the pointers must lead to sets that live as long as the process.
 */
#include "ui/ostrel/primitives/ostrel_theme.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace ostrel::ui {

// Keeps a reference, not a copy, so the set must outlive this object.
OstrelTokensObject::OstrelTokensObject(const OstrelTokens &tokens) : m_tokens(tokens) {}

OstrelTokensObject *OstrelTokensObject::of(const OstrelTokens &tokens)
{
    // Never destroyed: QML engines may read them until the process ends.
    static OstrelTokensObject *const light = [] {
        auto *o = new OstrelTokensObject(OstrelTokens::light());
        // The object has no parent, and QML would otherwise take ownership of one returned from an
        // invokable such as resolve() and could collect it.
        QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
        return o;
    }();
    static OstrelTokensObject *const dark = [] {
        auto *o = new OstrelTokensObject(OstrelTokens::dark());
        QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
        return o;
    }();
    return tokens.isDark() ? dark : light;
}

QColor OstrelTokensObject::selectedTint() const
{
    QColor c = QColor::fromRgba(kAccent);
    c.setAlphaF(m_tokens.isDark() ? 0.08 : 0.06);
    return c;
}

ToolkitTheme ostrelMaterialTheme(const OstrelTokens &tokens)
{
    ToolkitTheme theme;
    theme.dark = tokens.isDark();
    theme.background = tokens.bg;
    theme.secondary = tokens.ok;
    theme.error = tokens.danger;
    theme.surface = tokens.surface;
    theme.onSurface = tokens.ink;
    theme.divider = tokens.hairline;
    theme.splash = QColor::fromRgba(kAccent);
    theme.splash.setAlphaF(0.12);
    theme.highlight = QColor::fromRgba(kAccent);
    theme.highlight.setAlphaF(0.06);
    theme.noticeBackground = tokens.isDark() ? tokens.surface2 : tokens.surface;
    theme.noticeBorder = tokens.line;
    return theme;
}

OstrelToolkitTheme *OstrelToolkitTheme::instance()
{
    static OstrelToolkitTheme *const theme = [] {
        auto *t = new OstrelToolkitTheme;
        QQmlEngine::setObjectOwnership(t, QQmlEngine::CppOwnership);
        return t;
    }();
    return theme;
}

OstrelToolkitTheme *OstrelToolkitTheme::create(QQmlEngine *, QJSEngine *) { return instance(); }

void OstrelToolkitTheme::setCurrent(const OstrelTokens &tokens)
{
    // Compares addresses, not colours: passing the same constant set again is silent.
    if (m_tokens == &tokens)
        return;
    m_tokens = &tokens;
    emit tokensChanged();
}

OstrelTheme::OstrelTheme(QObject *owner) : QObject(owner)
{
    // Other objects have no such signal here, so their source is looked up just once, at
    // construction.
    if (auto *item = qobject_cast<QQuickItem *>(owner))
        connect(item, &QQuickItem::parentChanged, this, &OstrelTheme::reattach);
    reattach();
}

OstrelTheme *OstrelTheme::qmlAttachedProperties(QObject *object) { return new OstrelTheme(object); }

// Items inherit along the visual tree (a popup's content sits in the window's overlay, so a
// dialog sets its own set); other objects along their owners.
QObject *OstrelTheme::parentOf(QObject *object)
{
    if (auto *item = qobject_cast<QQuickItem *>(object))
        return item->parentItem();
    return object->parent();
}

const OstrelTokens &OstrelTheme::of(QObject *object)
{
    for (QObject *o = object; o; o = parentOf(o)) {
        // Passing false looks without creating a theme. The first one found already holds its
        // inherited set, so the walk can stop there.
        if (auto *theme = qobject_cast<OstrelTheme *>(qmlAttachedPropertiesObject<OstrelTheme>(o, false)))
            return theme->tokens();
    }
    return OstrelToolkitTheme::instance()->current();
}

void OstrelTheme::setTokensObject(OstrelTokensObject *tokens)
{
    if (!tokens) {
        resetTokens();
        return;
    }
    m_explicit = &tokens->tokens();
    refresh();
}

void OstrelTheme::resetTokens()
{
    m_explicit = nullptr;
    refresh();
}

// Follows the theme of the parent (made on demand, so every level passes changes down), or
// the toolkit theme at the top.
void OstrelTheme::reattach()
{
    QObject *source = nullptr;
    // Creating a theme for the ancestor runs its constructor, which reattaches in turn, so the
    // chain is built up to the root item. Owners that are not items are passed over.
    for (QObject *o = parentOf(parent()); o && !source; o = parentOf(o)) {
        if (qobject_cast<QQuickItem *>(o))
            source = qmlAttachedPropertiesObject<OstrelTheme>(o, true);
    }
    if (!source)
        source = OstrelToolkitTheme::instance();
    if (source != m_source) {
        // Without this, a former ancestor would go on triggering refreshes after the item has
        // moved.
        disconnect(m_sourceConnection);
        m_source = source;
        if (auto *theme = qobject_cast<OstrelTheme *>(source))
            m_sourceConnection = connect(theme, &OstrelTheme::tokensChanged, this, &OstrelTheme::refresh);
        else
            m_sourceConnection = connect(OstrelToolkitTheme::instance(), &OstrelToolkitTheme::tokensChanged, this,
                                         &OstrelTheme::refresh);
    }
    refresh();
}

void OstrelTheme::refresh()
{
    const OstrelTokens *next = m_explicit;
    if (!next) {
        if (auto *theme = qobject_cast<OstrelTheme *>(m_source.data()))
            next = &theme->tokens();
        else
            next = &OstrelToolkitTheme::instance()->current();
    }
    // Moving an item from one dark parent to another gives the same address, so nothing is emitted
    // and the themes below stay untouched.
    if (next == m_resolved)
        return;
    // Stored before the signal, because the themes below read tokens() while it is being
    // delivered.
    m_resolved = next;
    emit tokensChanged();
}

}  // namespace ostrel::ui
