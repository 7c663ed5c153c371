/*
 * Holds the logic behind two pages: adding an own server and managing an existing one. The add
 * model creates the server, shows an install command, polls the install state and pairs this
 * device once the node has its config. The manage model follows the shared server list and handles
 * renaming and deleting. Their coroutines can outlive the page, so each takes a QPointer to its
 * model and checks it after a wait before touching members. The byo functions hold the rules on
 * names, progress and the command, which need no model.
 */
#include "features/vpn/presentation/vpn_byo_screens.h"

#include "api/api_client_providers.h"
#include "core/async/with_timeout.h"
#include "features/vpn/application/active_vpn_selection_providers.h"
#include "features/vpn/application/vpn_account_providers.h"
#include "features/vpn/application/vpn_engine_providers.h"
#include "features/vpn/application/wireguard_pairing.h"
#include "features/vpn/presentation/vpn_byo_actions.h"
#include "features/vpn/presentation/vpn_texts.h"
#include "ui/ostrel/widgets/friendly_error.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <exceptions.h>
#include <vpn_client.h>

#include <QClipboard>
#include <QGuiApplication>

namespace ostrel::vpn {

namespace {

const QString kDash = QStringLiteral("\u2014");

QString add(const char *key, const QVariantMap &arguments = {})
{
    return vpnText(QStringLiteral("vpn.byoAdd.") + QLatin1String(key), arguments);
}

QString manage(const char *key, const QVariantMap &arguments = {})
{
    return vpnText(QStringLiteral("vpn.byoManage.") + QLatin1String(key), arguments);
}

// U+FEFF counts as blank here although QString::trimmed would keep it, so a name made of nothing
// but that character is treated as empty.
bool isUnicodeBlank(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

}  // namespace

namespace byo {

// The token ends up unquoted in a line meant for a root shell, so it must consist of ASCII
// letters, digits and "-._~". A token like "a;b" gives nullopt, and so does an empty one.
std::optional<QString> installCommand(const QUrl &base, const QString &token)
{
    if (token.isEmpty())
        return std::nullopt;
    for (QChar c : token) {
        const ushort u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' ||
                             u == '.' || u == '_' || u == '~';
        if (!allowed)
            return std::nullopt;
    }
    // Only scheme, host and port are taken from the base, so a path such as "/v1" does not end up
    // in front of "/node.sh". QUrl::port() is -1 when the URL names none, and nothing is added
    // then.
    QString origin = base.scheme() + QStringLiteral("://") + base.host();
    if (base.port() != -1)
        origin += u':' + QString::number(base.port());
    return QStringLiteral("curl -fsSL ") + origin + QStringLiteral("/node.sh | sudo bash -s -- --token ") + token;
}

qint64 mins(const QDateTime &expiry, const QDateTime &now)
{
    // Whole minutes, cut off and not rounded: 119 seconds left gives 1. An expiry in the past
    // gives 0 instead of a negative number.
    return std::max<qint64>(0, now.msecsTo(expiry) / 60000);
}

// Maps the install state to a number from 0 to 5 that progressHeader and stepState share. The
// order of the words is the order of the install, so moving one changes the steps shown.
int installProgress(const std::optional<QString> &state)
{
    if (!state)
        return 0;
    static const QStringList words{QStringLiteral("registered"), QStringLiteral("config_pulled"), QStringLiteral("device_paired"),
                                   QStringLiteral("key_installed")};
    const qsizetype at = words.indexOf(*state);
    // The first word is at index 0 and means step 2, so "config_pulled" at index 1 gives 3 and
    // "key_installed" gives 5. A word that is not in the list still shows that a state exists, and
    // gives 1.
    return at < 0 ? 1 : int(at) + 2;
}

// With the state "config_pulled" the value is 3: steps 1 and 2 are done, 3 is current, 4 and 5 are
// pending. At 5 the last step counts as done too, so none is left as current.
QString stepState(int step, const std::optional<QString> &state)
{
    const int value = installProgress(state);
    if (!state || step > value)
        return QStringLiteral("pending");
    if (step < value || value == 5)
        return QStringLiteral("done");
    return QStringLiteral("current");
}

// Works on whole code points, so a character made of two UTF-16 units is not cut apart. Text of
// blanks alone ends with from equal to to, and gives an empty string.
QString trimUnicode(const QString &text)
{
    const QList<uint> points = text.toUcs4();
    qsizetype from = 0;
    qsizetype to = points.size();
    while (from < to && isUnicodeBlank(points[from]))
        ++from;
    while (to > from && isUnicodeBlank(points[to - 1]))
        --to;
    const QList<uint> kept = points.mid(from, to - from);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

// A character outside the basic plane, such as most emoji, counts once here but twice in
// QString::size().
int codePoints(const QString &text) { return int(text.toUcs4().size()); }

// The first problem found wins: empty, then too long, then bad characters. The trimmed text is
// tested, so a line break at the end is no problem, while a tab between two words is.
std::optional<ByoNameProblem> byoNameProblem(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty())
        return ByoNameProblem::empty;
    if (codePoints(trimmed) > kByoNameMax)
        return ByoNameProblem::tooLong;
    for (const uint c : trimmed.toUcs4()) {
        // The control characters: U+0000 to U+001F, delete, and U+0080 to U+009F.
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F))
            return ByoNameProblem::badChars;
    }
    return std::nullopt;
}

QString byoNameProblemText(ByoNameProblem problem)
{
    switch (problem) {
    case ByoNameProblem::badChars:
        return manage("nameBadChars");
    case ByoNameProblem::tooLong:
        return manage("nameTooLong", {{QStringLiteral("max"), kByoNameMax}});
    case ByoNameProblem::empty:
        break;
    }
    return manage("nameEmpty");
}

QString byoStatusLabel(const api::ByoVpnServer &server)
{
    // Offline comes first, so an offline server without a config is shown as offline and not as
    // setting up.
    if (!server.online)
        return manage("statusOffline");
    return server.hasConfig ? manage("statusOnline") : manage("statusSettingUp");
}

void applyByoRename(core::ProviderContainer &container, const api::ByoVpnServer &server)
{
    const auto chosen = container.read(activeByoSelectionProvider);
    const auto active = container.read(activeSublinkServerProvider);
    // The active node takes the new name only when it is this server's own link. If another server
    // is active, just the list is reloaded.
    if (chosen && chosen->nodeId == server.nodeId && active && active->rawUri == chosen->raw) {
        VpnNode renamed = *active;
        renamed.remark = server.name;
        container.set(activeSublinkServerProvider, std::optional<VpnNode>(renamed));
        // The task is handed over as a parameter and not captured. Parameters live in the
        // coroutine's frame, whereas captures belong to the temporary lambda, which is gone when
        // the coroutine resumes. A failure to store the name is dropped, as the rename itself has
        // already succeeded.
        [](QCoro::Task<> storing) -> QCoro::Task<> {
            try {
                co_await std::move(storing);
            } catch (...) {
            }
        }(persistActiveVpnSublinkSelection(container, renamed));
    }
    container.invalidate(byoServersProvider);
}

}  // namespace byo

// ---- Add

VpnByoAddModel::VpnByoAddModel(core::ProviderContainer &container, VpnNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_clock(container.read(vpnEngineClockProvider))
{
}

QVariantMap VpnByoAddModel::texts() const
{
    QVariantMap texts;
    for (const char *key : {"navTitle", "headline1", "headline2", "introWg", "fieldName", "terminalLabel", "sshHint",
                            "rowVpnLabel", "rowVpn", "rowTrustLabel", "rowTrust", "keyNote"}) {
        texts.insert(QLatin1String(key), add(key));
    }
    texts.insert(QStringLiteral("eyebrow"), add("eyebrow").toUpper());
    // This label and the next depend on m_generating and m_copied, so a change to either has to be
    // followed by changed().
    texts.insert(QStringLiteral("generate"), m_generating ? add("generating") : add("generate"));
    texts.insert(QStringLiteral("copy"), m_copied ? add("copied") : add("copy"));
    texts.insert(QStringLiteral("placeholder"), QStringLiteral("My Singapore VPS"));
    return texts;
}

void VpnByoAddModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

QString VpnByoAddModel::progressHeader() const
{
    const int value = byo::installProgress(shownState());
    // 5 reads as done, 0 and 1 as waiting, 2 to 4 as working.
    return (value == 5 ? add("progressDone") : value < 2 ? add("progressWaiting") : add("progressWorking")).toUpper();
}

QVariantList VpnByoAddModel::steps() const
{
    QVariantList steps;
    for (int n = 1; n <= 5; ++n) {
        // The built key is held in a local because add() receives a bare pointer into it; n = 3
        // gives "step3Title".
        const QByteArray title = "step" + QByteArray::number(n) + "Title";
        const QByteArray sub = "step" + QByteArray::number(n) + "Sub";
        steps.append(QVariantMap{{QStringLiteral("title"), add(title.constData())},
                                 {QStringLiteral("sub"), add(sub.constData())},
                                 {QStringLiteral("state"), byo::stepState(n, shownState())}});
    }
    return steps;
}

QString VpnByoAddModel::bottomLabel() const
{
    // bottomAction tests the same state, so the label and what the button does have to change
    // together.
    return m_installState == QLatin1String("key_installed") ? add("done") : add("ranScript");
}

void VpnByoAddModel::generate()
{
    // One command per page: once it exists, further presses do nothing. After a failure m_command
    // is still unset and the button works again.
    if (m_generating || m_command)
        return;
    const QString name = byo::trimUnicode(m_name);
    if (name.isEmpty()) {
        m_formError = add("nameRequired");
        emit changed();
        return;
    }
    runGenerate(name);
}

QCoro::Task<> VpnByoAddModel::runGenerate(QString name)
{
    // The page may close while the request runs. The container is bound to a local reference as
    // well, so it can be reached without going through this.
    QPointer<VpnByoAddModel> self(this);
    core::ProviderContainer &container = m_container;
    // Set before the wait, as this is what makes generate() ignore a second press.
    m_generating = true;
    m_formError.reset();
    emit changed();
    try {
        auto creating = container.read(vpnRepositoryProvider)->createByoServer(name);
        const api::ByoEnrollment enrollment = co_await std::move(creating);
        // The server has been created even though the page is gone, so the list is reloaded and no
        // member is touched.
        if (!self) {
            container.invalidate(byoServersProvider);
            co_return;
        }
        m_command = byo::installCommand(container.read(app::vpnClientProvider)->base(), enrollment.enrollmentToken);
        if (!m_command) {
            // A token that cannot go into a shell command is no command at all.
            m_formError = add("failed");
        } else {
            // The note is worked out once from the clock at this moment; the minutes do not count
            // down on their own.
            m_tokenNote = enrollment.expiresAt
                              ? add("tokenExpires", {{QStringLiteral("mins"), byo::mins(*enrollment.expiresAt, m_clock->now())}})
                              : add("tokenOnce");
            if (!enrollment.nodeId.isEmpty())
                m_nodeId = enrollment.nodeId;
        }
        container.invalidate(byoServersProvider);
        // Without a node id there is nothing to ask about, so the command is shown but its
        // progress is not followed.
        if (m_nodeId)
            startPolling();
    } catch (...) {
        if (self)
            m_formError = add("failed");
    }
    if (!self)
        co_return;
    m_generating = false;
    emit changed();
}

void VpnByoAddModel::startPolling()
{
    // The first look happens at once instead of one period later. After the key is installed the
    // ticks go on but ask nothing.
    poll();
    m_poller = m_clock->start(kPollPeriod, true, [this] {
        if (m_installState != QLatin1String("key_installed"))
            poll();
    });
}

QCoro::Task<> VpnByoAddModel::poll()
{
    if (!m_nodeId)
        co_return;
    QPointer<VpnByoAddModel> self(this);
    // Copied into the coroutine's frame, so the value stays valid through the waits whatever
    // happens to the model.
    const QString nodeId = *m_nodeId;
    core::ProviderContainer &container = m_container;
    try {
        auto fetching = container.read(byoServerDetailFetcherProvider)(nodeId);
        const api::ByoVpnServer server = co_await std::move(fetching);
        if (!self)
            co_return;
        m_installState = server.installState;
        emit changed();
        // The node can be paired with once it has pulled its config, and this starts the pairing
        // without a press.
        if (m_installState == QLatin1String("config_pulled") && !m_pairingAttempted) {
            // Set before the wait, so a tick that comes in while pairing still runs does not start
            // a second one. It stays set after a failure, and bottomAction clears it for another
            // try.
            m_pairingAttempted = true;
            co_await pairNow(nodeId);
            // pairNow waits as well, so the model may have gone since the check above.
            if (!self)
                co_return;
        }
        if (m_installState == QLatin1String("key_installed"))
            container.invalidate(byoServersProvider);
    } catch (...) {
        // The next tick tries again.
    }
}

// Catches its own errors and turns them into a text for the page, so a failed pairing does not end
// the poll that called it. The text of an earlier try is cleared first.
QCoro::Task<> VpnByoAddModel::pairNow(QString nodeId)
{
    QPointer<VpnByoAddModel> self(this);
    m_pairingError.reset();
    emit changed();
    try {
        co_await m_container.read(wireguardPairingServiceProvider)->pair(nodeId);
    } catch (...) {
        if (self) {
            m_pairingError = home::wireguardPairErrorText(std::current_exception());
            emit changed();
        }
    }
}

void VpnByoAddModel::copy()
{
    if (!m_command)
        return;
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(*m_command);
    m_copied = true;
    emit changed();
    // Each press has its own timer; the first to end takes the confirmation away.
    m_copyTimers.push_back(m_clock->start(kCopiedFor, false, [this] {
        m_copied = false;
        emit changed();
    }));
}

void VpnByoAddModel::bottomAction()
{
    if (!m_command)
        return;
    if (m_installState == QLatin1String("key_installed")) {
        m_navigation.go(QStringLiteral("/vpn/locations"));
        return;
    }
    // After a failed pairing the press allows another attempt, which the poll below makes if the
    // state is still "config_pulled". Without an error the press just looks at the state sooner
    // than the next tick would.
    if (m_pairingError)
        m_pairingAttempted = false;
    poll();
}

void VpnByoAddModel::back()
{
    // When there is no page to return to, the locations list takes its place.
    if (m_navigation.canPop())
        m_navigation.pop();
    else
        m_navigation.go(QStringLiteral("/vpn/locations"));
}

// ---- Manage

VpnByoManageModel::VpnByoManageModel(core::ProviderContainer &container, VpnNavigation navigation, QString nodeId,
                                     QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_nodeId(std::move(nodeId))
{
    m_watches.push_back(container.listen(byoServersProvider, [this](const auto &) { follow(); }));
    // The selection and the engine are read afresh by details(), so a change in either needs no
    // more than the signal.
    m_watches.push_back(container.listen(activeByoSelectionProvider, [this](const auto &) { emit changed(); }));
    m_engineConnection = connect(container.read(v2rayEngineProvider).get(), &V2rayEngine::changed, this, [this] { emit changed(); });
    // The list may be loaded already, in which case no change would come to fill in the name.
    follow();
}

// Gives nullopt both when there is no list and when the list lacks the id; view() tells the two
// apart.
std::optional<api::ByoVpnServer> VpnByoManageModel::server() const
{
    const auto list = m_container.read(byoServersProvider);
    std::optional<api::ByoVpnServer> found;
    if (const auto *value = list.valueOrNull()) {
        for (const api::ByoVpnServer &server : value->servers) {
            if (server.nodeId == m_nodeId)
                found = server;  // the later entry of a repeated id
        }
    }
    return found;
}

void VpnByoManageModel::follow()
{
    // The name is taken from the list once. Later reloads leave it alone, or they would overwrite
    // what the user is typing.
    if (!m_seeded) {
        if (const auto found = server()) {
            m_name = found->name;
            m_savedName = found->name;
            m_seeded = true;
        }
    }
    emit changed();
}

QVariantMap VpnByoManageModel::texts() const
{
    QVariantMap texts;
    for (const char *key : {"title", "intro", "nameLabel", "details", "dangerZone", "deleteServer", "saveName", "delete",
                            "deleteBody", "gone"}) {
        texts.insert(QLatin1String(key), manage(key));
    }
    const auto found = server();
    // The server's name, else its id. While the server is not in the list, the id the page was
    // opened with is shown.
    const QString shown = found ? (found->name.isEmpty() ? found->nodeId : found->name) : m_nodeId;
    texts.insert(QStringLiteral("deleteTitle"), manage("deleteTitle", {{QStringLiteral("name"), shown}}));
    texts.insert(QStringLiteral("cancel"), vpnText(QStringLiteral("common.cancel")));
    texts.insert(QStringLiteral("retry"), vpnText(QStringLiteral("common.retry")));
    texts.insert(QStringLiteral("backLabel"), vpnText(QStringLiteral("common.back")));
    texts.insert(QStringLiteral("errorNetwork"), vpnText(QStringLiteral("common.errorNetwork")));
    return texts;
}

QString VpnByoManageModel::view() const
{
    // Tested before loading and error, so the form stays up during a reload for as long as the
    // list still offers its value.
    if (server())
        return QStringLiteral("body");
    const auto list = m_container.read(byoServersProvider);
    if (list.isLoading())
        return QStringLiteral("loading");
    return list.hasError() ? QStringLiteral("error") : QStringLiteral("gone");
}

void VpnByoManageModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // The server's complaint was about the former text and would hide the checks on the new one.
    m_serverError.reset();
    emit changed();
}

QString VpnByoManageModel::nameError() const
{
    if (m_serverError)
        return *m_serverError;
    const auto problem = byo::byoNameProblem(m_name);
    // The problem is shown only after an edit, so a server stored without a name does not greet
    // the user with an error. canSave refuses such a name in either case.
    if (problem && m_name != m_savedName)
        return byo::byoNameProblemText(*problem);
    return {};
}

QString VpnByoManageModel::count() const
{
    // Counts the way byoNameProblem does, trimmed and in code points, so the number shown passes
    // the limit exactly when the name becomes too long.
    return QString::number(byo::codePoints(byo::trimUnicode(m_name))) + u'/' + QString::number(byo::kByoNameMax);
}

bool VpnByoManageModel::canSave() const
{
    // The trimmed text is compared, so adding a blank at the end is not a change worth saving.
    return !m_busy && !byo::byoNameProblem(m_name) && byo::trimUnicode(m_name) != m_savedName;
}

QVariantList VpnByoManageModel::details() const
{
    const auto found = server();
    if (!found)
        return {};
    const bool connectedHere = home::isConnectedThroughByo(m_container, m_nodeId);
    QString latencyText = kDash;
    // The latency belongs to the engine's present tunnel and says something about this server only
    // while the tunnel runs through it; otherwise the dash stays.
    if (connectedHere) {
        if (const auto latency = m_container.read(v2rayEngineProvider)->snapshot().latencyMs)
            latencyText = QString::number(*latency) + QStringLiteral(" ms");
    }
    return {QVariantMap{{QStringLiteral("label"), manage("host")},
                        {QStringLiteral("value"), found->host && !found->host->isEmpty() ? *found->host : kDash},
                        {QStringLiteral("last"), false}},
            QVariantMap{{QStringLiteral("label"), manage("latency")},
                        {QStringLiteral("value"), latencyText},
                        {QStringLiteral("last"), false}},
            QVariantMap{{QStringLiteral("label"), manage("status")},
                        {QStringLiteral("value"), connectedHere ? manage("statusConnected") : byo::byoStatusLabel(*found)},
                        {QStringLiteral("last"), true}}};
}

void VpnByoManageModel::setPageItem(QQuickItem *page)
{
    m_page = page;
    emit changed();
}

// Sets no confirm callback, so deleteByoServerFlow has to be called with confirmed as true, as
// runDelete does.
home::ConnectScreen VpnByoManageModel::screen()
{
    home::ConnectScreen screen;
    screen.screen = this;
    // The toast holds a guarded pointer to the page and not the model, so calling it after the
    // page has gone does nothing. Any kind other than "success" is shown as an error.
    QPointer<QQuickItem> page = m_page;
    screen.toast = [page](const QString &message, const QString &kind) {
        if (page)
            ui::showOstrelToast(page, message, kind == QLatin1String("success") ? ui::OstrelToastKind::Success : ui::OstrelToastKind::Error);
    };
    return screen;
}

void VpnByoManageModel::save()
{
    if (canSave())
        runSave(byo::trimUnicode(m_name));
}

QCoro::Task<> VpnByoManageModel::runSave(QString name)
{
    QPointer<VpnByoManageModel> self(this);
    core::ProviderContainer &container = m_container;
    // Built while the model certainly exists, since screen() is a member function.
    const home::ConnectScreen toasts = screen();
    m_busy = true;
    m_serverError.reset();
    emit changed();
    try {
        // A request that exceeds kByoLimit ends in the catch below like any other failure, so the
        // page does not stay busy for good.
        auto renaming = core::withTimeoutOrThrow(container.read(vpnRepositoryProvider)->renameByoServer(m_nodeId, name), kByoLimit);
        const api::ByoVpnServer stored = co_await std::move(renaming);
        if (!self) {
            // The new name has been stored although the page has closed, so the list must still be
            // fetched again.
            container.invalidate(byoServersProvider);
            co_return;
        }
        // The name as the server stored it replaces the typed one. With both members equal,
        // canSave turns false.
        m_savedName = stored.name;
        m_name = stored.name;
        byo::applyByoRename(container, stored);
        toasts.showToast(manage("saved"), QStringLiteral("success"));
    } catch (...) {
        if (self) {
            const std::exception_ptr error = std::current_exception();
            bool invalid = false;
            try {
                // Rethrown to reach the status. A 422 means the server refused the name and its
                // friendly text is shown; anything else gets the general message. m_name is kept,
                // so the user can correct it or try again.
                std::rethrow_exception(error);
            } catch (const api::OstrelApiException &e) {
                invalid = e.status() == 422;
            } catch (...) {
            }
            m_serverError = invalid ? ui::friendlyErrorText(error) : manage("saveFailed");
        }
    }
    if (!self)
        co_return;
    m_busy = false;
    emit changed();
}

void VpnByoManageModel::confirmDelete()
{
    if (const auto found = server(); found && !m_busy)
        runDelete(*found);
}

// Takes the server by value, as the list it was found in can be replaced while the deletion runs.
QCoro::Task<> VpnByoManageModel::runDelete(api::ByoVpnServer server)
{
    QPointer<VpnByoManageModel> self(this);
    m_busy = true;
    emit changed();
    // Passes true for confirmed, because the page does its own asking. The flow also shows the
    // toast for either outcome, so none is added here.
    const bool deleted = co_await home::deleteByoServerFlow(m_container, screen(), server, true);
    if (!self)
        co_return;
    m_busy = false;
    // The confirmation closes after a failure as well; the page then stays open, since back() is
    // called only after a deletion.
    m_confirming = false;
    emit changed();
    if (deleted)
        back();
}

void VpnByoManageModel::retry() { m_container.invalidate(byoServersProvider); }

void VpnByoManageModel::back()
{
    if (m_navigation.canPop())
        m_navigation.pop();
    else
        m_navigation.go(QStringLiteral("/vpn/locations"));
}

}  // namespace ostrel::vpn
