/*
 * Drives the form for a new mail alias: it mirrors a kept draft, checks a custom name while it is
 * typed, and sends the result. The setters write an edit both to the model and to the shared
 * draft, so a page opened again starts from what was typed before. The overview and session
 * watches feed reload(), which supplies the domain, limits, naming rules and email behind the
 * preview and the checks. create() goes through createEnabled() to the coroutine runCreate(),
 * which empties the draft only once an alias exists.
 */
#include "features/mail/presentation/mail_new_alias_model.h"

#include "features/auth/application/magic_link_providers.h"
#include "features/mail/application/custom_alias_rules.h"
#include "features/mail/application/mail_providers.h"

#include <exceptions.h>

#include <QPointer>

namespace ostrel::mail {

MailNewAliasModel::MailNewAliasModel(core::ProviderContainer &container, MailPlatform platform, QObject *parent)
    : QObject(parent), m_container(container), m_platform(std::move(platform)),
      m_kept(container.read(mailNewAliasKeptProvider))
{
    // The draft is copied in before the watches are set, and the reload() at the end takes the
    // present overview and session, so the properties do not wait for a first notification.
    m_custom = m_kept->custom;
    m_name = m_kept->name;
    m_label = m_kept->label;
    m_overviewWatch = m_container.listen(mailOverviewProvider,
                                         [this](const core::AsyncValue<std::optional<api::MailOverview>> &) { reload(); });
    m_sessionWatch = m_container.listen(auth::magicLinkSessionProvider,
                                        [this](const std::shared_ptr<auth::MagicLinkSession> &) { reload(); });
    reload();
}

void MailNewAliasModel::reload()
{
    const auto overview = m_container.read(mailOverviewProvider);
    const auto *value = overview.valueOrNull();
    m_overview = value ? *value : std::nullopt;
    const auto session = m_container.read(auth::magicLinkSessionProvider);
    m_email = session && session->bundle() ? session->bundle()->email : QString();
    emit changed();
}

void MailNewAliasModel::setCustom(bool custom)
{
    if (custom == m_custom)
        return;
    m_custom = custom;
    m_kept->custom = custom;
    emit changed();
}

void MailNewAliasModel::setName(const QString &text)
{
    if (text == m_name)
        return;
    m_name = text;
    m_kept->name = text;
    // The failure on show belongs to the name that was sent, so a different name clears it.
    m_error = {};
    emit changed();
}

void MailNewAliasModel::setLabel(const QString &text)
{
    if (text == m_label)
        return;
    m_label = text;
    m_kept->label = text;
    emit changed();
}

api::MailCustomNameRules MailNewAliasModel::rules() const
{
    return m_overview ? m_overview->customName : api::MailCustomNameRules{};
}

QString MailNewAliasModel::normalizedName() const { return normalizeCustomAlias(m_name); }

// An empty result means there is nothing to complain about, which covers random mode and a name
// not typed yet; createEnabled() therefore tests for the empty name itself.
std::optional<QString> MailNewAliasModel::problem() const
{
    const QString name = normalizedName();
    if (!m_custom || name.isEmpty())
        return std::nullopt;
    return customAliasProblem(name, rules());
}

QString MailNewAliasModel::nameError() const
{
    const auto code = problem();
    return code ? customAliasReasonText(*code, rules()) : QString();
}

QString MailNewAliasModel::domainSuffix() const { return QStringLiteral("@") + (m_overview ? m_overview->domain : QString()); }

// The random sample is for display: runCreate() sends no local part in random mode. In custom mode
// an empty name gives "…" before the domain. Until the overview loads the suffix is a bare "@", so
// random mode reads "maple.harbor0k@".
QString MailNewAliasModel::previewAddress() const
{
    QString local = kRandomExample;
    if (m_custom) {
        local = normalizedName();
        if (local.isEmpty())
            local = QStringLiteral("…");
    }
    return local + domainSuffix();
}

QString MailNewAliasModel::previewTitle() const
{
    const QString label = m_label.trimmed();
    return label.isEmpty() ? mailText(QStringLiteral("mail.newAliasPage.previewTitle")) : label;
}

QString MailNewAliasModel::previewLine() const { return previewAddress() + QStringLiteral(" → ") + m_email; }

QString MailNewAliasModel::usedLine() const
{
    if (!m_overview)
        return {};
    return mailUpper(mailText(QStringLiteral("mail.newAliasPage.used"),
                              {{QStringLiteral("count"), m_overview->aliasCount}, {QStringLiteral("limit"), m_overview->aliasLimit}}));
}

bool MailNewAliasModel::atLimit() const
{
    return m_overview && m_overview->aliasLimit != 0 && m_overview->aliasCount >= m_overview->aliasLimit;
}

QString MailNewAliasModel::atLimitNote() const
{
    if (!m_overview)
        return {};
    return mailText(QStringLiteral("mail.newAliasPage.atLimit"), {{QStringLiteral("limit"), m_overview->aliasLimit}});
}

bool MailNewAliasModel::createEnabled() const
{
    if (m_busy || !m_overview || m_overview->aliasCount >= m_overview->aliasLimit)
        return false;
    return !m_custom || (!normalizedName().isEmpty() && !problem());
}

QVariantMap MailNewAliasModel::texts() const
{
    static const char *const keys[] = {"title", "intro", "typeHeader", "random", "randomSub", "custom", "customSub",
                                       "nameHeader", "namePlaceholder", "labelHeader", "labelPlaceholder",
                                       "previewHeader", "randomExample", "create"};
    QVariantMap texts;
    for (const char *key : keys)
        texts.insert(QLatin1String(key), mailText(QStringLiteral("mail.newAliasPage.") + QLatin1String(key)));
    texts.insert(QStringLiteral("back"), mailText(QStringLiteral("common.back")));
    return texts;
}

void MailNewAliasModel::back() { m_platform.back(QStringLiteral("/mail")); }

void MailNewAliasModel::create()
{
    if (createEnabled())
        runCreate();
}

// The task starts running when called, so m_busy is set before create() returns and a second press
// stops at createEnabled(). The page may be destroyed during the await, so what is needed
// afterwards is held in locals, and `self` is tested before a member is touched.
QCoro::Task<> MailNewAliasModel::runCreate()
{
    QPointer<MailNewAliasModel> self(this);
    m_busy = true;
    m_error = {};
    emit changed();
    // The toaster is looked up from parent(), so it has to be fetched while the model still
    // exists.
    const MailToast toast = m_platform.messenger ? m_platform.messenger(parent()) : MailToast();
    const MailPlatform platform = m_platform;
    const QString label = m_label.trimmed();
    const bool custom = m_custom;
    const QString localPart = normalizedName();
    const auto actions = m_container.read(mailActionsProvider);
    std::exception_ptr failure;
    std::optional<api::MailAlias> created;
    // Created, it is no draft any more, also when the page closed meanwhile.
    const std::shared_ptr<MailNewAliasKept> kept = m_kept;
    try {
        // A blank label goes out as nullopt, and a local part goes along only for a custom alias.
        QCoro::Task<api::MailAlias> creating =
            actions->createAlias(label.isEmpty() ? std::nullopt : std::optional<QString>(label),
                                 custom ? QStringLiteral("custom") : QStringLiteral("temp"), std::nullopt,
                                 custom ? std::optional<QString>(localPart) : std::nullopt);
        created = co_await std::move(creating);
    } catch (...) {
        failure = std::current_exception();
    }
    if (created) {
        *kept = {};
        // The copy and the toast use locals only, so they also happen when the page has closed;
        // navigating away needs `self`.
        if (platform.copyText)
            platform.copyText(created->address);
        if (toast)
            toast(mailText(QStringLiteral("mail.newAliasPage.created"), {{QStringLiteral("address"), created->address}}),
                  QStringLiteral("success"));
        if (self) {
            m_busy = false;
            emit changed();
            platform.back(QStringLiteral("/mail"));
        }
        co_return;
    }
    // A failure has nowhere to show once the page is gone, so it is dropped.
    if (!self)
        co_return;
    m_busy = false;
    try {
        std::rethrow_exception(failure);
    } catch (const api::OstrelApiException &refusal) {
        // The string test matters: get<std::string>() on another JSON type throws, and an
        // exception thrown inside this handler is not caught by the catch (...) below.
        const auto reason = refusal.problem().raw.find("reason");
        if (reason != refusal.problem().raw.end() && reason->is_string())
            m_error = MailErrorView::fixed(customAliasReasonText(QString::fromStdString(reason->get<std::string>()), rules()));
        else
            m_error = MailErrorView::friendly(failure);
    } catch (...) {
        m_error = MailErrorView::fixed(mailText(QStringLiteral("mail.newAliasPage.failed")));
    }
    emit changed();
}

}  // namespace ostrel::mail
