/*
 * Joins the stored theme preferences with the platform's brightness and publishes the resulting
 * token set to QML and the toolkit theme. Provider updates and mode changes go through apply,
 * brightness changes go straight to refreshTokens, and each signal is sent only on a real change.
 */
#include "ui/ostrel/theme_controller/ostrel_appearance.h"

#include "ui/ostrel/primitives/platform_brightness.h"
#include "ui/ostrel/theme_controller/ostrel_theme_controller.h"

#include <QDebug>
#include <QQmlEngine>

#include <exception>

namespace ostrel::ui {

namespace {
// The shared pointer is taken by value so that the controller lives until the coroutine ends.
// Nobody awaits this task, so a failed write has to be caught here.
QCoro::Task<void> storeMode(std::shared_ptr<OstrelThemeController> controller, OstrelMode mode)
{
    try {
        co_await controller->setMode(mode);
    } catch (const std::exception &e) {
        qWarning().noquote() << "[ui] theme mode not saved:" << e.what();
    }
}
}  // namespace

OstrelAppearance *OstrelAppearance::instance()
{
    static OstrelAppearance *const appearance = [] {
        auto *a = new OstrelAppearance;
        QQmlEngine::setObjectOwnership(a, QQmlEngine::CppOwnership);
        return a;
    }();
    return appearance;
}

OstrelAppearance::OstrelAppearance()
{
    connect(PlatformBrightness::instance(), &PlatformBrightness::changed, this, &OstrelAppearance::refreshTokens);
    // Sets m_tokens before the object is handed out; tokens() dereferences it without a check.
    refreshTokens();
}

void OstrelAppearance::bind(core::ProviderContainer &container)
{
    // Drops an earlier binding first, so only one container is followed at a time. The last
    // preferences stay in effect after an unbind.
    unbind();
    m_container = &container;
    m_subscription = container.listen(
        ostrelThemeProvider,
        [this](const core::AsyncValue<OstrelPrefs> &value) {
            apply(value.hasValue() && !value.hasError() ? value.value() : OstrelPrefs{});
        },
        {.fireImmediately = true});
    apply(container.notifier(ostrelThemeProvider)->prefsOrDefault());
}

void OstrelAppearance::unbind()
{
    m_subscription = {};
    m_container = nullptr;
}

const OstrelTokens &OstrelAppearance::tokens() const { return *m_tokens; }

void OstrelAppearance::setMode(OstrelMode mode)
{
    if (!m_container) {
        // Unbound, the mode changes in memory only and nothing is stored.
        apply(m_prefs.copyWith(mode));
        return;
    }
    // The task runs at once up to its first suspension, and the controller publishes the mode
    // before writing it, so the next line already reads the new mode.
    storeMode(m_container->notifier(ostrelThemeProvider), mode);
    apply(m_container->notifier(ostrelThemeProvider)->prefsOrDefault());
}

void OstrelAppearance::apply(OstrelPrefs prefs)
{
    if (prefs == m_prefs)
        return;
    m_prefs = prefs;
    emit prefsChanged();
    refreshTokens();
}

void OstrelAppearance::refreshTokens()
{
    const OstrelTokens &next = OstrelTokens::resolve(m_prefs.mode, PlatformBrightness::instance()->isDark());
    OstrelToolkitTheme::instance()->setCurrent(next);
    // Compared by address: going from Dark to System on a dark platform sends prefsChanged but not
    // tokensChanged, as the set is the same.
    if (&next == m_tokens)
        return;
    m_tokens = &next;
    emit tokensChanged();
}

}  // namespace ostrel::ui
