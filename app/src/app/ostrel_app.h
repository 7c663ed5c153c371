#pragma once

#include "core/platform/app_lifecycle.h"
#include "core/providers/providers.h"
#include "core/router/router_state.h"
#include "features/entitlement/presentation/app_feature_switch_watcher.h"
#include "features/settings/presentation/i18n_refresh_watcher.h"
#include "features/update/presentation/update_gate_model.h"
#include "router/shell_page_model.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QQuickWindow;

namespace ostrel::app {

// The root of the interface, for the whole run: it opens the router at "/", keeps the
// app-wide reactors alive, registers the device for push at each sign-in, has the design
// system's appearance follow the theme preferences, applies the chosen language, keeps the
// feature switches and the downloaded texts fresh, runs the update gate, and closes the
// on-screen keyboard when the page changes. Main.qml shows the router's pages inside the
// app-wide wrappers and binds to this.
class OstrelApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(ostrel::core::RouterState *router READ routerState CONSTANT)
    Q_PROPERTY(ostrel::app::ShellPageModel *shell READ shell CONSTANT)
    Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY localeChanged)
    Q_PROPERTY(int themeAnimationMs READ themeAnimationMs CONSTANT)
    Q_PROPERTY(ostrel::update::UpdateGateModel *updateGate READ updateGate CONSTANT)
    Q_PROPERTY(bool firstFrameShown READ firstFrameShown NOTIFY firstFrameShownChanged)
    Q_PROPERTY(int pageColumnWidth READ pageColumnWidth CONSTANT)

public:
    // The container must outlive the root. `registerPush` registers the device for push;
    // until the push area provides it, nothing is registered.
    OstrelApp(core::ProviderContainer &container, platform::AppLifecycle &lifecycle, std::function<void()> registerPush = {},
              QObject *parent = nullptr);
    ~OstrelApp() override;

    QString title() const { return QStringLiteral("Ostrel"); }
    core::RouterState *routerState() const { return m_routerState.get(); }
    ShellPageModel *shell() const { return m_shell.get(); }
    bool rightToLeft() const;
    int themeAnimationMs() const { return 200; }
    // The widest the pages grow; a wider window centres them.
    int pageColumnWidth() const;
    update::UpdateGateModel *updateGate() const { return m_updateGate.get(); }
    core::Router &router() const { return *m_router; }
    // False from awaitFirstFrame() until the attached window has drawn its first frame: parts
    // of the pages that show nothing at first are built after it.
    bool firstFrameShown() const { return m_firstFrameShown; }
    void awaitFirstFrame();

    // The window the pages are drawn in: the feature switches refresh after its next frame, and
    // the texts start following the system's connectivity then (at once without a window).
    void attachWindow(QQuickWindow *window);

    // The back action of a page with nothing of its own: back to the page below, or "/home".
    Q_INVOKABLE void backOrHome();

signals:
    void localeChanged();
    void firstFrameShownChanged();

private:
    void dismissKeyboard();
    void markFirstFrameShown();

    std::shared_ptr<core::Router> m_router;
    std::unique_ptr<core::RouterState> m_routerState;
    std::unique_ptr<ShellPageModel> m_shell;
    std::unique_ptr<entitlement::AppFeatureSwitchWatcher> m_switchWatcher;
    std::unique_ptr<settings::I18nRefreshWatcher> m_textsWatcher;
    std::unique_ptr<update::UpdateGateModel> m_updateGate;
    std::vector<core::Subscription> m_subscriptions;
    std::function<void()> m_registerPush;
    QPointer<QQuickWindow> m_window;
    bool m_firstFrameShown = true;
};

}  // namespace ostrel::app
