#include "app/ostrel_app.h"

#include "app/app_wide_listeners.h"
#include "app/window_placement.h"
#include "features/auth/application/auth_controller.h"
#include "features/auth/application/magic_link_providers.h"
#include "features/entitlement/application/app_feature_switches_provider.h"
#include "features/settings/application/i18n_ota_service.h"
#include "features/settings/application/locale_controller.h"
#include "l10n/locale_settings.h"
#include "l10n/translation_provider.h"
#include "router/app_router.h"
#include "ui/ostrel/shell/tap_outside_to_dismiss_keyboard.h"
#include "ui/ostrel/theme_controller/ostrel_appearance.h"
#include "ui/ostrel/widgets/ostrel_dialogs.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QQuickWindow>

namespace ostrel::app {

namespace {

using OlderSignIn = core::AsyncValue<std::optional<auth::AuthState>>;

bool hasUser(const OlderSignIn &state)
{
    const auto *value = state.valueOrNull();
    return value && value->has_value();
}

}  // namespace

OstrelApp::OstrelApp(core::ProviderContainer &container, platform::AppLifecycle &lifecycle, std::function<void()> registerPush,
                     QObject *parent)
    : QObject(parent), m_registerPush(std::move(registerPush))
{
    m_router = container.read(appRouterProvider);
    m_routerState = std::make_unique<core::RouterState>(m_router.get());
    m_shell = std::make_unique<ShellPageModel>(container, *m_router);

    // A sign-in of the older session registers the device for push, without waiting.
    m_subscriptions.push_back(container.listen(
        auth::authControllerProvider, [this](const std::optional<OlderSignIn> &previous, const OlderSignIn &next) {
            if ((!previous || !hasUser(*previous)) && hasUser(next) && m_registerPush)
                m_registerPush();
        }));

    for (auto &kept : keepAppWideReactorsAlive(container))
        m_subscriptions.push_back(std::move(kept));

    // The appearance mode of the theme preferences (system while they load) and the platform's
    // brightness pick the token set of every page and of the toolkit's own controls.
    ui::OstrelAppearance::instance()->bind(container);

    auto &translations = l10n::TranslationProvider::instance();
    QLocale::setDefault(translations.toolkitLocale());
    connect(&translations, &l10n::TranslationProvider::changed, this, [this, &translations] {
        QLocale::setDefault(translations.toolkitLocale());
        emit localeChanged();
    });

    // Also at once: a start with a restored session registers at the first frame.
    m_subscriptions.push_back(container.listen(
        auth::magicLinkSignedInProvider,
        [this](const std::optional<bool> &previous, bool next) { onMagicLinkSignInTransition(previous, next, m_registerPush); },
        core::ListenOptions{.fireImmediately = true}));

    m_switchWatcher = std::make_unique<entitlement::AppFeatureSwitchWatcher>(
        [&container] { container.notifier(entitlement::appFeatureSwitchesProvider)->refresh(); }, lifecycle);

    // The chosen language, applied when the root first watches it.
    m_subscriptions.push_back(container.listen(settings::ostrelLocaleProvider, [](const auto &) {}));
    m_textsWatcher = std::make_unique<settings::I18nRefreshWatcher>(
        [&container] {
            container.read(settings::i18nOtaServiceProvider)->refresh(l10n::LocaleSettings::instance().currentLocale());
        },
        lifecycle);
    m_updateGate = std::make_unique<update::UpdateGateModel>(container, lifecycle, platform::systemOpenUrl());
    // The forced notice covers the pages, but dialogs and sheets are drawn above everything:
    // they close when it shows.
    connect(m_updateGate.get(), &update::UpdateGateModel::changed, this, [this] {
        if (m_window)
            ui::holdOstrelSurfaces(m_window, m_updateGate->forced());
    });

    connect(m_router.get(), &core::Router::changed, this, &OstrelApp::dismissKeyboard);
    m_router->go(QStringLiteral("/"));
}

OstrelApp::~OstrelApp()
{
    ui::OstrelAppearance::instance()->unbind();
}

bool OstrelApp::rightToLeft() const
{
    return l10n::TranslationProvider::instance().toolkitLocale().textDirection() == Qt::RightToLeft;
}

void OstrelApp::attachWindow(QQuickWindow *window)
{
    m_window = window;
    m_switchWatcher->refreshAfterNextFrame(window);
    if (!window) {
        m_textsWatcher->followSystemConnectivity();
        markFirstFrameShown();
        return;
    }
    const auto afterFirstFrame = static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection);
    connect(window, &QQuickWindow::frameSwapped, this, &OstrelApp::markFirstFrameShown, afterFirstFrame);
    // The first update check after the first frame.
    m_updateGate->awaitFirstFrame();
    connect(window, &QQuickWindow::frameSwapped, m_updateGate.get(), &update::UpdateGateModel::firstFrame, afterFirstFrame);
    // Loading the system's connectivity backend takes a while, and its first report only
    // asks for the texts that the first frame's own refresh fetches: it waits for that frame.
    connect(window, &QQuickWindow::frameSwapped, m_textsWatcher.get(),
            [watcher = m_textsWatcher.get()] { watcher->followSystemConnectivity(); }, afterFirstFrame);
}

void OstrelApp::awaitFirstFrame()
{
    if (!m_firstFrameShown)
        return;
    m_firstFrameShown = false;
    emit firstFrameShownChanged();
}

void OstrelApp::markFirstFrameShown()
{
    if (m_firstFrameShown)
        return;
    m_firstFrameShown = true;
    emit firstFrameShownChanged();
}

int OstrelApp::pageColumnWidth() const
{
    return WindowPlacement::kMaximumColumnWidth;
}

void OstrelApp::backOrHome()
{
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(QStringLiteral("/home"));
}

void OstrelApp::dismissKeyboard()
{
    if (m_window)
        ui::TapOutsideToDismissKeyboard::releaseTextFocus(m_window);
    if (auto *input = QGuiApplication::inputMethod(); input && input->isVisible())
        input->hide();
}

}  // namespace ostrel::app
