/*
 * Shows one entry of the loaded vault and runs the actions on it. The model listens to the items
 * provider and picks its own copy of the entry by id at each change; readers return empty values
 * and the actions on the entry do nothing while there is none. Opening the site and deleting run
 * as coroutines that can outlive the page, so they check for it after waiting. A deletion that
 * succeeds invalidates the items and closes the page.
 */
#include "features/vault/presentation/vault_item_model.h"

#include "features/vault/application/vault_clipboard.h"
#include "features/vault/application/vault_providers.h"
#include "features/vault/domain/vault_entry_rules.h"
#include "features/vault/presentation/vault_texts.h"

#include <QPointer>

namespace ostrel::vault {

VaultItemModel::VaultItemModel(core::ProviderContainer &container, VaultNavigation navigation, qint64 id, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)), m_id(id)
{
    m_itemsWatch = m_container.listen(vaultItemsProvider, [this](const core::AsyncValue<VaultContents> &) { refresh(); });
    // Reads the first entry here, without relying on a call from the subscription.
    refresh();
}

void VaultItemModel::refresh()
{
    const auto items = m_container.read(vaultItemsProvider);
    // Only a finished load counts: nothing while loading, on failure or while locked.
    if (items.isLoading() && !items.hasValue())
        m_entry.reset();
    // A reload that still carries the previous value passes both branches by, so the entry stays
    // on display until the new result is in.
    if (!items.isLoading()) {
        m_entry.reset();
        if (!items.hasError()) {
            // The loop has no early exit: of entries sharing an id, the last one would be taken.
            for (const VaultEntryView &entry : items.value().entries) {
                if (entry.id == m_id)
                    m_entry = entry;
            }
        }
    }
    emit changed();
}

QString VaultItemModel::passwordText() const
{
    if (!m_entry)
        return {};
    // There are 14 bullets whatever the password's length, so the hidden form doesn't give the
    // length away.
    return m_passwordShown ? m_entry->password() : QString(kBullets, QChar(0x2022));
}

QVariantMap VaultItemModel::texts() const
{
    const auto copyLabel = [](const char *field) {
        return vaultText(QStringLiteral("vault.item.copyField"),
                         {{QStringLiteral("field"), vaultText(QString::fromLatin1(field)).toLower()}});
    };
    return {
        {QStringLiteral("title"), vaultText(QStringLiteral("vault.item.title"))},
        {QStringLiteral("notFound"), vaultText(QStringLiteral("vault.item.notFound"))},
        {QStringLiteral("username"), vaultText(QStringLiteral("vault.item.fields.username"))},
        {QStringLiteral("password"), vaultText(QStringLiteral("vault.item.fields.password"))},
        {QStringLiteral("url"), vaultText(QStringLiteral("vault.item.fields.url"))},
        {QStringLiteral("copyUsername"), copyLabel("vault.item.fields.username")},
        {QStringLiteral("copyPassword"), copyLabel("vault.item.fields.password")},
        {QStringLiteral("copyUrl"), copyLabel("vault.item.fields.url")},
        {QStringLiteral("togglePassword"), m_passwordShown ? vaultText(QStringLiteral("vault.item.hidePassword"))
                                                           : vaultText(QStringLiteral("vault.item.showPassword"))},
        {QStringLiteral("activity"), vaultText(QStringLiteral("vault.item.activity"))},
        {QStringLiteral("privacyNote"), vaultText(QStringLiteral("vault.item.privacyNote"))},
        {QStringLiteral("openUrl"), vaultText(QStringLiteral("vault.item.openUrl"))},
        {QStringLiteral("deleteEntry"), vaultText(QStringLiteral("vault.item.deleteEntry"))},
    };
}

void VaultItemModel::back()
{
    if (m_navigation.pop)
        m_navigation.pop();
}

void VaultItemModel::togglePassword()
{
    m_passwordShown = !m_passwordShown;
    emit changed();
}

void VaultItemModel::copyUsername()
{
    if (!m_entry)
        return;
    m_container.read(vaultClipboardProvider)->copy(m_entry->username());
    emit toast(vaultText(QStringLiteral("vault.item.copied")), QStringLiteral("success"));
}

void VaultItemModel::copyPassword()
{
    if (!m_entry)
        return;
    // Goes through copySecret, where the username and the url use the plain copy.
    m_container.read(vaultClipboardProvider)->copySecret(m_entry->password());
    emit toast(vaultText(QStringLiteral("vault.item.copied")), QStringLiteral("success"));
}

void VaultItemModel::copyUrl()
{
    if (!m_entry)
        return;
    m_container.read(vaultClipboardProvider)->copy(m_entry->url());
    emit toast(vaultText(QStringLiteral("vault.item.copied")), QStringLiteral("success"));
}

void VaultItemModel::openSite()
{
    if (!m_entry)
        return;
    runOpenSite(m_entry->url());
}

// The url is taken by value: the coroutine then keeps its own copy when a refresh replaces or
// clears m_entry during the wait.
QCoro::Task<> VaultItemModel::runOpenSite(QString url)
{
    if (url.trimmed().isEmpty()) {
        emit toast(vaultText(QStringLiteral("vault.item.noUrl")), QStringLiteral("error"));
        co_return;
    }
    const std::optional<QUrl> address = vaultSiteUri(url);
    if (!address) {
        emit toast(vaultText(QStringLiteral("vault.item.openFailed")), QStringLiteral("error"));
        co_return;
    }
    QPointer<VaultItemModel> self(this);
    // Stays false when the opener throws, so an exception ends in the same toast as a plain
    // refusal.
    bool opened = false;
    try {
        const OpenUrl open = m_container.read(vaultOpenUrlProvider);
        QCoro::Task<bool> opening = open(*address);
        opened = co_await std::move(opening);
    } catch (...) {
    }
    if (self && !opened)
        emit toast(vaultText(QStringLiteral("vault.item.openFailed")), QStringLiteral("error"));
}

void VaultItemModel::deleteEntry()
{
    if (!m_entry || m_deleting)
        return;
    // The task runs up to its first suspension inside this call, so m_deleting is set before a
    // second call can reach the check above.
    runDelete();
}

QCoro::Task<> VaultItemModel::runDelete()
{
    m_deleting = true;
    emit changed();
    QPointer<VaultItemModel> self(this);
    // Taken out of the model because the steps after the wait must work even when the page has
    // closed and the model is gone.
    core::ProviderContainer &container = m_container;
    const VaultNavigation navigation = m_navigation;
    bool removed = false;
    try {
        QCoro::Task<> removing = container.read(vaultRepositoryProvider)->remove(m_id);
        co_await std::move(removing);
        removed = true;
    } catch (...) {
    }
    // Comes before the check on self: the item is gone from the back end whether or not the page
    // is still open, and the loaded list is out of date either way.
    if (removed)
        container.invalidate(vaultItemsProvider);
    if (!self)
        co_return;
    if (removed) {
        if (navigation.pop)
            navigation.pop();
        // m_deleting stays set, so no second deletion can start while the page closes.
        co_return;
    }
    m_deleting = false;
    emit changed();
}

}  // namespace ostrel::vault
