#pragma once

#include "core/providers/providers.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/application/tunnel_ping.h"
#include "features/vpn/application/v2ray_engine.h"
#include "features/vpn/presentation/vpn_connect_flows.h"
#include "features/vpn/presentation/vpn_home_views.h"
#include "features/vpn/presentation/vpn_navigation.h"

#include <QDateTime>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class QQuickWindow;

namespace ostrel::vpn {

class VpnLiveDiagModel;
class VpnLogPanelModel;

// The VPN home screen ("/home", "/vpn"): the one button for the tunnel, where it goes, its
// state, time, throughput and usage. The button follows the engine's stage; a connect started
// here is guarded by a 35 s timeout of its own. Timers run on the engine's clock.
class VpnHomeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(int tone READ tone NOTIFY changed)
    Q_PROPERTY(bool devMode READ devMode NOTIFY changed)
    Q_PROPERTY(bool killSwitchBlocked READ killSwitchBlocked NOTIFY changed)
    Q_PROPERTY(QVariantMap killSwitchTexts READ killSwitchTexts NOTIFY changed)
    Q_PROPERTY(QString eyebrow READ eyebrow NOTIFY changed)
    Q_PROPERTY(QVariantList headline READ headline NOTIFY changed)
    Q_PROPERTY(int headlineWeight READ headlineWeight NOTIFY changed)
    Q_PROPERTY(QString lockedBody READ lockedBody NOTIFY changed)
    Q_PROPERTY(bool detailsOpen READ detailsOpen NOTIFY changed)
    Q_PROPERTY(bool drawerShown READ drawerShown NOTIFY changed)
    Q_PROPERTY(QVariantList drawerCells READ drawerCells NOTIFY changed)
    Q_PROPERTY(QVariantList drawerFacts READ drawerFacts NOTIFY changed)
    Q_PROPERTY(QList<qreal> down READ down NOTIFY samplesChanged)
    Q_PROPERTY(QList<qreal> up READ up NOTIFY samplesChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY changed)
    Q_PROPERTY(bool buttonPrimary READ buttonPrimary NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString tunnelNotice READ tunnelNotice NOTIFY changed)
    Q_PROPERTY(QString timerText READ timerText NOTIFY changed)
    Q_PROPERTY(QString usageCaption READ usageCaption NOTIFY changed)
    Q_PROPERTY(bool usageFaded READ usageFaded NOTIFY changed)
    Q_PROPERTY(QString usagePercent READ usagePercent NOTIFY changed)
    Q_PROPERTY(QString usagePercentColor READ usagePercentColor NOTIFY changed)
    Q_PROPERTY(QString usageFillColor READ usageFillColor NOTIFY changed)
    Q_PROPERTY(double usageFraction READ usageFraction NOTIFY changed)
    Q_PROPERTY(bool usageTrack READ usageTrack NOTIFY changed)
    Q_PROPERTY(QString usageThrottled READ usageThrottled NOTIFY changed)
    Q_PROPERTY(bool egressAuto READ egressAuto NOTIFY changed)
    Q_PROPERTY(QString egressFlag READ egressFlag NOTIFY changed)
    // The two-letter code whose flag image stands for the flag text, else empty.
    Q_PROPERTY(QString egressCountry READ egressCountry NOTIFY changed)
    Q_PROPERTY(QString egressEyebrow READ egressEyebrow NOTIFY changed)
    Q_PROPERTY(QString egressMain READ egressMain NOTIFY changed)
    Q_PROPERTY(bool egressMainMuted READ egressMainMuted NOTIFY changed)
    Q_PROPERTY(bool egressGlobe READ egressGlobe NOTIFY changed)
    Q_PROPERTY(bool egressMainFlag READ egressMainFlag NOTIFY changed)
    Q_PROPERTY(QString egressMainBefore READ egressMainBefore NOTIFY changed)
    Q_PROPERTY(QString egressMainCountry READ egressMainCountry NOTIFY changed)
    Q_PROPERTY(QString egressMainAfter READ egressMainAfter NOTIFY changed)
    Q_PROPERTY(QString egressPing READ egressPing NOTIFY changed)
    Q_PROPERTY(QObject *liveDiag READ liveDiag NOTIFY changed)
    Q_PROPERTY(QObject *logPanel READ logPanel NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kConnectTimeout{35000};
    static constexpr std::chrono::milliseconds kTick{1000};
    static constexpr std::chrono::milliseconds kSampleReset{2000};
    static constexpr std::chrono::seconds kLatencyMaxAge{600};
    static constexpr int kSamples = 40;

    VpnHomeModel(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent = nullptr);
    ~VpnHomeModel() override;

    bool connected() const { return m_snapshot.stage == EngineStage::connected; }
    bool connecting() const;
    int tone() const;
    bool devMode() const { return m_devMode; }
    bool killSwitchBlocked() const;
    QVariantMap killSwitchTexts() const;
    QString eyebrow() const;
    QVariantList headline() const;
    int headlineWeight() const;
    QString lockedBody() const;
    bool detailsOpen() const { return m_detailsOpen; }
    bool drawerShown() const { return connected() && m_detailsOpen; }
    QVariantList drawerCells() const;
    QVariantList drawerFacts() const;
    QList<qreal> down() const { return m_down; }
    QList<qreal> up() const { return m_up; }
    QString buttonLabel() const;
    bool buttonPrimary() const { return !connected() && !connecting() && !offersForeignDisconnect(); }
    // Another session's tunnel is named as it is, not read as a failure to reach a server.
    QString error() const { return otherSession() != OtherSessionTunnel::none ? QString() : m_snapshot.error.value_or(QString()); }
    QString tunnelNotice() const;
    QString timerText() const { return home::liveTimerText(m_connectionStart, m_now); }
    QString usageCaption() const { return m_usage.caption; }
    bool usageFaded() const { return m_usage.captionFaded; }
    QString usagePercent() const { return m_usage.percent; }
    QString usagePercentColor() const { return m_usage.percentColor; }
    QString usageFillColor() const { return m_usage.fillColor; }
    double usageFraction() const { return m_usage.fraction; }
    bool usageTrack() const { return m_usage.track; }
    QString usageThrottled() const { return m_usage.throttled.value_or(QString()); }
    bool egressAuto() const { return egressView().autoIcon; }
    QString egressFlag() const { return egressView().flag; }
    bool egressGlobe() const { return egressView().globe; }
    bool egressMainFlag() const { return egressView().mainFlag; }
    QString egressMainBefore() const { return egressView().mainBefore; }
    QString egressMainCountry() const { return egressView().mainCountry; }
    QString egressMainAfter() const { return egressView().mainAfter; }
    QString egressEyebrow() const { return egressView().eyebrow; }
    QString egressCountry() const;
    QString egressMain() const { return egressView().main; }
    bool egressMainMuted() const { return egressView().mainMuted; }
    QString egressPing() const { return egressView().ping.value_or(QString()); }
    QObject *liveDiag() const;
    QObject *logPanel() const;

    home::LocationView location() const;
    bool connectTimeoutRunning() const;
    std::optional<QDateTime> connectionStart() const { return m_connectionStart; }

    // The connect button. A press acts on what the button showed in the last frame on screen,
    // once: a second press before the next frame is on screen, or one on a button whose meaning
    // changed since it was drawn, does nothing. Without a window, on what it shows now.
    Q_INVOKABLE void toggle();
    // The headline's eyebrow: opens or closes the details while connected.
    Q_INVOKABLE void toggleDetails();
    Q_INVOKABLE void openLocations();
    Q_INVOKABLE void openUsage();
    // The kill-switch notice's dialog result: "disconnect", "pick" or anything else (nothing).
    Q_INVOKABLE void killSwitchChoice(const QString &choice);
    Q_INVOKABLE void retranslate() { refresh(); }

    // The connect-timeout handle.
    void startConnectTimeout();
    void cancelConnectTimeout();

signals:
    void changed();
    void samplesChanged();
    // kind: "info", "success" or "error".
    void toast(const QString &message, const QString &kind);

private:
    void refresh();
    void onEngineChanged();
    void onConnectedChanged(bool connected);
    void connectTimedOut();
    void sample();
    void latencyRefresh();
    void updateDevViews();
    void followDrawer();
    bool signedIn() const;
    OtherSessionTunnel otherSession() const
    {
        return m_snapshot.stage == EngineStage::failed ? m_snapshot.otherSession : OtherSessionTunnel::none;
    }
    // A tunnel of another session, found running at start: a signed-in user is offered only
    // its disconnect; a guest is not offered to stop another user's tunnel.
    bool offersForeignDisconnect() const { return otherSession() == OtherSessionTunnel::running && signedIn(); }
    home::EgressRowView egressView() const { return home::egressRow(location(), m_snapshot.latencyMs); }
    home::ConnectScreen connectScreen();
    // What a press on the button would do now: stop (Cancel, Disconnect) or connect.
    enum class ButtonAction { none, connect, stop };
    ButtonAction buttonAction() const;
    void followWindow(QQuickWindow *window);

    core::ProviderContainer &m_container;
    VpnNavigation m_navigation;
    std::shared_ptr<V2rayEngine> m_engine;
    std::shared_ptr<EngineClock> m_clock;
    EngineSnapshot m_snapshot;
    bool m_devMode = false;
    bool m_detailsOpen = false;
    QList<qreal> m_down;
    QList<qreal> m_up;
    std::optional<QDateTime> m_connectionStart;
    QDateTime m_now;
    home::UsageBarView m_usage;
    std::optional<std::tuple<bool, bool, bool, bool>> m_latencyKeys;
    std::unique_ptr<EngineTimer> m_connectTimeout;
    std::unique_ptr<EngineTimer> m_ticker;
    std::unique_ptr<EngineTimer> m_sampler;
    std::unique_ptr<EngineTimer> m_reset;
    QObject *m_liveDiag = nullptr;
    QObject *m_logPanel = nullptr;
    QMetaObject::Connection m_engineConnection;
    std::vector<core::Subscription> m_watches;
    std::optional<core::Subscription> m_pingWatch;
    std::optional<TunnelPingSample> m_ping;
    // What the button means, as of the latest changed(), of the latest frame's sync and of the
    // latest frame on screen; written on the render thread too.
    struct ButtonFrames {
        std::atomic<ButtonAction> shown = ButtonAction::none;
        std::atomic<ButtonAction> synced = ButtonAction::none;
        std::atomic<ButtonAction> drawn = ButtonAction::none;
    };
    QPointer<QQuickWindow> m_window;  // of the page, whose frames tell what the button showed
    QMetaObject::Connection m_syncConnection;
    QMetaObject::Connection m_swapConnection;
    std::shared_ptr<ButtonFrames> m_frames = std::make_shared<ButtonFrames>();
};

}  // namespace ostrel::vpn
