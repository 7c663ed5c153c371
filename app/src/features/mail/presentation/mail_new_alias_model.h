#pragma once

#include "core/providers/providers.h"
#include "features/mail/presentation/mail_platform.h"
#include "features/mail/presentation/mail_texts.h"

#include <models/mail_models.h>

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

namespace ostrel::mail {

struct MailNewAliasKept;

// "/mail/new": a random alias (the server picks the address) or a custom one checked on every
// keystroke against the naming rules of the overview (the defaults until it loads). Created,
// its address goes on the clipboard, a toast says so and the page closes. A refusal with a
// "reason" shows that rule's text; one without shows the friendly panel; anything else
// "Couldn't create the alias. Try again.".
class MailNewAliasModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool custom READ custom WRITE setCustom NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString domainSuffix READ domainSuffix NOTIFY changed)
    Q_PROPERTY(QString previewTitle READ previewTitle NOTIFY changed)
    Q_PROPERTY(QString previewLine READ previewLine NOTIFY changed)
    Q_PROPERTY(bool usedShown READ usedShown NOTIFY changed)
    Q_PROPERTY(QString usedLine READ usedLine NOTIFY changed)
    Q_PROPERTY(bool atLimit READ atLimit NOTIFY changed)
    Q_PROPERTY(QString atLimitNote READ atLimitNote NOTIFY changed)
    Q_PROPERTY(bool createEnabled READ createEnabled NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The failure under the form (MailErrorView's map).
    Q_PROPERTY(QVariantMap error READ error NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    static inline const QString kRandomExample = QStringLiteral("maple.harbor0k");

    MailNewAliasModel(core::ProviderContainer &container, MailPlatform platform, QObject *parent = nullptr);

    bool custom() const { return m_custom; }
    void setCustom(bool custom);
    QString name() const { return m_name; }
    void setName(const QString &text);
    QString label() const { return m_label; }
    void setLabel(const QString &text);

    api::MailCustomNameRules rules() const;
    QString normalizedName() const;
    std::optional<QString> problem() const;
    QString nameError() const;
    QString domainSuffix() const;
    QString previewAddress() const;
    QString previewTitle() const;
    QString previewLine() const;
    bool usedShown() const { return m_overview.has_value(); }
    QString usedLine() const;
    bool atLimit() const;
    QString atLimitNote() const;
    bool createEnabled() const;
    bool busy() const { return m_busy; }
    QVariantMap error() const { return m_error.toVariant(); }
    const MailErrorView &errorView() const { return m_error; }
    QVariantMap texts() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void create();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    void reload();
    QCoro::Task<> runCreate();

    core::ProviderContainer &m_container;
    MailPlatform m_platform;
    core::Subscription m_overviewWatch;
    core::Subscription m_sessionWatch;
    std::optional<api::MailOverview> m_overview;
    QString m_email;
    bool m_custom = false;
    QString m_name;
    QString m_label;
    bool m_busy = false;
    MailErrorView m_error;
    // Where the fields stay for the run until the alias is created.
    std::shared_ptr<MailNewAliasKept> m_kept;
};

}  // namespace ostrel::mail
