/*
 * Declares the two Qt models behind the pages for a user's own servers, with helpers in byo that
 * check names and map install states. All properties of a model share one changed() signal, so a
 * single emit makes bindings read the whole model again and no property needs its own signal. Slow
 * work runs in private coroutines, while the invokable methods are the entry points for the page.
 * Both models keep the container by reference, so it must outlive them.
 */
#pragma once

#include "core/providers/providers.h"
#include "features/vpn/application/engine_clock.h"
#include "features/vpn/presentation/vpn_connect_flows.h"
#include "features/vpn/presentation/vpn_navigation.h"

#include <models/vpn_models.h>

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>

// Adding an own server by an install command, and renaming or removing one.
namespace ostrel::vpn {

namespace byo {

// "curl -fsSL <origin>/node.sh | sudo bash -s -- --token <token>", the origin being the base
// address's scheme, host and explicit port. None for an empty token or one with anything but
// letters, digits and "-._~": the token goes into a shell command.
std::optional<QString> installCommand(const QUrl &base, const QString &token);
// Whole minutes from now to the expiry, 0 at the least.
qint64 mins(const QDateTime &expiry, const QDateTime &now);
// 0 for none, 1 for an unknown word, 2 "registered" ... 5 "key_installed".
int installProgress(const std::optional<QString> &state);
// "pending", "current" or "done" of step 1 to 5.
QString stepState(int step, const std::optional<QString> &state);

// The reasons a name can be turned down; byoNameProblem() gives no value for a name that has none
// of them.
enum class ByoNameProblem { empty, tooLong, badChars };
// Counted in code points after trimming, as countOver() does it: 32 still fits, 33 is over.
inline constexpr int kByoNameMax = 32;
QString trimUnicode(const QString &text);
std::optional<ByoNameProblem> byoNameProblem(const QString &text);
QString byoNameProblemText(ByoNameProblem problem);
int codePoints(const QString &text);
QString byoStatusLabel(const api::ByoVpnServer &server);
// The chosen server carries the new name when it is this own server; the lists reload.
void applyByoRename(core::ProviderContainer &container, const api::ByoVpnServer &server);

}  // namespace byo

// "/vpn/byo/add", "/vpn/local/add": names the server, shows the install command, polls the
// install every 4 s, pairs this device once per attempt at "config_pulled".
class VpnByoAddModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(bool generating READ generating NOTIFY changed)
    Q_PROPERTY(QString command READ command NOTIFY changed)
    Q_PROPERTY(QString tokenNote READ tokenNote NOTIFY changed)
    Q_PROPERTY(QString formError READ formError NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString progressHeader READ progressHeader NOTIFY changed)
    Q_PROPERTY(bool progressDone READ progressDone NOTIFY changed)
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(QString pairingError READ pairingError NOTIFY changed)
    Q_PROPERTY(QString bottomLabel READ bottomLabel NOTIFY changed)
    Q_PROPERTY(bool bottomEnabled READ bottomEnabled NOTIFY changed)

public:
    static constexpr std::chrono::milliseconds kPollPeriod{4000};
    static constexpr std::chrono::milliseconds kCopiedFor{1600};

    VpnByoAddModel(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool generating() const { return m_generating; }
    // A missing optional reads as an empty string here and in the getters like it, since a QString
    // property has no form for "none". bottomEnabled() therefore tests the optional itself and not
    // this text.
    QString command() const { return m_command.value_or(QString()); }
    QString tokenNote() const { return m_tokenNote.value_or(QString()); }
    QString formError() const { return m_formError.value_or(QString()); }
    bool copied() const { return m_copied; }
    QString progressHeader() const;
    // Step 5 is the last one, "key_installed". Without a node id shownState() gives none, which
    // maps to 0, so the page can't show a finished install before a server exists.
    bool progressDone() const { return byo::installProgress(shownState()) == 5; }
    QVariantList steps() const;
    QString pairingError() const { return m_pairingError.value_or(QString()); }
    QString bottomLabel() const;
    bool bottomEnabled() const { return m_command.has_value(); }
    std::optional<QString> nodeId() const { return m_nodeId; }
    std::optional<QString> installState() const { return m_installState; }

    Q_INVOKABLE void generate();
    Q_INVOKABLE void copy();
    Q_INVOKABLE void bottomAction();
    Q_INVOKABLE void back();
    // Changes no state: the emit alone makes bindings call the getters again, which picks up texts
    // in the new language.
    Q_INVOKABLE void retranslate() { emit changed(); }
    QCoro::Task<> poll();

signals:
    void changed();

private:
    // An install state counts only together with a node id. Read the state through here for
    // display, because m_installState by itself may not belong to a server on the page.
    std::optional<QString> shownState() const { return m_nodeId ? m_installState : std::nullopt; }
    // The name is taken by value because a coroutine keeps its parameters in its own frame. A
    // reference to m_name could change under it while it is suspended, as setName() stays
    // callable.
    QCoro::Task<> runGenerate(QString name);
    QCoro::Task<> pairNow(QString nodeId);
    void startPolling();

    core::ProviderContainer &m_container;
    VpnNavigation m_navigation;
    std::shared_ptr<EngineClock> m_clock;
    QString m_name = QStringLiteral("My Ostrel node");
    bool m_generating = false;
    // Having a value is what enables the bottom button, so clearing this also disables it.
    std::optional<QString> m_command;
    std::optional<QString> m_tokenNote;
    std::optional<QString> m_formError;
    bool m_copied = false;
    std::optional<QString> m_nodeId;
    std::optional<QString> m_installState;
    std::optional<QString> m_pairingError;
    bool m_pairingAttempted = false;
    std::unique_ptr<EngineTimer> m_poller;
    std::vector<std::unique_ptr<EngineTimer>> m_copyTimers;
};

// "/vpn/byo/<node id>": one own server, its details, rename and delete.
class VpnByoManageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QString view READ view NOTIFY changed)  // "body", "loading", "error", "gone"
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString count READ count NOTIFY changed)
    Q_PROPERTY(bool countOver READ countOver NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
    Q_PROPERTY(QVariantList details READ details NOTIFY changed)
    Q_PROPERTY(QQuickItem *pageItem READ pageItem WRITE setPageItem NOTIFY changed)

public:
    VpnByoManageModel(core::ProviderContainer &container, VpnNavigation navigation, QString nodeId, QObject *parent = nullptr);

    QVariantMap texts() const;
    QString view() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString nameError() const;
    QString count() const;
    // Trims first, so spaces around the name don't use up the limit. Counting code points means
    // that a character stored as two UTF-16 units, such as many emoji, adds 1 and not 2.
    bool countOver() const { return byo::codePoints(byo::trimUnicode(m_name)) > byo::kByoNameMax; }
    bool canSave() const;
    bool busy() const { return m_busy; }
    bool confirming() const { return m_confirming; }
    QVariantList details() const;
    QQuickItem *pageItem() const { return m_page; }
    void setPageItem(QQuickItem *page);

    Q_INVOKABLE void save();
    // Only raises the flag that the page shows as a question; nothing is removed until
    // confirmDelete().
    Q_INVOKABLE void askDelete() { m_confirming = true; emit changed(); }
    Q_INVOKABLE void cancelDelete() { m_confirming = false; emit changed(); }
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void retry();
    Q_INVOKABLE void back();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    std::optional<api::ByoVpnServer> server() const;
    void follow();
    home::ConnectScreen screen();
    QCoro::Task<> runSave(QString name);
    // Holds its own copy of the server, so the details stay usable across suspensions even if the
    // list they came from reloads.
    QCoro::Task<> runDelete(api::ByoVpnServer server);

    core::ProviderContainer &m_container;
    VpnNavigation m_navigation;
    QString m_nodeId;
    QString m_name;
    QString m_savedName;
    bool m_seeded = false;
    bool m_busy = false;
    bool m_confirming = false;
    std::optional<QString> m_serverError;
    // The page item is not owned here. QPointer turns null when the item is destroyed, so
    // pageItem() then returns null and not a dangling pointer.
    QPointer<QQuickItem> m_page;
    std::vector<core::Subscription> m_watches;
    // Destroying or overwriting this handle does not break the connection. It has to be passed to
    // QObject::disconnect(), or it ends when one of the two connected objects is destroyed.
    QMetaObject::Connection m_engineConnection;
};

}  // namespace ostrel::vpn
