#pragma once

#include "ui/ostrel/primitives/ostrel_tokens.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace ostrel::ui {

// A token set as QML reads it. Exactly two exist, one per constant set, so bindings that
// compare or follow them only change when the mode does.
class OstrelTokensObject : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(OstrelTokens)
    QML_UNCREATABLE("Use OstrelTokenSets.light, OstrelTokenSets.dark or OstrelTheme.tokens")
    Q_PROPERTY(ostrel::ui::OstrelMode mode READ mode CONSTANT)
    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(QColor bg READ bg CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor surface2 READ surface2 CONSTANT)
    Q_PROPERTY(QColor surface3 READ surface3 CONSTANT)
    Q_PROPERTY(QColor ink READ ink CONSTANT)
    Q_PROPERTY(QColor ink72 READ ink72 CONSTANT)
    Q_PROPERTY(QColor ink50 READ ink50 CONSTANT)
    Q_PROPERTY(QColor ink30 READ ink30 CONSTANT)
    Q_PROPERTY(QColor hairline READ hairline CONSTANT)
    Q_PROPERTY(QColor line READ line CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor accent2 READ accent2 CONSTANT)
    Q_PROPERTY(QColor ok READ ok CONSTANT)
    Q_PROPERTY(QColor danger READ danger CONSTANT)
    Q_PROPERTY(QColor ok2 READ ok2 CONSTANT)
    Q_PROPERTY(QColor lime READ lime CONSTANT)
    // The accent tint of chosen rows: 6 % in the light set, 8 % in the dark set.
    Q_PROPERTY(QColor selectedTint READ selectedTint CONSTANT)

public:
    static OstrelTokensObject *of(const OstrelTokens &tokens);
    const OstrelTokens &tokens() const { return m_tokens; }

    OstrelMode mode() const { return m_tokens.mode; }
    bool dark() const { return m_tokens.isDark(); }
    QColor bg() const { return QColor::fromRgba(m_tokens.bg); }
    QColor surface() const { return QColor::fromRgba(m_tokens.surface); }
    QColor surface2() const { return QColor::fromRgba(m_tokens.surface2); }
    QColor surface3() const { return QColor::fromRgba(m_tokens.surface3); }
    QColor ink() const { return QColor::fromRgba(m_tokens.ink); }
    QColor ink72() const { return QColor::fromRgba(m_tokens.ink72); }
    QColor ink50() const { return QColor::fromRgba(m_tokens.ink50); }
    QColor ink30() const { return QColor::fromRgba(m_tokens.ink30); }
    QColor hairline() const { return QColor::fromRgba(m_tokens.hairline); }
    QColor line() const { return QColor::fromRgba(m_tokens.line); }
    QColor accent() const { return QColor::fromRgba(m_tokens.accent); }
    QColor accent2() const { return QColor::fromRgba(m_tokens.accent2); }
    QColor ok() const { return QColor::fromRgba(m_tokens.ok); }
    QColor danger() const { return QColor::fromRgba(m_tokens.danger); }
    QColor ok2() const { return QColor::fromRgba(m_tokens.ok2); }
    QColor lime() const { return QColor::fromRgba(m_tokens.lime); }
    QColor selectedTint() const;

private:
    explicit OstrelTokensObject(const OstrelTokens &tokens);
    const OstrelTokens &m_tokens;
};

// The two sets for QML: OstrelTokenSets.light, .dark, .resolve(mode, platformIsDark).
class OstrelTokenSets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ostrel::ui::OstrelTokensObject *light READ light CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelTokensObject *dark READ dark CONSTANT)

public:
    using QObject::QObject;
    OstrelTokensObject *light() const { return OstrelTokensObject::of(OstrelTokens::light()); }
    OstrelTokensObject *dark() const { return OstrelTokensObject::of(OstrelTokens::dark()); }
    Q_INVOKABLE ostrel::ui::OstrelTokensObject *resolve(ostrel::ui::OstrelMode mode, bool platformIsDark) const
    {
        return OstrelTokensObject::of(OstrelTokens::resolve(mode, platformIsDark));
    }
};

// The values the toolkit's own controls take from a token set (the app root builds one for
// each set and applies the one of the current mode).
struct ToolkitTheme {
    bool dark = false;
    QRgb background = 0;       // page background and canvas
    QRgb primary = kAccent;
    QRgb onPrimary = 0xFFFFFFFF;
    QRgb secondary = 0;        // ok
    QRgb onSecondary = 0xFF0B0D10;
    QRgb error = 0;            // danger
    QRgb onError = 0xFFFFFFFF;
    QRgb surface = 0;
    QRgb onSurface = 0;        // ink
    QRgb divider = 0;          // hairline
    QColor splash;             // accent at 12 %
    QColor highlight;          // accent at 6 %
    QRgb cursor = kAccent;
    QRgb noticeBackground = 0;  // floating notices: surface2 in the dark set, surface in the light
    QRgb noticeBorder = 0;      // line
};
ToolkitTheme ostrelMaterialTheme(const OstrelTokens &tokens);

// The set that matches the toolkit theme's brightness: what OstrelTheme gives where no
// page frame, dialog or sheet has set one (a toast host at the window root). The app's
// appearance keeps it current.
class OstrelToolkitTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ostrel::ui::OstrelTokensObject *tokens READ tokens NOTIFY tokensChanged)

public:
    static OstrelToolkitTheme *instance();
    static OstrelToolkitTheme *create(QQmlEngine *, QJSEngine *);

    OstrelTokensObject *tokens() const { return OstrelTokensObject::of(*m_tokens); }
    const OstrelTokens &current() const { return *m_tokens; }
    void setCurrent(const OstrelTokens &tokens);

signals:
    void tokensChanged();

private:
    OstrelToolkitTheme() = default;
    const OstrelTokens *m_tokens = &OstrelTokens::light();
};

// The inherited token set: OstrelTheme.tokens on any item gives the set of the nearest
// enclosing item that set one (OstrelTheme.tokens: someSet), else the toolkit theme's set.
// Listeners hear of a change only when the resolved set is another set.
class OstrelTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("OstrelTheme is an attached property")
    QML_ATTACHED(OstrelTheme)
    Q_PROPERTY(ostrel::ui::OstrelTokensObject *tokens READ tokensObject WRITE setTokensObject RESET resetTokens NOTIFY
                   tokensChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY tokensChanged)

public:
    explicit OstrelTheme(QObject *owner);
    static OstrelTheme *qmlAttachedProperties(QObject *object);
    // The set in force at an item (or any object inside an item).
    static const OstrelTokens &of(QObject *object);

    const OstrelTokens &tokens() const { return *m_resolved; }
    OstrelTokensObject *tokensObject() const { return OstrelTokensObject::of(*m_resolved); }
    void setTokensObject(OstrelTokensObject *tokens);
    void resetTokens();
    bool dark() const { return m_resolved->isDark(); }
    bool isExplicit() const { return m_explicit != nullptr; }

signals:
    void tokensChanged();

private:
    void reattach();
    void refresh();
    static QObject *parentOf(QObject *object);

    const OstrelTokens *m_explicit = nullptr;
    const OstrelTokens *m_resolved = &OstrelTokens::light();
    QPointer<QObject> m_source;  // the attached theme of the parent, or the toolkit theme
    QMetaObject::Connection m_sourceConnection;
};

}  // namespace ostrel::ui
