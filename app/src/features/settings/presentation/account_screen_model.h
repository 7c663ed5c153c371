#pragma once

#include "core/providers/providers.h"
#include "features/settings/presentation/settings_navigation.h"

#include <models/device_models.h>

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace ostrel::settings {

// The sessions in the order the account and devices pages list them: this device's first,
// then by last activity, newest first. A session is this device's when it says so or when its
// id is the summary's current id.
bool isThisDevice(const api::DeviceSession &session, const api::DevicesSummary &summary);
QList<api::DeviceSession> sessionsThisDeviceFirst(const api::DevicesSummary &summary);

// "/settings/account": who is signed in (the profile's name and e-mail, else the session's
// e-mail and a name made from it), how they sign in, and the account's device sessions.
class AccountScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString initials READ initials NOTIFY changed)
    Q_PROPERTY(QString devicesLabel READ devicesLabel NOTIFY changed)
    // "loading", "error", "empty" or "data"
    Q_PROPERTY(QString devicesState READ devicesState NOTIFY changed)
    Q_PROPERTY(QString devicesNote READ devicesNote NOTIFY changed)
    // Maps of sid, label, meta and current.
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    AccountScreenModel(core::ProviderContainer &container, SettingsNavigation navigation, NowSource now,
                       QObject *parent = nullptr);

    QString name() const;
    QString email() const;
    QString initials() const;
    QString devicesLabel() const;
    QString devicesState() const;
    QString devicesNote() const;
    QVariantList deviceRows() const;
    bool refreshing() const { return m_refreshing; }
    QVariantMap texts() const;

    Q_INVOKABLE void back();
    Q_INVOKABLE void openProfile();
    // Pull to refresh: both the profile and the devices load again; ends when both have.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retranslate() { emit changed(); }

signals:
    void changed();

private:
    QCoro::Task<> reloadBoth();

    core::ProviderContainer &m_container;
    SettingsNavigation m_navigation;
    NowSource m_now;
    bool m_refreshing = false;
    core::Subscription m_sessionWatch;
    core::Subscription m_profileWatch;
    core::Subscription m_devicesWatch;
};

}  // namespace ostrel::settings
