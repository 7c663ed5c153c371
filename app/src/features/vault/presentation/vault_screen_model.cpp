#include "features/vault/presentation/vault_screen_model.h"

#include "features/vault/application/vault_providers.h"
#include "features/vault/presentation/vault_texts.h"

namespace ostrel::vault {

namespace {

QString strengthRole(const QString &strength)
{
    if (strength == QStringLiteral("strong") || strength == QStringLiteral("medium"))
        return strength;
    return QStringLiteral("other");
}

}  // namespace

VaultScreenModel::VaultScreenModel(core::ProviderContainer &container, VaultNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_lock(new VaultLockModel(container, this))
{
    m_keyWatch = m_container.listen(vaultKeyProvider, [this](const VaultKeyRef &) { refresh(); });
    m_profileWatch = m_container.listen(vaultProfileProvider, [this](const core::AsyncValue<api::VaultProfileState> &) {
        refresh();
    });
    m_itemsWatch = m_container.listen(vaultItemsProvider, [this](const core::AsyncValue<VaultContents> &) { refresh(); });
    refresh();
}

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
    m_key = m_container.read(vaultKeyProvider);
    m_errorForbidden = false;
    if (!m_key) {
        m_contents.reset();
        m_shown.reset();
        m_shownKey.reset();
        const auto profile = m_container.read(vaultProfileProvider);
        if (profile.hasError()) {
            showError(profile.error());
        } else if (profile.isLoading()) {
            m_status = QStringLiteral("loading");
        } else {
            m_status = QStringLiteral("ready");
            m_lock->setProfileState(profile.value());
        }
        emit changed();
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
        m_contents.reset();
        m_status = m_shown ? QStringLiteral("ready") : QStringLiteral("loading");
    } else {
        m_contents = items.value();
        m_shown = items.value();
        m_shownKey = m_key;
        m_status = QStringLiteral("ready");
    }
    emit changed();
}

QString VaultScreenModel::title() const
{
    return vaultText(QStringLiteral("vault.title"),
                     {{QStringLiteral("count"), qint64(m_contents ? m_contents->entries.size() : 0)}});
}

void VaultScreenModel::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    emit changed();
}

QString VaultScreenModel::unreadableText() const
{
    return vaultText(QStringLiteral("vault.lock.unreadable"), {{QStringLiteral("count"), qint64(m_contents ? m_contents->failed : 0)}});
}

int VaultScreenModel::weakCount() const
{
    if (!m_contents)
        return 0;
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
    const QString needle = m_search.toLower();
    for (const VaultEntryView &entry : m_shown->entries) {
        if (needle.isEmpty() || entry.site().toLower().contains(needle) || entry.username().toLower().contains(needle))
            out.push_back(entry);
    }
    return out;
}

QVariantList VaultScreenModel::entries() const
{
    QVariantList out;
    for (const VaultEntryView &entry : listed()) {
        out.push_back(QVariantMap{{QStringLiteral("id"), entry.id},
                                  {QStringLiteral("initial"), entry.initial()},
                                  {QStringLiteral("site"), entry.site()},
                                  {QStringLiteral("username"), entry.username()},
                                  {QStringLiteral("strength"), strengthRole(entry.strength())}});
    }
    return out;
}

QVariantMap VaultScreenModel::texts() const
{
    return {
        {QStringLiteral("searchHint"), vaultText(QStringLiteral("vault.searchHint"))},
        {QStringLiteral("lock"), vaultText(QStringLiteral("vault.lock.lock"))},
        {QStringLiteral("add"), vaultText(QStringLiteral("vault.addEntry"))},
    };
}

void VaultScreenModel::back()
{
    if (m_navigation.canPop && m_navigation.canPop())
        m_navigation.pop();
    else if (m_navigation.go)
        m_navigation.go(QStringLiteral("/settings"));
}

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

void VaultScreenModel::retranslate()
{
    m_lock->retranslate();
    refresh();
}

}  // namespace ostrel::vault
