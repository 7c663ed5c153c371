/*
 * Backs the page that adds a vault entry. Each edit goes both to the model's own fields, which the
 * page reads, and to a shared draft from the container, so that a page opened again starts from
 * what was left. Saving builds the entry from the fields and hands it to the repository in a
 * coroutine that can outlive the page. Success empties the draft, invalidates the loaded items and
 * closes the page; failure keeps the draft and shows a toast.
 */
#include "features/vault/presentation/vault_add_model.h"

#include "features/vault/application/vault_providers.h"
#include "features/vault/domain/vault_entry_rules.h"
#include "features/vault/presentation/vault_texts.h"
#include "ui/ostrel/widgets/friendly_error.h"

#include <exceptions.h>

#include <QPointer>

namespace ostrel::vault {

VaultAddModel::VaultAddModel(core::ProviderContainer &container, VaultNavigation navigation, QObject *parent)
    : QObject(parent), m_container(container), m_navigation(std::move(navigation)),
      m_kept(container.read(vaultNewEntryKeptProvider))
{
    // Generates only for a draft that has had no password yet. When the user empties the field,
    // the generated password is still kept, so the field comes back empty as it was left.
    if (m_kept->password.isEmpty() && m_kept->generated.isEmpty()) {
        m_kept->generated = vaultGeneratePassword();
        m_kept->password = m_kept->generated;
    }
    m_website = m_kept->website;
    m_username = m_kept->username;
    m_password = m_kept->password;
    m_generated = m_kept->generated;
}

void VaultAddModel::setWebsite(const QString &text)
{
    if (text == m_website)
        return;
    m_website = text;
    m_kept->website = text;
    emit fieldsChanged();
}

void VaultAddModel::setUsername(const QString &text)
{
    if (text == m_username)
        return;
    m_username = text;
    m_kept->username = text;
    emit fieldsChanged();
}

void VaultAddModel::setPassword(const QString &text)
{
    if (text == m_password)
        return;
    // m_generated stays as it is, so typing the generated password back brings its note back too.
    m_password = text;
    m_kept->password = text;
    emit fieldsChanged();
}

bool VaultAddModel::strong() const { return vaultPasswordStrength(m_password) == QStringLiteral("strong"); }

QString VaultAddModel::strengthNote() const
{
    QString note = strong() ? vaultText(QStringLiteral("vault.add.strengthStrong"))
                            : vaultText(QStringLiteral("vault.add.strengthMedium"));
    // size() counts UTF-16 code units, the unit of the strength rule: an untouched generated
    // password shows 16.
    note += vaultText(QStringLiteral("vault.add.strengthChars"), {{QStringLiteral("count"), qint64(m_password.size())}});
    if (!m_generated.isEmpty() && m_password == m_generated)
        note += vaultText(QStringLiteral("vault.add.strengthGenerated"));
    return note;
}

QVariantMap VaultAddModel::texts() const
{
    return {
        {QStringLiteral("title"), vaultText(QStringLiteral("vault.add.title"))},
        {QStringLiteral("save"), vaultText(QStringLiteral("common.save"))},
        {QStringLiteral("website"), vaultText(QStringLiteral("vault.add.website"))},
        {QStringLiteral("websitePlaceholder"), vaultText(QStringLiteral("vault.add.websitePlaceholder"))},
        {QStringLiteral("username"), vaultText(QStringLiteral("vault.add.usernameEmail"))},
        {QStringLiteral("usernamePlaceholder"), vaultText(QStringLiteral("vault.add.usernamePlaceholder"))},
        {QStringLiteral("password"), vaultText(QStringLiteral("vault.add.password"))},
        {QStringLiteral("generate"), vaultText(QStringLiteral("vault.add.generatePassword"))},
        {QStringLiteral("shareWithAgent"), vaultText(QStringLiteral("vault.add.shareWithAgent"))},
        {QStringLiteral("travelAgent"), vaultText(QStringLiteral("vault.add.travelAgent"))},
        {QStringLiteral("shoppingAgent"), vaultText(QStringLiteral("vault.add.shoppingAgent"))},
    };
}

void VaultAddModel::back()
{
    if (m_navigation.pop)
        m_navigation.pop();
}

void VaultAddModel::generate()
{
    m_generated = vaultGeneratePassword();
    m_password = m_generated;
    m_kept->generated = m_generated;
    m_kept->password = m_password;
    // Fields and draft hold the new password before either signal, and fieldsChanged comes first,
    // so that bound views have it when passwordReplaced arrives.
    emit fieldsChanged();
    emit passwordReplaced();
}

void VaultAddModel::save()
{
    if (m_saving || m_website.trimmed().isEmpty())
        return;
    runSave();
}

QCoro::Task<> VaultAddModel::runSave()
{
    m_saving = true;
    emit changed();
    QPointer<VaultAddModel> self(this);
    core::ProviderContainer &container = m_container;
    const VaultNavigation navigation = m_navigation;
    // Built before the first suspension, so edits made while the save runs don't reach the entry.
    const auto entry = vaultNewEntry(m_website, m_username, m_password);
    // Saved, it is no draft any more, also when the page closed meanwhile.
    const std::shared_ptr<VaultNewEntryKept> kept = m_kept;
    std::exception_ptr failure;
    try {
        QCoro::Task<> saving = container.read(vaultRepositoryProvider)->save(entry);
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        *kept = {};
        container.invalidate(vaultItemsProvider);
    }
    // The draft and the item list are dealt with above without touching this object. From here on
    // its members and signals are used, so a closed page ends the coroutine.
    if (!self)
        co_return;
    if (!failure) {
        // m_saving stays true after a success, so no second save can start while the page closes.
        if (navigation.pop)
            navigation.pop();
        co_return;
    }
    m_saving = false;
    emit changed();
    bool forbidden = false;
    try {
        std::rethrow_exception(failure);
    } catch (const api::OstrelApiException &refusal) {
        forbidden = refusal.status() == 403;
    } catch (...) {
    }
    emit toast(forbidden ? ui::friendlyErrorMessage(l10n::tr(), ui::FriendlyErrorKind::Forbidden)
                         : vaultText(QStringLiteral("vault.loadFailed")),
               QStringLiteral("error"));
}

}  // namespace ostrel::vault
