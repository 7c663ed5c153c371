#pragma once

#include "core/providers/providers.h"
#include "features/auth/domain/session_stamp.h"
#include "features/drive/p2p/application/p2p_state.h"

#include <engine_config_file.h>
#include <inbox.h>
#include <models/p2p_roster.h>
#include <sender.h>
#include <sync_engine.h>
#include <syncthing_rest.h>

#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ostrel::drive {

// Direct transfer for the signed-in account: registers this device, reads the account's
// device roster, claims the engine home, starts the engine with the roster's relay, publishes
// this device's engine id and keeps the engine's devices and folders those of the roster.
// Every 2 s a tick reads connections, outgoing files and the inbox (collected and read in the
// thread pool); every 600 s the roster is read again. Start, stop and account switches run one
// after another.
class P2pController : public core::Notifier<P2pState> {
public:
    ~P2pController() override;

    // Queued; does nothing while the engine runs.
    QCoro::Task<> start();
    // Queued; stops the engine, then `stopped`.
    QCoro::Task<> stopReceiving();
    // Stages the files for the device and runs a tick; nothing without a sender or files.
    QCoro::Task<> send(QString deviceId, QStringList files);
    // Throws std::invalid_argument for an id of another shape.
    QCoro::Task<> confirmDevice(QString deviceId);
    // Deletes the received file and drops it from the index in the thread pool, then shows the
    // list that is left.
    QCoro::Task<> removeInboxItem(InboxItem item);
    QCoro::Task<> refreshRoster();
    QCoro::Task<> tick();

    // The inbox of the running engine, none before the first start.
    std::shared_ptr<sync::InboxMover> inboxMover() const { return m_inbox; }

    QString notificationTitle = QStringLiteral("Ostrel");
    QString notificationText;

    // "[drive-p2p] start failed: " + this, which never carries an error's message.
    static QString describeError(const std::exception_ptr &error);
    // Whether the engine's connection list shows the device connected.
    static bool peerConnected(const nlohmann::json &connections, const std::string &deviceId);

protected:
    P2pState build(core::Ref &ref) override;

private:
    struct Gate {
        bool open = false;
        std::vector<std::coroutine_handle<>> waiting;
        void release();
    };
    struct GateWait {
        std::shared_ptr<Gate> gate;
        bool await_ready() const noexcept { return !gate || gate->open; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };

    std::shared_ptr<P2pController> self();
    QCoro::Task<> serial(std::function<QCoro::Task<>()> job);
    QCoro::Task<> guardedStart();
    QCoro::Task<> startProper(auth::SessionStamp stamp);
    void checkCurrent(const auth::SessionStamp &stamp) const;
    QCoro::Task<> claimHome(bool wipe);
    QCoro::Task<> startEngine();
    QCoro::Task<> publishDevice();
    QCoro::Task<> applyRoster();
    QCoro::Task<api::P2pRoster> fetchRoster();
    void rememberPeers(const QList<api::P2pPeer> &peers);
    QList<sync::PeerDevice> peerDevices() const;
    QSet<QString> loadConfirmed() const;
    void writeConfirmed() const;
    QCoro::Task<> shutdown();
    QCoro::Task<> shutdownTo(P2pStatus status);
    QCoro::Task<> accountSwitch(bool signedIn);
    void publish(P2pStatus status, std::optional<QString> selfCode = std::nullopt);
    // The received files newest first, and the revision of the index read they come from.
    struct InboxListing {
        QList<InboxItem> newestFirst;
        quint64 revision = 0;
    };
    static InboxListing listingOf(sync::InboxIndex index);
    // The listing's files, or those on show when they come from a later write of the index.
    QList<InboxItem> inboxToShow(InboxListing listing);
    void onEngineExit(int generation);

    core::Ref m_ref;
    core::KeepAliveLink m_keepAlive;
    std::shared_ptr<sync::SyncEngine> m_engine;
    std::optional<sync::EngineHandle> m_handle;
    std::shared_ptr<const sync::SyncthingRest> m_rest;
    std::shared_ptr<sync::Sender> m_sender;
    std::shared_ptr<sync::InboxMover> m_inbox;
    quint64 m_inboxRevision = 0;
    QList<api::P2pPeer> m_peers;
    std::optional<sync::RelaySettings> m_relay;
    std::optional<QString> m_home;
    std::optional<QString> m_hardwareId;
    QSet<QString> m_confirmed;
    QStringList m_confirmedOrder;
    std::unique_ptr<QTimer> m_tickTimer;
    std::unique_ptr<QTimer> m_rosterTimer;
    bool m_ticking = false;
    int m_generation = 0;
    std::optional<auth::SessionStamp> m_startStamp;
    std::shared_ptr<Gate> m_tail;
    bool m_built = false;
};

extern const core::NotifierProvider<P2pController> p2pControllerProvider;

}  // namespace ostrel::drive
