#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"
#include "ui/ostrel/keyed_rows.h"
#include "ui/ostrel/widgets/async_retry.h"

#include <models/profile_models.h>

#include <QObject>
#include <QUrl>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::identity {

namespace api = ostrel::api;

using settings::NowSource;
using settings::SettingsNavigation;

// One signed-in session of the identity page, keyed by its sid: whether it is this device, its
// kind and label, when it was last active, and whether it is the last row of the card.
struct IdentitySessionRow {
    enum Role { SidRole = Qt::UserRole + 1, CurrentRole, KindRole, LabelRole, LastActiveRole, LastRole };

    QString key;
    bool current = false;
    QString kind;
    QString label;
    QString lastActive;
    bool last = false;

    bool operator==(const IdentitySessionRow &) const = default;
    QVariant value(int role) const;
    static QHash<int, QByteArray> roleNames();
};

// "/identity": the account's one identity as a card, its details with their verification
// state, and its signed-in sessions. Either block retries both values.
class IdentityScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *profileRetry READ profileRetry CONSTANT)
    Q_PROPERTY(ostrel::ui::OstrelAsyncRetryModel *sessionsRetry READ sessionsRetry CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString cardName READ cardName NOTIFY changed)
    Q_PROPERTY(QString userId READ userId NOTIFY changed)
    Q_PROPERTY(QString locale READ locale NOTIFY changed)
    Q_PROPERTY(QString created READ created NOTIFY changed)
    // Maps of icon ("mail", "card", "phone"), label, value and note.
    Q_PROPERTY(QVariantList detailRows READ detailRows NOTIFY changed)
    // Maps of sid, current, kind, label and lastActive, in the summary's order.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY changed)
    // The same sessions as rows of IdentitySessionRow's roles, changed row by row.
    Q_PROPERTY(ostrel::ui::KeyedRowsModel *sessionRows READ sessionRows CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    IdentityScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                        QObject *parent = nullptr);

    ui::OstrelAsyncRetryModel *profileRetry() const { return m_profileRetry; }
    ui::OstrelAsyncRetryModel *sessionsRetry() const { return m_sessionsRetry; }
    QString statusLine() const;
    QString cardName() const;
    QString userId() const;
    QString locale() const;
    QString created() const;
    QVariantList detailRows() const;
    QVariantList sessions() const;
    ui::KeyedRowsModel *sessionRows() { return &m_sessionRows; }
    QVariantMap texts() const;

    Q_INVOKABLE void back() { m_navigation.back(QStringLiteral("/settings")); }
    Q_INVOKABLE void manageDevices();
    // The "+" control: nothing is created, only the coming-soon toast.
    Q_INVOKABLE void createIdentity() { emit toast(texts().value(QStringLiteral("comingSoon")).toString()); }
    Q_INVOKABLE void retryAll();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();
    void toast(const QString &message);

private:
    const api::Profile *profile() const;
    void syncSessionRows();

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    NowSource m_now;
    ui::OstrelAsyncRetryModel *m_profileRetry;
    ui::OstrelAsyncRetryModel *m_sessionsRetry;
    core::AsyncValue<api::Profile> m_profile;
    core::Subscription m_profileWatch;
    core::Subscription m_devicesWatch;
    ui::KeyedRows<IdentitySessionRow> m_sessionRows;
};

// Makes the identity page's view model for QML, as the singleton IdentityScreens of the
// module Ostrel.Identity; the page that asks owns its model.
class IdentityScreens : public QObject {
    Q_OBJECT

public:
    IdentityScreens(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now = {},
                    QObject *parent = nullptr);

    Q_INVOKABLE ostrel::identity::IdentityScreenModel *identityModel(QObject *owner);

private:
    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    NowSource m_now;
};

void registerIdentityQmlTypes(IdentityScreens *screens);
QUrl identityScreenUrl();  // "/identity"

}  // namespace ostrel::identity
