#pragma once

#include "core/providers/providers.h"
#include "ui/ostrel/primitives/ostrel_prefs.h"
#include "ui/ostrel/primitives/ostrel_theme.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace ostrel::ui {

// The theme preferences as the page frames and the app root read them: the mode and tone of
// ostrelThemeProvider (the default while it loads or failed) and the token set they resolve
// to with the platform's brightness. It keeps OstrelToolkitTheme on that set.
class OstrelAppearance : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ostrel::ui::OstrelMode mode READ mode NOTIFY prefsChanged)
    Q_PROPERTY(ostrel::ui::OstrelTone tone READ tone NOTIFY prefsChanged)
    Q_PROPERTY(ostrel::ui::OstrelTokensObject *tokens READ tokensObject NOTIFY tokensChanged)

public:
    static OstrelAppearance *instance();
    static OstrelAppearance *create(QQmlEngine *, QJSEngine *) { return instance(); }

    // Follows ostrelThemeProvider of the container (which must outlive the binding, or be
    // unbound with unbind()).
    void bind(core::ProviderContainer &container);
    void unbind();

    OstrelPrefs prefs() const { return m_prefs; }
    OstrelMode mode() const { return m_prefs.mode; }
    OstrelTone tone() const { return m_prefs.tone; }
    const OstrelTokens &tokens() const;
    OstrelTokensObject *tokensObject() const { return OstrelTokensObject::of(tokens()); }

    // Stores the mode; a failed write is logged and the mode stays for the run.
    Q_INVOKABLE void setMode(ostrel::ui::OstrelMode mode);

signals:
    void prefsChanged();
    void tokensChanged();

private:
    OstrelAppearance();
    void apply(OstrelPrefs prefs);
    void refreshTokens();

    core::ProviderContainer *m_container = nullptr;
    core::Subscription m_subscription;
    OstrelPrefs m_prefs;
    const OstrelTokens *m_tokens = nullptr;
};

}  // namespace ostrel::ui
