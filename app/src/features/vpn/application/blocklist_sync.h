#pragma once

#include "core/providers/providers.h"
#include "features/vpn/domain/vpn_settings.h"

#include <models/blocklist_models.h>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ostrel::vpn {

enum class BlocklistSyncPhase { off, pending, syncing, synced, error };

struct BlocklistSyncState {
    bool enabled = false;
    BlocklistSyncPhase phase = BlocklistSyncPhase::off;
    std::optional<QDateTime> pulledAt;
    int pendingCount = 0;

    static BlocklistSyncState syncOff() { return {}; }
    friend bool operator==(const BlocklistSyncState &, const BlocklistSyncState &) = default;
};

// One recorded change: blocked (add) or unblocked.
struct BlocklistOp {
    bool add = true;
    QString value;
    friend bool operator==(const BlocklistOp &, const BlocklistOp &) = default;
};

// The two counts shown before sync is turned on.
struct BlocklistEnablePreview {
    int localCount = 0;
    int accountCount = 0;  // entries of kind "domain"
};

// What the sync needs of the VPN engine.
class BlocklistEngine {
public:
    virtual ~BlocklistEngine() = default;
    virtual QCoro::Task<> blockDomain(QString destination) = 0;
    virtual QCoro::Task<> allowDomain(QString destination) = 0;
    virtual QCoro::Task<> replaceBlockedDomainsFromSync(QSet<QString> destinations) = 0;
    virtual QSet<QString> blockedDomains() const = 0;
};

// "ip" for an IP literal, else "domain".
QString blocklistKindOf(const QString &value);
// The account entries with the operations applied, the last operation on a value winning.
QList<api::BlocklistEntry> applyOps(const QList<api::BlocklistEntry> &entries, const QList<BlocklistOp> &ops);
// The account entries, then each local value missing from them in ascending order.
QList<api::BlocklistEntry> mergeForUpload(const QList<api::BlocklistEntry> &entries, const QSet<QString> &local);
// The same set of (kind, value) pairs.
bool sameSet(const QList<api::BlocklistEntry> &a, const QList<api::BlocklistEntry> &b);
// The values of the entries of kind "domain".
QSet<QString> blocklistDomains(const api::BlocklistSnapshot &snapshot);

// Keeps the engine's blocked destinations in step with the account's list while sync is on:
// local changes are recorded as operations and merged under the list's version (three tries
// on conflicts), the merged list becomes the engine's. Runs at start, at sign-in, after each
// change and on return to the foreground when the last adopted list is 15 minutes old; a
// sign-out empties this device's list and turns sync off. Background runs never throw.
class BlocklistSyncController : public core::Notifier<BlocklistSyncState> {
public:
    ~BlocklistSyncController() override;

    QCoro::Task<> block(QString domain);
    QCoro::Task<> unblock(QString domain);
    QCoro::Task<> sync();
    QCoro::Task<BlocklistEnablePreview> previewEnable();
    // StateError "blocklist merge kept conflicting" after three conflicts.
    QCoro::Task<> enable(bool merge);
    QCoro::Task<> disable();
    QCoro::Task<> onResumed();
    QCoro::Task<> onSignedOut();

    static constexpr auto kSyncKey = "ostrel.vpn.blocklist.sync.v1";
    static constexpr auto kPendingKey = "ostrel.vpn.blocklist.pending.v1";
    static constexpr auto kSnapshotKey = "ostrel.vpn.blocklist.snapshot.v1";
    static constexpr auto kPulledAtKey = "ostrel.vpn.blocklist.pulled_at.v1";

protected:
    BlocklistSyncState build(core::Ref &ref) override;

private:
    struct Private;
    void record(bool add, const QString &text);
    QCoro::Task<bool> reconcileLoop();
    QCoro::Task<> reconcileOnce();
    QCoro::Task<> adopt(api::BlocklistSnapshot snapshot);
    QCoro::Task<> clearSyncState();
    QList<BlocklistOp> readPending() const;
    void writePending(const QList<BlocklistOp> &ops);
    bool signedIn() const;
    void update(const std::function<void(BlocklistSyncState &)> &change);

    std::shared_ptr<Private> d_;
};

extern const core::NotifierProvider<BlocklistSyncController> blocklistSyncProvider;
// The sync's only clock; tests give their own.
extern const core::Provider<std::function<QDateTime()>> blocklistClockProvider;
// The one VPN engine, as the sync sees it.
extern const core::Provider<std::shared_ptr<BlocklistEngine>> blocklistEngineProvider;

}  // namespace ostrel::vpn
