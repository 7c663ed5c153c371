/*
 * Turns three providers into the vault page's state. Whatever changes, be it the key, the key
 * profile or the loaded items, leads to refresh(), which reads the state anew, rebuilds the
 * searchable list if its contents differ, filters it into rows and emits changed. Without a key
 * the profile decides the status and feeds the lock model; with one the items do. A search takes a
 * shorter path and only filters the list already prepared.
 */
#include "features/vault/presentation/vault_screen_model.h"

#include "features/vault/application/vault_providers.h"
#include "features/vault/presentation/vault_texts.h"

namespace ostrel::vault {

namespace {

// Narrows the strength to the three values a row may carry: anything but "strong" and "medium", an
// empty text included, becomes "other".
QString strengthRole(const QString &strength)
{
    if (strength == QStringLiteral("strong") || strength == QStringLiteral("medium"))
        return strength;
    return QStringLiteral("other");
}

}  // namespace

QVariant VaultEntryRow::value(int role) const
{
    switch (role) {
    case EntryIdRole:
        return key;
    case InitialRole:
        return initial;
    case SiteRole:
        return site;
    case UsernameRole:
        return username;
    case StrengthRole:
        return strength;
    case LastRole:
        return last;
    default:
        return {};
    }
}

QHash<int, QByteArray> VaultEntryRow::roleNames()
{
    return {{EntryIdRole, "entryId"},   {InitialRole, "initial"},   {SiteRole, "site"},
            {UsernameRole, "username"}, {StrengthRole, "strength"}, {LastRole, "last"}};
}

// The lock model and the rows are children of this object, so Qt deletes them with it.
VaultScreenModel::VaultScreenModel(core::ProviderContainer &container, VaultNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_lock(new VaultLockModel(container, this)), m_rows(new ui::KeyedRows<VaultEntryRow>(this))
{
    // The callbacks ignore the value they are handed, since refresh() reads the providers itself;
    // one path then serves whichever of them changed.
    m_keyWatch = m_container.listen(vaultKeyProvider, [this](const VaultKeyRef &) { refresh(); });
    m_profileWatch = m_container.listen(vaultProfileProvider, [this](const core::AsyncValue<api::VaultProfileState> &) {
        refresh();
    });
    m_itemsWatch = m_container.listen(vaultItemsProvider, [this](const core::AsyncValue<VaultContents> &) { refresh(); });
    // Fills the state once by hand, so that the page has a status and rows before a provider first
    // changes.
    refresh();
}

// Stores finished texts, not the error, so a change of language must come through here again.
// Title and body stay set after a recovery; the status tells whether they apply.
void VaultScreenModel::showError(const std::exception_ptr &error)
{
    const VaultErrorView view = vaultErrorView(error);
    m_status = QStringLiteral("error");
    m_errorForbidden = view.forbidden;
    m_errorTitle = view.title;
    m_errorBody = view.body;
}

void VaultScreenModel::refresh()
{
    // Copied before refreshState() overwrites it. The comparison is by value, so a reload that
    // brings equal entries does not rebuild the list.
    const std::optional<VaultContents> before = m_shown;
    refreshState();
    // The texts of a load are read once; a search then only compares them.
    if (m_shown != before)
        relist();
    updateRows();
    emit changed();
}

void VaultScreenModel::refreshState()
{
    m_key = m_container.read(vaultKeyProvider);
    m_errorForbidden = false;
    if (!m_key) {
        // Locking drops the contents here; as m_shown then differs from before, relist() empties
        // the prepared texts too.
        m_contents.reset();
        m_shown.reset();
        m_shownKey.reset();
        const auto profile = m_container.read(vaultProfileProvider);
        if (profile.hasError()) {
            // The error is tested before the loading state, so a provider that reports both shows
            // the error.
            showError(profile.error());
        } else if (profile.isLoading()) {
            m_status = QStringLiteral("loading");
        } else {
            m_status = QStringLiteral("ready");
            m_lock->setProfileState(profile.value());
        }
        return;
    }
    const auto items = m_container.read(vaultItemsProvider);
    // A reload after a save or a delete keeps the entries on show; new inputs do not.
    if (m_shownKey != m_key)
        m_shown.reset();
    if (items.hasError()) {
        m_contents.reset();
        m_shown.reset();
        showError(items.error());
    } else if (items.isLoading()) {
        // During a reload under the same key, m_contents is empty while m_shown stays. With 5
        // entries loaded, the 5 rows remain on show, but the counts taken from m_contents read 0
        // until the load ends.
        m_contents.reset();
        m_status = m_shown ? QStringLiteral("ready") : QStringLiteral("loading");
    } else {
        m_contents = items.value();
        m_shown = items.value();
        // Remembers the key behind these entries, so that a later load under a different key
        // starts from an empty list.
        m_shownKey = m_key;
        m_status = QStringLiteral("ready");
    }
}

void VaultScreenModel::relist()
{
    m_listable.clear();
    if (!m_shown)
        return;
    m_listable.reserve(m_shown->entries.size());
    for (const VaultEntryView &entry : m_shown->entries) {
        VaultEntryRow row{entry.id, entry.initial(), entry.site(), entry.username(), strengthRole(entry.strength())};
        // Both lower-case copies must be taken before the row is moved into the list, as the move
        // may leave its strings empty.
        const QString site = row.site.toLower();
        const QString username = row.username.toLower();
        m_listable.push_back({std::move(row), site, username});
    }
}

void VaultScreenModel::updateRows()
{
    // An empty search lets everything through; otherwise the text may stand anywhere in the site
    // or user name, whatever its case: "EXA" finds "example.com".
    const QString needle = m_search.toLower();
    QList<VaultEntryRow> rows;
    for (const Listed &listed : m_listable) {
        if (needle.isEmpty() || listed.site.contains(needle) || listed.username.contains(needle))
            rows.push_back(listed.row);
    }
    // Set after the filter and on copies, so the mark follows the visible rows: if a search leaves
    // the first two of three entries, the second is the last.
    if (!rows.isEmpty())
        rows.last().last = true;
    m_rows->update(std::move(rows));
}

QString VaultScreenModel::title() const
{
    // Counts the whole finished load, not the rows that pass the search.
    return vaultText(QStringLiteral("vault.title"),
                     {{QStringLiteral("count"), qint64(m_contents ? m_contents->entries.size() : 0)}});
}

void VaultScreenModel::setSearch(const QString &text)
{
    // Equal text ends here, which keeps a two-way binding in QML from looping.
    if (text == m_search)
        return;
    m_search = text;
    updateRows();
    emit searchChanged();
}

QString VaultScreenModel::unreadableText() const
{
    return vaultText(QStringLiteral("vault.lock.unreadable"), {{QStringLiteral("count"), qint64(m_contents ? m_contents->failed : 0)}});
}

int VaultScreenModel::weakCount() const
{
    if (!m_contents)
        return 0;
    // Everything that is not exactly "strong" counts, medium included: one strong, one medium and
    // one other entry give 2.
    int weak = 0;
    for (const VaultEntryView &entry : m_contents->entries)
        weak += entry.strength() != QStringLiteral("strong") ? 1 : 0;
    return weak;
}

QString VaultScreenModel::weakText() const
{
    return vaultText(QStringLiteral("vault.weakCount"), {{QStringLiteral("count"), qint64(weakCount())}});
}

QString VaultScreenModel::healthCheckText() const { return vaultText(QStringLiteral("vault.healthCheck")); }

QList<VaultEntryView> VaultScreenModel::listed() const
{
    QList<VaultEntryView> out;
    if (!m_shown)
        return out;
    // Applies the same test as updateRows(), but on the entries themselves; a change to one must
    // be made in both.
    const QString needle = m_search.toLower();
    for (const VaultEntryView &entry : m_shown->entries) {
        if (needle.isEmpty() || entry.site().toLower().contains(needle) || entry.username().toLower().contains(needle))
            out.push_back(entry);
    }
    return out;
}

QVariantMap VaultScreenModel::texts() const
{
    return {
        {QStringLiteral("searchHint"), vaultText(QStringLiteral("vault.searchHint"))},
        {QStringLiteral("lock"), vaultText(QStringLiteral("vault.lock.lock"))},
        {QStringLiteral("add"), vaultText(QStringLiteral("vault.addEntry"))},
        {QStringLiteral("retry"), vaultText(QStringLiteral("common.retry"))},
    };
}

void VaultScreenModel::back()
{
    // Pops only when there is a page to return to; opened directly, the vault leads to the
    // settings.
    if (m_navigation.canPop && m_navigation.canPop())
        m_navigation.pop();
    else if (m_navigation.go)
        m_navigation.go(QStringLiteral("/settings"));
}

// Only empties the key; the key subscription then runs refresh(), which clears the entries.
void VaultScreenModel::lockVault() { m_container.set(vaultKeyProvider, VaultKeyRef()); }

void VaultScreenModel::addEntry()
{
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/vault/add"));
}

void VaultScreenModel::openEntry(qint64 id)
{
    if (m_navigation.push)
        m_navigation.push(QStringLiteral("/vault/") + QString::number(id));
}

void VaultScreenModel::retry()
{
    // Outside the error state nothing is reloaded. The result of the reload arrives through the
    // subscriptions.
    if (m_status != QStringLiteral("error"))
        return;
    if (locked())
        m_container.invalidate(vaultProfileProvider);
    else
        m_container.invalidate(vaultItemsProvider);
}

void VaultScreenModel::retranslate()
{
    // Emitting changed alone would not do, because the error texts are stored; refresh() builds
    // them again in the new language.
    m_lock->retranslate();
    refresh();
}

}  // namespace ostrel::vault
