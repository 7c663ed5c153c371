#pragma once

#include "core/platform/preferences_store.h"
#include "core/platform/secure_store.h"
#include "features/offline/data/serial_chain.h"
#include "features/vpn/domain/active_vpn_selection.h"
#include "features/vpn/domain/local_vpn_node.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ostrel::vpn {

// Secure-store keys. Both hold server links, so they live in the secure store; a value an
// older build left in the plain preferences under the same key moves over on first read.
inline const QString kActiveSelectionKey = QStringLiteral("ostrel.vpn.active_selection.v1");
inline const QString kLocalNodesKey = QStringLiteral("ostrel.vpn.local_nodes.v1");
inline const QString kFixedTestNodeId = QStringLiteral("local_fixed_test_shadowsocks");
inline const QString kFixedTestNodeLabel = QStringLiteral("US \u00b7 Fixed SS test");

// The remembered server choice.
class ActiveVpnSelectionStore {
public:
    virtual ~ActiveVpnSelectionStore() = default;
    // None when nothing is remembered; an unreadable record is removed and reads as none.
    virtual QCoro::Task<std::optional<ActiveVpnSelection>> load() = 0;
    virtual QCoro::Task<> save(ActiveVpnSelection selection) = 0;
    virtual QCoro::Task<> clear() = 0;
};

class SecureActiveVpnSelectionStore final : public ActiveVpnSelectionStore {
public:
    SecureActiveVpnSelectionStore(std::shared_ptr<platform::SecureStore> secure,
                                  std::shared_ptr<platform::PreferencesStore> prefs);
    QCoro::Task<std::optional<ActiveVpnSelection>> load() override;
    QCoro::Task<> save(ActiveVpnSelection selection) override;
    QCoro::Task<> clear() override;

private:
    std::shared_ptr<platform::SecureStore> secure_;
    std::shared_ptr<platform::PreferencesStore> prefs_;
    std::shared_ptr<offline::SerialChain> gate_ = std::make_shared<offline::SerialChain>();
};

// The servers kept on this device, newest first.
class LocalVpnNodeStore {
public:
    virtual ~LocalVpnNodeStore() = default;
    // The rows that read and whose links parse, newest first; the others are skipped.
    virtual QCoro::Task<QList<LocalVpnNode>> load() = 0;
    // In front, replacing a row of the same id.
    virtual QCoro::Task<> save(LocalVpnNode row) = 0;
    virtual QCoro::Task<> remove(QString id) = 0;
};

class SecureLocalVpnNodeStore final : public LocalVpnNodeStore {
public:
    SecureLocalVpnNodeStore(std::shared_ptr<platform::SecureStore> secure, std::shared_ptr<platform::PreferencesStore> prefs);
    QCoro::Task<QList<LocalVpnNode>> load() override;
    QCoro::Task<> save(LocalVpnNode row) override;
    QCoro::Task<> remove(QString id) override;

private:
    QCoro::Task<QList<LocalVpnNode>> loadRows();
    QCoro::Task<> write(QList<LocalVpnNode> rows);

    std::shared_ptr<platform::SecureStore> secure_;
    std::shared_ptr<platform::PreferencesStore> prefs_;
    std::shared_ptr<offline::SerialChain> gate_ = std::make_shared<offline::SerialChain>();
};

// Keeps the fixed Shadowsocks test server of `link` (a build setting, empty in this build)
// as the first row, or removes it when the setting is empty. FormatError "fixed test VPN node
// must use ss://" or the link reader's for a bad link.
QCoro::Task<> ensureFixedTestVpnNode(std::shared_ptr<LocalVpnNodeStore> store, QString link);

// The secure value of `key`; a value the preferences still hold under that key (a text, or
// a list of texts as its JSON array) moves to the secure store first.
QCoro::Task<std::optional<QString>> readSecureMovingFromPreferences(std::shared_ptr<platform::SecureStore> secure,
                                                                    std::shared_ptr<platform::PreferencesStore> prefs,
                                                                    QString key);

}  // namespace ostrel::vpn
