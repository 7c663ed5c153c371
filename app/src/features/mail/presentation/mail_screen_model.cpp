/*
 * Presents the mail home page: figures from the overview, the alias list as keyed rows, and the
 * actions on an alias. Provider changes enter through reload(), which sets the status and the
 * alias list; announce() then rebuilds the rows and emits changed(). Toggling, deleting and
 * refreshing are coroutines that may outlive the page, so after an await they work on locals or
 * test a QPointer first. A deleted alias is remembered in m_removed, and shownAliases() leaves it
 * out of both the rows and the lookups by id.
 */
#include "features/mail/presentation/mail_screen_model.h"

#include "features/mail/application/mail_providers.h"
#include "features/mail/presentation/mail_alias_sheet.h"
#include "features/mail/presentation/mail_texts.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <QPointer>

namespace ostrel::mail {

QString mailStorageFigure(qint64 bytes)
{
    // One MB is 1024 × 1024 bytes here, and dividing as double keeps the fraction: 1572864 bytes
    // gives "1.5MB" and 0 gives "0.0MB".
    return QString::number(double(bytes) / 1048576.0, 'f', 1) + QStringLiteral("MB");
}

QVariant MailAliasRow::value(int role) const
{
    switch (role) {
    case AliasIdRole:
        return key;
    case TitleRole:
        return title;
    case AddressRole:
        return address;
    case ActiveRole:
        return active;
    case StateWordRole:
        return stateWord;
    case ForwardToRole:
        return forwardTo;
    case CopiedRole:
        return copied;
    case LastRole:
        return last;
    default:
        return {};
    }
}

// These are the names a delegate reads the roles by. A role added to the enum needs an entry here
// and a case in value(), which answers an invalid QVariant for a role it does not know.
QHash<int, QByteArray> MailAliasRow::roleNames()
{
    return {{AliasIdRole, "aliasId"},     {TitleRole, "title"},         {AddressRole, "address"}, {ActiveRole, "active"},
            {StateWordRole, "stateWord"}, {ForwardToRole, "forwardTo"}, {CopiedRole, "copied"},   {LastRole, "last"}};
}

MailScreenModel::MailScreenModel(core::ProviderContainer &container, MailPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)), m_rows(new ui::KeyedRows<MailAliasRow>(this))
{
    m_overviewWatch = m_container.listen(mailOverviewProvider,
                                         [this](const core::AsyncValue<std::optional<api::MailOverview>> &) { reload(); });
    m_aliasesWatch =
        m_container.listen(mailAliasesProvider, [this](const core::AsyncValue<QList<api::MailAlias>> &) { reload(); });
    reload();
}

void MailScreenModel::reload()
{
    const auto overview = m_container.read(mailOverviewProvider);
    const auto *value = overview.valueOrNull();
    m_overview = value ? *value : std::nullopt;

    const auto aliases = m_container.read(mailAliasesProvider);
    // The error is asked for first, so a state with an error shows no list even if it also holds a
    // value. The overview has no part in the status: without it the figures are just empty.
    if (aliases.hasError()) {
        m_status = QStringLiteral("error");
        m_error = ui::isUnavailableInCountry(aliases.error()) ? mailText(QStringLiteral("mail.regionUnavailable"))
                                                               : ui::pageLoadFailureText(aliases.error());
        m_aliases.reset();
    } else if (aliases.hasValue()) {
        // A reload keeps the list on show.
        m_status = QStringLiteral("ready");
        m_aliases = aliases.value();
    } else {
        m_status = QStringLiteral("loading");
        // No list at all differs from a loaded list without aliases, but shownAliases() returns an
        // empty list for both, so only the status tells them apart.
        m_aliases.reset();
    }
    announce();
}

QString MailScreenModel::domainText() const { return m_overview ? QStringLiteral("@") + m_overview->domain : QString(); }

QString MailScreenModel::aliasesFigure() const
{
    return m_overview ? QStringLiteral("%1/%2").arg(m_overview->aliasCount).arg(m_overview->aliasLimit) : QString();
}

QString MailScreenModel::sentFigure() const
{
    return m_overview ? QStringLiteral("%1/%2").arg(m_overview->sentToday).arg(m_overview->dailySendLimit) : QString();
}

QString MailScreenModel::storageFigure() const
{
    return m_overview ? mailStorageFigure(m_overview->storageUsedBytes) : QString();
}

// Filtering on every read keeps a deleted alias hidden even while the provider still reports it.
QList<api::MailAlias> MailScreenModel::shownAliases() const
{
    QList<api::MailAlias> shown;
    if (!m_aliases)
        return shown;
    for (const api::MailAlias &alias : *m_aliases) {
        if (!m_removed.contains(alias.id))
            shown.append(alias);
    }
    return shown;
}

// The rows hold finished texts, so a change to the aliases, the copied address, the removed set or
// the language shows in them only after this has run.
void MailScreenModel::announce()
{
    const QString on = mailText(QStringLiteral("mail.on"));
    const QString off = mailText(QStringLiteral("mail.off"));
    QList<MailAliasRow> rows;
    for (const api::MailAlias &alias : shownAliases()) {
        const QString label = alias.label.value_or(QString());
        // An alias without a label, or with an empty one, is titled by its address. With nothing
        // copied yet, m_lastCopied is empty and equals no address.
        rows.push_back({alias.id, label.isEmpty() ? alias.address : label, alias.address, alias.active, alias.active ? on : off,
                        alias.forwardTo, m_lastCopied == alias.address});
    }
    // Set after the filtering, so the mark falls on the last row really shown; last() must not be
    // called on an empty list.
    if (!rows.isEmpty())
        rows.last().last = true;
    m_rows->update(std::move(rows));
    emit changed();
}

QString MailScreenModel::copiedLine() const
{
    if (!m_lastCopied)
        return {};
    return mailUpper(mailText(QStringLiteral("mail.copiedLine"), {{QStringLiteral("addr"), *m_lastCopied}}));
}

QVariantMap MailScreenModel::texts() const
{
    return {
        {QStringLiteral("title"), mailText(QStringLiteral("mail.title"))},
        {QStringLiteral("back"), mailText(QStringLiteral("common.back"))},
        {QStringLiteral("newAlias"), mailText(QStringLiteral("mail.newAlias"))},
        {QStringLiteral("messages"), mailText(QStringLiteral("mail.messages"))},
        {QStringLiteral("compose"), mailText(QStringLiteral("mail.compose"))},
        {QStringLiteral("aliasesStat"), mailText(QStringLiteral("mail.aliasesStat"))},
        {QStringLiteral("sentTodayStat"), mailText(QStringLiteral("mail.sentTodayStat"))},
        {QStringLiteral("storageStat"), mailText(QStringLiteral("mail.storageStat"))},
        {QStringLiteral("aliasesLabel"), mailText(QStringLiteral("mail.aliasesLabel"))},
        {QStringLiteral("empty"), mailText(QStringLiteral("mail.empty"))},
        {QStringLiteral("delete"), mailText(QStringLiteral("mail.alias.deleteConfirm"))},
    };
}

// Searches the shown aliases, so an id that was deleted here or has left the list since gives
// nullopt.
std::optional<api::MailAlias> MailScreenModel::aliasOf(const QString &id) const
{
    for (const api::MailAlias &alias : shownAliases()) {
        if (alias.id == id)
            return alias;
    }
    return std::nullopt;
}

void MailScreenModel::back() { m_platform.back(QStringLiteral("/settings")); }

void MailScreenModel::openNewAlias()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/mail/new"), {});
}

void MailScreenModel::openMessages()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/mail/messages"), {});
}

void MailScreenModel::openCompose()
{
    if (m_platform.push)
        m_platform.push(QStringLiteral("/mail/compose"), {});
}

void MailScreenModel::refresh() { runRefresh(); }

QCoro::Task<> MailScreenModel::runRefresh()
{
    QPointer<MailScreenModel> self(this);
    m_refreshing = true;
    announce();
    core::ProviderContainer &container = m_container;
    // Both providers are invalidated before the future is taken, so the wait is for the new load.
    // Only the aliases are awaited; the overview arrives through its own watch and may come after
    // m_refreshing is cleared.
    container.invalidate(mailOverviewProvider);
    container.invalidate(mailAliasesProvider);
    try {
        auto waiting = container.future(mailAliasesProvider);
        co_await std::move(waiting);
    } catch (...) {
        // The list shows its own error.
    }
    if (!self)
        co_return;
    m_refreshing = false;
    announce();
}

void MailScreenModel::toggleAlias(const QString &id)
{
    if (const auto alias = aliasOf(id))
        runToggle(*alias);
}

// Takes the alias by value because the list may be replaced during the await. Nothing of the model
// is used after it, so no QPointer is needed. The row flips only when mailAliasesProvider reports
// the change, so a failed update leaves it as it was.
QCoro::Task<> MailScreenModel::runToggle(api::MailAlias alias)
{
    const MailToast toast = m_platform.messenger ? m_platform.messenger(parent()) : MailToast();
    const auto actions = m_container.read(mailActionsProvider);
    try {
        QCoro::Task<api::MailAlias> updating = actions->updateAlias(alias.id, !alias.active);
        co_await std::move(updating);
    } catch (...) {
        if (toast)
            toast(mailText(QStringLiteral("mail.alias.genericError")), QStringLiteral("error"));
    }
}

void MailScreenModel::copyAlias(const QString &id)
{
    const auto alias = aliasOf(id);
    if (!alias)
        return;
    if (m_platform.copyText)
        m_platform.copyText(alias->address);
    // One address is remembered at a time, so announce() moves the copied mark from the earlier
    // row to this one.
    m_lastCopied = alias->address;
    announce();
}

// An id that is no longer shown is answered with rowRestored as well, so the swipe does not end
// without a reply.
void MailScreenModel::deleteBySwipe(const QString &id)
{
    if (const auto alias = aliasOf(id))
        runDelete(*alias);
    else
        emit rowRestored(id);
}

// While the page stays open, a declined or failed deletion ends in rowRestored and a successful
// one takes the row out of the list. The page may close during the dialog or the request, so
// `self` is tested after each await.
QCoro::Task<> MailScreenModel::runDelete(api::MailAlias alias)
{
    QPointer<MailScreenModel> self(this);
    const MailToast toast = m_platform.messenger ? m_platform.messenger(parent()) : MailToast();
    const MailPlatform platform = m_platform;
    core::ProviderContainer &container = m_container;
    QCoro::Task<bool> asking = confirmDeleteAlias(platform, parent(), alias);
    const bool confirmed = co_await std::move(asking);
    if (!self)
        co_return;
    if (!confirmed) {
        emit rowRestored(alias.id);
        co_return;
    }
    bool deleted = false;
    try {
        QCoro::Task<> deleting = container.read(mailActionsProvider)->deleteAlias(alias.id);
        co_await std::move(deleting);
        deleted = true;
    } catch (...) {
    }
    // Comes before the test of `self`, so the outcome is told even when the page closed during the
    // request.
    if (toast) {
        toast(mailText(deleted ? QStringLiteral("mail.alias.deleted") : QStringLiteral("mail.alias.deleteFailed")),
              deleted ? QStringLiteral("success") : QStringLiteral("error"));
    }
    if (!self)
        co_return;
    if (deleted) {
        // Hides the row at once, without waiting for mailAliasesProvider to deliver a new list.
        m_removed.insert(alias.id);
        announce();
    } else {
        emit rowRestored(alias.id);
    }
}

}  // namespace ostrel::mail
