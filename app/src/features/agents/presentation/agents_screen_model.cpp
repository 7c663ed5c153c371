/*
 * Backs the agents page and its two dialogs, one for creating an agent and one for showing its
 * token. Listeners on the agent list and the session emit changed(), which rebuilds the rows and
 * lets the page read view() again. Creating, switching and revoking run as coroutines that send
 * the request and then invalidate the list, so the rows follow the server and are never edited in
 * place. These coroutines may outlive the page, which is why they hold it through a QPointer and
 * take their toast function before waiting.
 */
#include "features/agents/presentation/agents_screen_model.h"

#include "core/platform/external_apps.h"
#include "core/providers/when_settled.h"
#include "features/agents/application/agent_providers.h"
#include "features/agents/domain/agent_cap.h"
#include "features/auth/application/magic_link_providers.h"
#include "l10n/translations.h"
#include "ui/ostrel/widgets/friendly_error.h"
#include "ui/ostrel/widgets/ostrel_toast.h"

#include <QPointer>

#include <cmath>

namespace ostrel::agents {

namespace {

// Rounds to the nearest dollar, halves upwards: 1250 cents give 13 and 1249 give 12.
qint64 wholeDollars(qint64 cents) { return qint64(std::floor(double(cents) / 100.0 + 0.5)); }

}  // namespace

QString agentCardLine(const api::Agent &agent)
{
    const auto texts = l10n::tr().agents().manage();
    const QString scopes = agent.scopes.isEmpty() ? texts.noScopes() : agent.scopes.join(QStringLiteral(" · "));
    // The two texts go into one arg() call, so a "%" and a digit inside a scope name is not taken
    // for a placeholder. With 1250 cents spent of 5000 the line begins "$13/$50".
    return QStringLiteral("$%1/$%2 · %3 · %4")
        .arg(wholeDollars(agent.spentCents))
        .arg(wholeDollars(agent.spendCapCents))
        .arg(scopes, agent.active ? texts.stateActive() : texts.stateDisabled());
}

AgentCreateModel::AgentCreateModel(QObject *parent) : QObject(parent) {}

QVariantMap AgentCreateModel::texts() const
{
    const auto texts = l10n::tr().agents().manage();
    return {
        {QStringLiteral("title"), texts.createTitle()},
        {QStringLiteral("fieldName"), texts.fieldName()},
        {QStringLiteral("fieldCap"), texts.fieldCap()},
        {QStringLiteral("create"), texts.create()},
        {QStringLiteral("cancel"), l10n::tr().common().cancel()},
    };
}

void AgentCreateModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit changed();
}

void AgentCreateModel::setCap(const QString &cap)
{
    if (cap == m_cap)
        return;
    m_cap = cap;
    emit changed();
}

void AgentCreateModel::toggleScope(const QString &scope)
{
    // removeOne() reports whether the scope was there, so one call both tests and removes it. The
    // scopes keep the order in which they were switched on.
    if (!m_scopes.removeOne(scope))
        m_scopes.append(scope);
    emit changed();
}

AgentTokenModel::AgentTokenModel(core::ProviderContainer &container, QString token, QObject *parent)
    : QObject(parent), m_container(container), m_token(std::move(token))
{
}

QVariantMap AgentTokenModel::texts() const
{
    const auto texts = l10n::tr().agents().manage();
    return {{QStringLiteral("title"), texts.tokenTitle()}, {QStringLiteral("copyAndClose"), texts.copyAndClose()}};
}

QString AgentTokenModel::copy()
{
    m_container.read(platform::clipboardProvider)->setText(m_token);
    return l10n::tr().agents().manage().tokenCopied();
}

AgentsScreenModel::AgentsScreenModel(core::ProviderContainer &container, core::PageNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation))
{
    // Connected before anything outside can connect, and Qt calls slots in the order of
    // connection, so the rows are already new when the page reacts to changed().
    connect(this, &AgentsScreenModel::changed, this, &AgentsScreenModel::syncRows);
    m_listWatch = m_container.listen(agentsProvider, [this](const core::AsyncValue<QList<api::Agent>> &value) {
        // Only a finished load replaces the remembered view and error. During a reload view()
        // falls back on them, so the page does not flicker to its loading state.
        if (!value.isLoading()) {
            m_sessionChanged = false;
            m_settledView = view();
            m_errorText = value.hasError() ? ui::pageLoadFailureText(value.error()) : QString();
        }
        emit changed();
    });
    // The list on show belongs to the former session, so this mark makes view() report loading
    // until a load for the new one has finished.
    m_sessionWatch = m_container.listen(auth::magicLinkStampProvider, [this](const auth::SessionStamp &) {
        m_sessionChanged = true;
        emit changed();
    });
    // Opened on a list loaded before, the page keeps it on show through a reload as well.
    if (!m_container.read(agentsProvider).isLoading())
        m_settledView = view();
    // Nothing has emitted changed() for a list that was loaded earlier, so the rows are filled
    // here.
    syncRows();
}

QVariantMap AgentsScreenModel::texts() const
{
    const auto texts = l10n::tr().agents().manage();
    return {
        {QStringLiteral("title"), QStringLiteral("Agents")},
        {QStringLiteral("newButton"), texts.newButton()},
        {QStringLiteral("empty"), texts.empty()},
        {QStringLiteral("revokeBody"), texts.revokeBody()},
        {QStringLiteral("revoke"), texts.revoke()},
        {QStringLiteral("cancel"), l10n::tr().common().cancel()},
    };
}

QString AgentsScreenModel::view() const
{
    const auto value = m_container.read(agentsProvider);
    if (value.isLoading()) {
        // A reload keeps what is on show, the error view included; a new session does not.
        if (m_sessionChanged || m_settledView.isEmpty())
            return QStringLiteral("loading");
        return m_settledView;
    }
    if (value.hasError())
        return QStringLiteral("error");
    return value.value().isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
}

QVariant AgentRow::value(int role) const
{
    switch (role) {
    case KeyRole: return key;
    case AgentIdRole: return agentId;
    case NameRole: return name;
    case LineRole: return line;
    case ActiveRole: return active;
    default: return {};
    }
}

QHash<int, QByteArray> AgentRow::roleNames()
{
    return {{KeyRole, "key"}, {AgentIdRole, "agentId"}, {NameRole, "name"}, {LineRole, "line"}, {ActiveRole, "active"}};
}

QVariantList AgentsScreenModel::agents() const
{
    QVariantList out;
    for (const AgentRow &row : m_rows.rows())
        out.append(QVariantMap{{QStringLiteral("id"), row.agentId},
                               {QStringLiteral("name"), row.name},
                               {QStringLiteral("line"), row.line},
                               {QStringLiteral("active"), row.active}});
    return out;
}

void AgentsScreenModel::syncRows()
{
    // Stays empty when the provider has no value, which clears the rows.
    QList<AgentRow> rows;
    const auto value = m_container.read(agentsProvider);
    if (value.hasValue()) {
        for (const api::Agent &agent : value.value())
            rows.append(AgentRow{QString::number(agent.id), agent.id, agent.name, agentCardLine(agent), agent.active});
    }
    m_rows.update(std::move(rows));
}

void AgentsScreenModel::back() { m_navigation.back(QStringLiteral("/settings")); }

void AgentsScreenModel::refresh()
{
    // Invalidated first, so that the wait below is for the new load and not for the value already
    // there.
    m_container.invalidate(agentsProvider);
    core::whenSettled(m_container, agentsProvider, this, [this] { emit refreshFinished(); });
}

// Makes a function that can still be called after an await. It holds the messenger and the page
// weakly: the toast appears even if the page has closed, as long as the messenger lives, and the
// signal is sent only if the page does. Any kind but "success" is shown as an error.
std::function<void(const QString &, const QString &)> AgentsScreenModel::toaster()
{
    QPointer<ui::OstrelToastMessenger> messenger = m_toastContext ? ui::OstrelToastMessenger::of(m_toastContext) : nullptr;
    QPointer<AgentsScreenModel> self(this);
    return [messenger, self](const QString &message, const QString &kind) {
        if (messenger)
            messenger->showOstrelToast(message, kind == QLatin1String("success") ? ui::OstrelToastKind::Success
                                                                               : ui::OstrelToastKind::Error);
        if (self)
            emit self->toast(message, kind);
    };
}

AgentCreateModel *AgentsScreenModel::createModel(QObject *owner) { return new AgentCreateModel(owner); }

void AgentsScreenModel::create(AgentCreateModel *dialog)
{
    if (!dialog)
        return;
    const QString name = dialog->name().trimmed();
    const std::optional<qint64> capCents = agentCapCents(dialog->cap());
    // An empty cap is invalid, while "0" is a valid one. Either mistake gives the same toast, and
    // nothing is sent.
    if (name.isEmpty() || !capCents) {
        toaster()(l10n::tr().agents().manage().createInvalid(), QStringLiteral("error"));
        return;
    }
    runCreate(name, dialog->scopes(), *capCents);
}

QCoro::Task<> AgentsScreenModel::runCreate(QString name, QStringList scopes, qint64 capCents)
{
    QPointer<AgentsScreenModel> self(this);
    const auto showToast = toaster();
    // Taken while the page surely exists, because m_container cannot be reached through `this`
    // once the page is gone. The container itself has to outlive the request.
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(agentActionsProvider);
    // Counts requests sent, failed ones included, since it rises before the answer.
    ++m_createsSent;
    std::optional<api::Agent> created;
    try {
        created = co_await actions->create(name, scopes, capCents);
    } catch (...) {
        showToast(l10n::tr().agents().manage().createFailed(), QStringLiteral("error"));
        co_return;
    }
    // Done even when the page is gone, as the list outlives it and has to include the new agent.
    container.invalidate(agentsProvider);
    // The token waits in m_pendingToken until the receiver of tokenReady calls tokenModel(), which
    // takes it out; a second call would get an empty one.
    if (self && created->token && !created->token->isEmpty()) {
        self->m_pendingToken = *created->token;
        emit self->tokenReady();
    }
}

AgentTokenModel *AgentsScreenModel::tokenModel(QObject *owner)
{
    // The token moves into the dialog's model: the screen keeps no copy.
    return new AgentTokenModel(m_container, std::exchange(m_pendingToken, QString()), owner);
}

void AgentsScreenModel::setActive(qint64 id, bool active) { runSetActive(id, active); }

QCoro::Task<> AgentsScreenModel::runSetActive(qint64 id, bool active)
{
    QPointer<AgentsScreenModel> self(this);
    const auto showToast = toaster();
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(agentActionsProvider);
    try {
        co_await actions->setActive(id, active);
    } catch (...) {
        showToast(l10n::tr().agents().manage().actionFailed(), QStringLiteral("error"));
        if (self)
            emit self->changed();  // the toggle shows the old value again
        co_return;
    }
    // The switch is not applied to the row here; the reload brings the state the server has.
    container.invalidate(agentsProvider);
}

void AgentsScreenModel::revoke(qint64 id, const QString &name) { runRevoke(id, name); }

// The name comes by value because it is needed for the toast after the wait, when the caller's
// string may be gone.
QCoro::Task<> AgentsScreenModel::runRevoke(qint64 id, QString name)
{
    QPointer<AgentsScreenModel> self(this);
    const auto showToast = toaster();
    core::ProviderContainer &container = m_container;
    const auto actions = container.read(agentActionsProvider);
    try {
        co_await actions->remove(id);
    } catch (...) {
        showToast(l10n::tr().agents().manage().revokeFailed(), QStringLiteral("error"));
        co_return;
    }
    container.invalidate(agentsProvider);
    showToast(l10n::tr().agents().manage().revoked(name), QStringLiteral("success"));
}

QString AgentsScreenModel::revokeTitle(const QString &name) const { return l10n::tr().agents().manage().revokeTitle(name); }

// Two signals are needed: textsChanged() for the fixed texts, and changed() to build the rows
// again, as their lines contain translated words.
void AgentsScreenModel::retranslate()
{
    emit textsChanged();
    emit changed();
}

}  // namespace ostrel::agents
